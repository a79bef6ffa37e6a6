// Private heaps that never hand out more than their maximum, and separate committed blocks.
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "internal.h"

struct PlatformHeap {
    size_t maximum;  // 0: no fixed maximum
    size_t used;
    std::unordered_map<void*, size_t> blocks;
};

HANDLE HeapCreate(DWORD, size_t, size_t maximumSize) {
    PlatformHeap* h = new PlatformHeap();
    h->maximum = maximumSize;
    h->used = 0;
    return h;
}

void* HeapAlloc(HANDLE heap, DWORD, size_t bytes) {
    if (!heap) return nullptr;
    PlatformHeap* h = static_cast<PlatformHeap*>(heap);
    if (h->maximum != 0 && (bytes > h->maximum || h->used > h->maximum - bytes)) return nullptr;
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (!p) return nullptr;
    // Heap blocks are not promised to be zero; a fixed fill keeps runs reproducible.
    std::memset(p, 0, bytes);
    h->blocks[p] = bytes;
    h->used += bytes;
    return p;
}

BOOL HeapFree(HANDLE heap, DWORD, void* block) {
    if (!heap || !block) return FALSE;
    PlatformHeap* h = static_cast<PlatformHeap*>(heap);
    auto it = h->blocks.find(block);
    if (it == h->blocks.end()) return FALSE;  // not a block of this heap
    h->used -= it->second;
    h->blocks.erase(it);
    std::free(block);
    return TRUE;
}

BOOL HeapDestroy(HANDLE heap) {
    if (!heap) return FALSE;
    PlatformHeap* h = static_cast<PlatformHeap*>(heap);
    for (auto& b : h->blocks) std::free(b.first);
    delete h;
    return TRUE;
}

void* VirtualAlloc(void*, size_t bytes, DWORD type, DWORD) {
    if (!(type & MEM_COMMIT) || bytes == 0) return nullptr;
    return std::calloc(1, bytes);
}

BOOL VirtualFree(void* address, size_t, DWORD type) {
    if (!address || !(type & MEM_RELEASE)) return FALSE;
    std::free(address);
    return TRUE;
}
