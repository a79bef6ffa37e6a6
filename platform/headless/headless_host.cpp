// The headless host: no window and no audio device. It needs no operations, because the display
// memory, the waveform timeline, scripted input, screenshots and the audio capture all belong to
// the core and run exactly as in a window session.
#include "host.h"

extern const PlatformHost kHeadlessHost = {"headless", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr};
