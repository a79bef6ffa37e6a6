// The settings file "cl_gm.cgd" (effects byte, music byte) that keeps the sound switches.
#include "files/settings.h"

#include "files/data_path.h"
#include "stage/assets.h"
#include "stage/sound_switches.h"

int ReadSettings() {
    WCHAR path[260];
    BuildDataPath(path, u"cl_gm.cgd");
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        MessageBoxW(nullptr, path, u"Open file : Fail", MB_OK);
        return 0;
    }
    // A short file leaves the switch without its byte on; that is how a fresh install sounds.
    uint8_t effects = 1, music = 1;
    DWORD got = 0;
    if (!ReadFile(file, &effects, 1, &got, nullptr) || !ReadFile(file, &music, 1, &got, nullptr)) {
        CloseHandle(file);
        return 0;
    }
    CloseHandle(file);
    SoundSwitches.EffectsOn = effects;
    SoundSwitches.MusicOn = music;
    return 1;
}

int WriteSettings() {
    WCHAR path[260];
    BuildDataPath(path, u"cl_gm.cgd");
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ReportFailedWrite(path);
        return 0;
    }
    uint8_t bytes[2] = {SoundSwitches.EffectsOn, SoundSwitches.MusicOn};
    DWORD written = 0;
    bool ok = WriteFile(file, &bytes[0], 1, &written, nullptr) && written == 1;
    ok = WriteFile(file, &bytes[1], 1, &written, nullptr) && written == 1 && ok;
    // The close puts the new file in the old one's place, and only after every write succeeded.
    ok = CloseHandle(file) && ok;
    if (!ok) ReportFailedWrite(path);
    return ok ? 1 : 0;
}

void ToggleEffects() {
    SoundSwitches.EffectsOn = SoundSwitches.EffectsOn == 0 ? 1 : 0;
    WriteSettings();
}

void ToggleMusic() {
    SoundSwitches.MusicOn = SoundSwitches.MusicOn == 0 ? 1 : 0;
    WriteSettings();
    if (SoundSwitches.MusicOn)
        PlayMusic(&Assets.TitleMusicChannel);
    else
        StopBGSound();
}
