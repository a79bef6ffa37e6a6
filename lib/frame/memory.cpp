// The asset heap with its byte budget, the load buffer, and the install path from the registry.
#include <cstring>

#include "frame.h"

// Callers first sum their needs into the budget, then CreateHeapMemory makes a heap with that sum
// as its maximum, from which blocks are allocated and freed. The load buffer is one separate block
// straight from VirtualAlloc, outside the budget. OpenRegFile fills the install path that
// GetDirPath and RavBuildPath read, so it has to succeed before full paths can be formed.
static uint32_t HeapBudget;
static HANDLE AssetHeap;
static uint8_t* LoadBuffer;
static uint32_t LoadBufferSize;
static WCHAR InstallPath[kPathChars];

static const WCHAR kInstallProblem[] = u"This is a problem in process of installation please reinstall";

RAVLIB_API void PlusHeapMemory(uint32_t bytes) {
    // The budget only grows; a sum that would wrap stays at the largest size instead.
    HeapBudget = bytes > UINT32_MAX - HeapBudget ? UINT32_MAX : HeapBudget + bytes;
}

// Destroying the heap ends every block taken from it at once. The budget stays, and a failed
// destroy keeps the handle.
RAVLIB_API int ReleaseHeapMemory(void) {
    if (!AssetHeap) return 1;
    if (!HeapDestroy(AssetHeap)) return 0;
    AssetHeap = nullptr;
    return 1;
}

// Any earlier heap goes first, along with its blocks. An initialSize of 0 commits the whole budget
// up front.
RAVLIB_API int CreateHeapMemory(uint32_t initialSize) {
    ReleaseHeapMemory();
    AssetHeap = HeapCreate(0, initialSize != 0 ? initialSize : HeapBudget, HeapBudget);
    if (!AssetHeap) {
        MessageBoxW(nullptr, u"It's not run, because of a lack of memory.", u"Memory allocation error", MB_OK);
        return 0;
    }
    return 1;
}

RAVLIB_API void* AllocHeapMemory(uint32_t bytes) {
    if (!AssetHeap) return nullptr;
    return HeapAlloc(AssetHeap, 0, bytes);
}

RAVLIB_API int FreeHeapMemory(void* block) {
    if (!AssetHeap || !block) return 0;
    return HeapFree(AssetHeap, 0, block) ? 1 : 0;
}

// Replaces the previous buffer, so pointers from an earlier RavLoadBuffer call become invalid.
RAVLIB_API int CreateLoadMemory(uint32_t bytes) {
    ReleaseLoadMemory();
    LoadBuffer = static_cast<uint8_t*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    LoadBufferSize = LoadBuffer ? bytes : 0;
    return LoadBuffer != nullptr;
}

RAVLIB_API void ReleaseLoadMemory(void) {
    if (LoadBuffer) VirtualFree(LoadBuffer, 0, MEM_RELEASE);
    LoadBuffer = nullptr;
    LoadBufferSize = 0;
}

void RavResetState() {
    ReleaseHeapMemory();
    // Cleared here as well because a failed HeapDestroy leaves the handle set.
    AssetHeap = nullptr;
    HeapBudget = 0;
    ReleaseLoadMemory();
    InstallPath[0] = 0;
    RavResetTimers();
    RavResetInput();
    GfxResetState();
    RavResetSpeaker();
    RavResetChannels();
}

uint8_t* RavLoadBuffer() { return LoadBuffer; }
uint32_t RavLoadBufferSize() { return LoadBufferSize; }

RAVLIB_API int OpenRegFile(HWND owner, const WCHAR* keyPath) {
    // Emptied first, so that a failure below leaves no path from an earlier call.
    InstallPath[0] = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        MessageBoxW(owner, kInstallProblem, u"OpenError", MB_OK);
        return 0;
    }
    // 260 bytes: at most 129 characters and the terminator.
    BYTE value[260];
    DWORD size = sizeof value, type = 0;
    // A value longer than the 260 bytes makes the query fail and ends in the QueryError box.
    if (RegQueryValueExW(key, u"GAMEPATH", nullptr, &type, value, &size) != ERROR_SUCCESS) {
        RegCloseKey(key);
        MessageBoxW(owner, kInstallProblem, u"QueryError", MB_OK);
        return 0;
    }
    RegCloseKey(key);
    size_t n = 0;
    // A registry string may lack its terminator, so size bounds the loop, and both bytes of a
    // character must be present: 7 bytes give 3 characters.
    for (; n + 1 < kPathChars && n * 2 + 1 < size; n++) {
        WCHAR c = (WCHAR)(value[n * 2] | (value[n * 2 + 1] << 8));
        if (c == 0) break;
        InstallPath[n] = c;
    }
    // The install path is kept without a trailing separator.
    while (n > 0 && (InstallPath[n - 1] == u'\\' || InstallPath[n - 1] == u'/')) n--;
    InstallPath[n] = 0;
    return 1;
}

// The destination needs room for the path and its terminator; kPathChars characters always
// suffice.
RAVLIB_API WCHAR* GetDirPath(WCHAR* destination) {
    if (!destination) return destination;
    std::memcpy(destination, InstallPath, (RavWideLength(InstallPath) + 1) * sizeof(WCHAR));
    return destination;
}

size_t RavWideLength(const WCHAR* text) {
    size_t n = 0;
    while (text && text[n] != 0) n++;
    return n;
}

bool RavBuildPath(WCHAR* out, const WCHAR* directory, const WCHAR* name) {
    size_t a = RavWideLength(InstallPath), b = RavWideLength(directory), c = RavWideLength(name);
    // The 1 is the terminator: lengths totalling 259 fit, 260 do not.
    if (a + b + c + 1 > kPathChars) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, InstallPath, a * sizeof(WCHAR));
    std::memcpy(out + a, directory, b * sizeof(WCHAR));
    std::memcpy(out + a + b, name, c * sizeof(WCHAR));
    out[a + b + c] = 0;
    return true;
}

void RavShowOpenFail(const WCHAR* path) { MessageBoxW(nullptr, path, u"Open file : Fail", MB_OK); }
void RavShowUncompressError(const WCHAR* path) { MessageBoxW(nullptr, path, u"Unompress error.", MB_OK); }

// Reaching the end of the file still returns true, so callers needing every byte must compare *got
// with count.
bool RavReadFile(HANDLE file, void* buffer, uint32_t count, uint32_t* got) {
    DWORD n = 0;
    BOOL ok = ReadFile(file, buffer, count, &n, nullptr);
    if (got) *got = n;
    return ok != 0;
}
