// The SDL host: a window on the desktop with the mouse as the stylus, and the audio device. The
// process start of the programs that play in a window.
#include "host.h"
#include "sdl_host.h"

namespace {

PlatformHost SdlHost() {
    PlatformHost host = {"sdl",         SdlCreateWindow, SdlShowWindow, SdlDestroyWindow,
                         SdlPresent,    SdlPumpEvents,   SdlMessageBox, SdlAudioOpen,
                         SdlAudioQueue, SdlAudioClose,   SdlSoundFilePlay, SdlSoundFileStop};
    host.showStatus = SdlShowStatus;
    return host;
}

const PlatformHost kSdlHost = SdlHost();

}  // namespace

int main(int argc, char** argv) { return PlatformGameMain(argc, argv, &kSdlHost, WinMain); }
