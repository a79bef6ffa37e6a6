// The level file: read whole at start-up, written whole whenever the level changes.
#include "files/level_setting.h"

#include "computer/computer_level.h"
#include "computer/computer_record.h"
#include "files/data_path.h"
#include "ravlib.h"

uint8_t DecodeLevelSetting(const uint8_t* bytes, uint32_t size) {
    if (size != kLevelSettingBytes || bytes[0] != 'L' || bytes[1] != 'V' || bytes[2] >= kLevelCount)
        return LevelNormal;
    return bytes[2];
}

void ReadLevelSetting() {
    Computer.level = LevelNormal;
    WCHAR path[260];
    BuildDataPath(path, u"cl_lv.cgd");
    if (path[0] == 0) return;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    // One byte more than the file may hold, so that a longer file is seen and refused.
    uint8_t bytes[kLevelSettingBytes + 1] = {};
    DWORD got = 0;
    int read = ReadFile(file, bytes, sizeof bytes, &got, nullptr);
    CloseHandle(file);
    if (!read) return;
    Computer.level = DecodeLevelSetting(bytes, got);
}

void WriteLevelSetting() {
    WCHAR path[260];
    BuildDataPath(path, u"cl_lv.cgd");
    if (path[0] == 0) return;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ReportFailedWrite(path);
        return;
    }
    uint8_t level = Computer.level < kLevelCount ? Computer.level : LevelNormal;
    uint8_t bytes[kLevelSettingBytes] = {'L', 'V', level};
    DWORD written = 0;
    bool ok = WriteFile(file, bytes, sizeof bytes, &written, nullptr) && written == sizeof bytes;
    // As with the other data files, the close replaces the old file only after the write succeeded.
    ok = CloseHandle(file) && ok;
    if (!ok) ReportFailedWrite(path);
}
