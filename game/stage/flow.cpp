// The flow and presentation record and its reset.
#include "stage/flow.h"

FlowRecord Flow;

void ResetFlow() { Flow = FlowRecord{}; }
