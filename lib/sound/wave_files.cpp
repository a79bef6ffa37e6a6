// MWF sound files: announcing their heap need, loading their samples into the asset heap
// through the load buffer, and releasing them.
#include <zlib.h>

#include "frame.h"
#include "sound.h"

namespace {

const WCHAR kSoundFolder[] = u"\\sound\\";

uint32_t LittleU32(const uint8_t* bytes) {
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

HANDLE OpenForReading(const WCHAR* path) {
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Reads exactly count bytes; a failed or short read is a failure.
bool ReadExactly(HANDLE file, void* buffer, uint32_t count) {
    uint32_t got = 0;
    return RavReadFile(file, buffer, count, &got) && got == count;
}

// Inflates a zlib stream into exactly capacity bytes: a stream that ends early, runs long or
// is damaged fails.
bool InflateExactly(uint8_t* target, uint32_t capacity, const uint8_t* source, uint32_t size) {
    uint8_t none = 0;
    uLongf produced = capacity;
    // zlib needs somewhere to write even for an empty sound.
    int result = uncompress(capacity ? target : &none, &produced, source, size);
    return result == Z_OK && produced == capacity;
}

}  // namespace

RAVLIB_API void CheckMWF(const WCHAR* name) {
    WCHAR path[kPathChars];
    if (name == nullptr || !RavBuildPath(path, kSoundFolder, name)) return;
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return;
    uint8_t need[4];
    bool read = ReadExactly(file, need, sizeof need);
    CloseHandle(file);
    if (read) PlusHeapMemory(LittleU32(need));
}

RAVLIB_API int LoadMWF(const WCHAR* name, Wave* wave) {
    if (name == nullptr || wave == nullptr) return 0;
    WCHAR path[kPathChars];
    RavBuildPath(path, kSoundFolder, name);  // a name too long leaves the path empty: it will not open
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        RavShowOpenFail(path);
        return 0;
    }
    // Heap need (not needed here), stored size S, block count B.
    uint8_t header[12];
    if (!ReadExactly(file, header, sizeof header)) {
        CloseHandle(file);
        return 0;
    }
    const uint32_t stored = LittleU32(header + 4);
    const uint32_t blocks = LittleU32(header + 8);
    // The samples must fit one heap block of 32-bit size and the stream the load buffer.
    uint8_t* load = RavLoadBuffer();
    if (blocks > UINT32_MAX / kBlockBytes || load == nullptr || stored > RavLoadBufferSize()) {
        CloseHandle(file);
        return 0;
    }
    bool read = ReadExactly(file, load, stored);
    CloseHandle(file);
    if (!read) return 0;

    const uint32_t bytes = blocks * kBlockBytes;
    int16_t* samples = nullptr;
    if (bytes > 0) {
        samples = static_cast<int16_t*>(AllocHeapMemory(bytes));
        if (samples == nullptr) return 0;
    }
    if (!InflateExactly(reinterpret_cast<uint8_t*>(samples), bytes, load, stored)) {
        if (samples != nullptr) FreeHeapMemory(samples);
        RavShowUncompressError(path);
        return 0;
    }
    // The record changes only now, so that a failed load never pairs a block count with
    // samples too short for it.
    wave->blockCount = blocks;
    wave->samples = samples;
    return 1;
}

RAVLIB_API void ReleaseWave(Wave* wave) {
    if (wave == nullptr || wave->samples == nullptr) return;
    FreeHeapMemory(wave->samples);
    wave->samples = nullptr;
}
