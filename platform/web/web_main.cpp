// The web host's record and the process start of the game in a browser page.
#include <cstdio>

#include "host.h"
#include "web_host.h"

namespace {

// Every wake-up of a page costs the browser a task: the clock runs ahead in longer strides.
constexpr int kLeadMs = 60;

// The page is built without threads (the last 1): the computer's search runs on the page's own.
// clang-format off
const PlatformHost kWebHost = {"web",         WebCreateWindow, WebShowWindow,    WebDestroyWindow,
                               WebPresent,    WebPumpEvents,   WebMessageBox,    WebAudioOpen,
                               WebAudioQueue, WebAudioClose,   WebSoundFilePlay, WebSoundFileStop,
                               WebWaitUntil,  kLeadMs,         WebFileReplaced,  WebGameFolder,
                               1,             WebShowStatus};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    // Without its store the game still plays; it just forgets on reload.
    if (!WebOpenStore(PlatformUserDataFolder()))
        fprintf(stderr, "glissara: the browser's storage is not available; nothing will be kept\n");
    const int status = PlatformMain(argc, argv, &kWebHost, WinMain);
    // The page outlives the program: it must say the game is over and let the audio device go.
    WebGameEnded();
    return status;
}
