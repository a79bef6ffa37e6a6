// The SDL host's operations, shared between its window and audio files and its host record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

bool SdlCreateWindow(const std::string& title, std::string* error);
void SdlShowWindow(bool show);
void SdlDestroyWindow();
void SdlPresent(const uint16_t* pixels);
void SdlPumpEvents();
void SdlMessageBox(const std::string& caption, const std::string& text);
// Online play's status in the window's title, after the game's name.
void SdlShowStatus(const std::string& text);

bool SdlAudioOpen();
void SdlAudioQueue(const void* samples, size_t bytes);
void SdlAudioClose();
bool SdlSoundFilePlay(const void* samples, size_t bytes, int rate, int channels, int bits);
void SdlSoundFileStop();
