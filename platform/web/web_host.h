// The web host's operations, shared between its page, audio and file parts and its host record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

bool WebCreateWindow(const std::string& title, std::string* error);
void WebShowWindow(bool show);
void WebDestroyWindow();
void WebPresent(const uint16_t* pixels);
void WebPumpEvents();
void WebMessageBox(const std::string& caption, const std::string& text);
// Online play's status on the page's online line, with the room's link once it has one.
void WebShowStatus(const std::string& text);
void WebWaitUntil(int64_t monotonicNs);
// The program has returned: the page shows that the game has ended and closes the audio device.
void WebGameEnded();

bool WebAudioOpen();
void WebAudioQueue(const void* samples, size_t bytes);
void WebAudioClose();
bool WebSoundFilePlay(const void* samples, size_t bytes, int rate, int channels, int bits);
void WebSoundFileStop();

// The saved files' store in the browser: loaded before the game starts, written back on close.
bool WebOpenStore(const std::string& folder);
bool WebFileReplaced(const std::string& path);
std::string WebGameFolder();
