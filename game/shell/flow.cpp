// The flow and presentation record and its reset.
#include "shell/flow.h"

FlowRecord Flow;

void ResetFlow() { Flow = FlowRecord{}; }
