// Private heaps that never hand out more than their maximum, and separate committed blocks. No
// heap and no block may pass kMemoryCeiling: the whole game needs about 13 MB, so a file that
// asks for more is refused instead of served.
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "internal.h"

namespace {

constexpr size_t kMemoryCeiling = 64u << 20;

// Bytes held in blocks of all private heaps, for the harness.
size_t g_heapBytesInUse = 0;

}  // namespace

struct PlatformHeap {
    size_t maximum;  // never 0: a heap created without a fixed maximum stops at the ceiling
    size_t used;
    std::unordered_map<void*, size_t> blocks;
};

HANDLE HeapCreate(DWORD, size_t initialSize, size_t maximumSize) {
    if (initialSize > kMemoryCeiling || maximumSize > kMemoryCeiling) return nullptr;
    PlatformHeap* h = new PlatformHeap();
    h->maximum = maximumSize != 0 ? maximumSize : kMemoryCeiling;
    h->used = 0;
    return h;
}

void* HeapAlloc(HANDLE heap, DWORD, size_t bytes) {
    if (!heap) return nullptr;
    PlatformHeap* h = static_cast<PlatformHeap*>(heap);
    if (bytes > h->maximum || h->used > h->maximum - bytes) return nullptr;
    // Heap blocks are not promised to be zero; a fixed fill keeps runs reproducible. calloc
    // clears only the block (a large one comes as fresh zero pages, never touched here).
    void* p = std::calloc(1, bytes == 0 ? 1 : bytes);
    if (!p) return nullptr;
    h->blocks[p] = bytes;
    h->used += bytes;
    g_heapBytesInUse += bytes;
    return p;
}

BOOL HeapFree(HANDLE heap, DWORD, void* block) {
    if (!heap || !block) return FALSE;
    PlatformHeap* h = static_cast<PlatformHeap*>(heap);
    auto it = h->blocks.find(block);
    if (it == h->blocks.end()) return FALSE;  // not a block of this heap
    h->used -= it->second;
    g_heapBytesInUse -= it->second;
    h->blocks.erase(it);
    std::free(block);
    return TRUE;
}

BOOL HeapDestroy(HANDLE heap) {
    if (!heap) return FALSE;
    PlatformHeap* h = static_cast<PlatformHeap*>(heap);
    for (auto& b : h->blocks) std::free(b.first);
    g_heapBytesInUse -= h->used;
    delete h;
    return TRUE;
}

size_t PlatformHeapBytesInUse() { return g_heapBytesInUse; }

void* VirtualAlloc(void*, size_t bytes, DWORD type, DWORD) {
    if (!(type & MEM_COMMIT) || bytes == 0 || bytes > kMemoryCeiling) return nullptr;
    return std::calloc(1, bytes);
}

BOOL VirtualFree(void* address, size_t, DWORD type) {
    if (!address || !(type & MEM_RELEASE)) return FALSE;
    std::free(address);
    return TRUE;
}
