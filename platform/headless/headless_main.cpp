// The process start of programs that never open a window (tools, benchmarks, test programs):
// every run is headless, whatever its options.
#include "host.h"

int main(int argc, char** argv) { return PlatformMain(argc, argv, nullptr, WinMain); }
