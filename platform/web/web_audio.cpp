// The web host's sound: the waveform output's samples and the sound-file player through Web
// Audio (web_page.js). The page may play only after a touch or a key, so until then the device
// is open but silent: the game's timeline runs on in clock time either way.
#include <emscripten.h>

#include "web_host.h"

// clang-format off
EM_JS(void, JsAudioQueue, (const int16_t* samples, int count), { GlissaraPage.audioQueue(samples, count); });
EM_JS(void, JsAudioClose, (), { GlissaraPage.audioClose(); });
EM_JS(void, JsFilePlay, (const void* samples, int bytes, int rate, int channels, int bits), {
    GlissaraPage.filePlay(samples, bytes, rate, channels, bits);
});
EM_JS(void, JsFileStop, (), { GlissaraPage.fileStop(); });
// clang-format on

bool WebAudioOpen() { return true; }

void WebAudioQueue(const void* samples, size_t bytes) {
    if (bytes >= 2) JsAudioQueue(static_cast<const int16_t*>(samples), (int)(bytes / 2));
}

void WebAudioClose() { JsAudioClose(); }

bool WebSoundFilePlay(const void* samples, size_t bytes, int rate, int channels, int bits) {
    JsFilePlay(samples, (int)bytes, rate, channels, bits);
    return true;
}

void WebSoundFileStop() { JsFileStop(); }
