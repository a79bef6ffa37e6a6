// Picture files: MIF pictures, MFF fonts and MSF frame sets. Announcing their heap need, loading
// them into the asset heap through the load buffer (zlib, byte-run and frame-run codings) and
// releasing them. A bad file is refused with no change to the record.
#include <zlib.h>

#include <cstring>
#include <unordered_map>

#include "frame.h"
#include "graphics.h"

namespace {

// Frame numbers are 16-bit, so a set never needs more frames than this.
constexpr uint32_t kMaxFrames = 65536;
// More points than any frame set could use; beyond it the file is refused.
constexpr uint32_t kMaxPoints = 1u << 20;
constexpr uint32_t kMifHeaderBytes = 32;

// The size of every pixel block LoadMIF took from the heap, so that loading into a record that
// already holds one never writes past it.
std::unordered_map<const uint8_t*, uint32_t> gPixelBlocks;

// A heap block of at least one byte, so that an empty picture or frame still has a block.
void* HeapBlock(size_t bytes) {
    if (bytes > UINT32_MAX) return nullptr;
    return AllocHeapMemory(bytes ? (uint32_t)bytes : 1);
}

void FreeIfAny(void* block) {
    if (block != nullptr) FreeHeapMemory(block);
}

// A temporary block outside the asset heap.
void* TemporaryBlock(size_t bytes) {
    return VirtualAlloc(nullptr, bytes ? bytes : 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void FreeTemporary(void* block) {
    if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

// The load buffer when it can hold a compressed block of this size, else null.
uint8_t* LoadBufferFor(uint32_t stored) {
    uint8_t* load = RavLoadBuffer();
    return load != nullptr && stored <= RavLoadBufferSize() ? load : nullptr;
}

// Inflates one zlib stream into at most capacity bytes; *produced receives the bytes written.
bool Inflate(uint8_t* target, uint32_t capacity, const uint8_t* source, uint32_t size, uint32_t* produced) {
    uLongf length = capacity;
    const int result = uncompress(target, &length, source, size);
    *produced = (uint32_t)length;
    return result == Z_OK;
}

// Expands byte-run coding into exactly count pixels at most: a byte from 0xC0 up repeats the next
// byte (byte - 0xC0) times, any other byte is one pixel.
void ExpandByteRun(const uint8_t* coded, uint32_t size, uint8_t* pixels, uint32_t count) {
    uint32_t in = 0, out = 0;
    while (out < count && in < size) {
        const uint8_t byte = coded[in++];
        if (byte < 0xC0) {
            pixels[out++] = byte;
            continue;
        }
        if (in >= size) break;
        const uint8_t value = coded[in++];
        uint32_t repeat = byte - 0xC0u;
        if (repeat > count - out) repeat = count - out;
        std::memset(pixels + out, value, repeat);
        out += repeat;
    }
}

void CheckPicture(const WCHAR* name) {
    if (name == nullptr) return;
    WCHAR path[kPathChars];
    RavBuildPath(path, kGfxPictureFolder, name);
    HANDLE file = GfxOpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        RavShowOpenFail(path);
        return;
    }
    uint8_t need[4];
    const bool read = GfxReadExactly(file, need, sizeof need);
    CloseHandle(file);
    if (read) PlusHeapMemory(GfxLittleU32(need));
}

// Reads and inflates the payload of a MIF into pixels (count bytes). Returns 1, 0 for a bad or
// short file, or -1 for an inflate failure.
int ReadMifPayload(HANDLE file, uint32_t stored, uint32_t runSize, uint8_t* pixels, uint32_t count) {
    if (stored == 0 && runSize == 0) return GfxReadExactly(file, pixels, count) ? 1 : 0;
    uint8_t* load = LoadBufferFor(stored);
    if (load == nullptr || !GfxReadExactly(file, load, stored)) return 0;
    uint32_t produced = 0;
    if (runSize == 0) return Inflate(pixels, count, load, stored, &produced) ? 1 : -1;

    uint8_t* coded = static_cast<uint8_t*>(TemporaryBlock(runSize));
    if (coded == nullptr) return 0;
    const bool inflated = Inflate(coded, runSize, load, stored, &produced);
    if (inflated) ExpandByteRun(coded, produced, pixels, count);
    FreeTemporary(coded);
    return inflated ? 1 : -1;
}

// The blocks of a frame set being loaded; given back together when the load is refused.
struct FrameSetBlocks {
    uint32_t count = 0;
    uint32_t* widths = nullptr;
    uint32_t* heights = nullptr;
    FramePoint* anchors = nullptr;
    uint32_t* pointCounts = nullptr;
    FramePoint** pointLists = nullptr;
    uint8_t** frames = nullptr;  // count block pointers, then count run sizes
};

void FreeFrameSetBlocks(FrameSetBlocks* blocks) {
    for (uint32_t i = 0; i < blocks->count; ++i) {
        if (blocks->pointLists != nullptr) FreeIfAny(blocks->pointLists[i]);
        if (blocks->frames != nullptr) FreeIfAny(blocks->frames[i]);
    }
    FreeIfAny(blocks->widths);
    FreeIfAny(blocks->heights);
    FreeIfAny(blocks->anchors);
    FreeIfAny(blocks->pointCounts);
    FreeIfAny(blocks->pointLists);
    FreeIfAny(blocks->frames);
    *blocks = FrameSetBlocks();
}

// Reads frame set tables and frames from the file (positioned after the 9-byte header) into
// blocks. False for a bad or short file or a failed allocation.
bool ReadFrameSet(HANDLE file, const WCHAR* path, uint32_t count, FrameSetBlocks* blocks) {
    // The seven tables of count entries and T, read as one piece: sizes, run sizes, widths,
    // heights, anchors (two entries each), point counts.
    const size_t tableBytes = (size_t)count * 28 + 4;
    uint8_t* tables = static_cast<uint8_t*>(TemporaryBlock(tableBytes));
    if (tables == nullptr) return false;
    uint8_t* points = nullptr;
    bool ok = false;
    do {
        if (!GfxReadExactly(file, tables, (uint32_t)tableBytes)) break;
        const uint8_t* stored = tables;
        const uint8_t* runSizes = tables + 4 * (size_t)count;
        const uint8_t* widths = tables + 8 * (size_t)count;
        const uint8_t* heights = tables + 12 * (size_t)count;
        const uint8_t* anchors = tables + 16 * (size_t)count;
        const uint8_t* pointCounts = tables + 24 * (size_t)count;
        const uint32_t total = GfxLittleU32(tables + 28 * (size_t)count);

        // The point lists must come out of the points the file holds, and every compressed frame
        // must fit the load buffer.
        uint64_t listed = 0;
        bool fits = total <= kMaxPoints;
        for (uint32_t i = 0; i < count && fits; ++i) {
            listed += GfxLittleU32(pointCounts + 4 * (size_t)i);
            const uint32_t s = GfxLittleU32(stored + 4 * (size_t)i);
            if (listed > total || (s > 0 && LoadBufferFor(s) == nullptr)) fits = false;
        }
        if (!fits) break;
        if (total > 0) {
            points = static_cast<uint8_t*>(TemporaryBlock((size_t)total * 8));
            if (points == nullptr || !GfxReadExactly(file, points, total * 8)) break;
        }
        if (count == 0) {
            ok = true;
            break;
        }

        blocks->widths = static_cast<uint32_t*>(HeapBlock((size_t)count * 4));
        blocks->heights = static_cast<uint32_t*>(HeapBlock((size_t)count * 4));
        blocks->anchors = static_cast<FramePoint*>(HeapBlock((size_t)count * sizeof(FramePoint)));
        blocks->pointCounts = static_cast<uint32_t*>(HeapBlock((size_t)count * 4));
        blocks->pointLists = static_cast<FramePoint**>(HeapBlock((size_t)count * sizeof(FramePoint*)));
        blocks->frames = static_cast<uint8_t**>(HeapBlock(GfxFrameTableBytes(count)));
        if (!blocks->widths || !blocks->heights || !blocks->anchors || !blocks->pointCounts ||
            !blocks->pointLists || !blocks->frames)
            break;
        blocks->count = count;
        uint32_t* frameRunSizes = reinterpret_cast<uint32_t*>(blocks->frames + count);
        for (uint32_t i = 0; i < count; ++i) {
            blocks->widths[i] = GfxLittleU32(widths + 4 * (size_t)i);
            blocks->heights[i] = GfxLittleU32(heights + 4 * (size_t)i);
            blocks->anchors[i].x = (int32_t)GfxLittleU32(anchors + 8 * (size_t)i);
            blocks->anchors[i].y = (int32_t)GfxLittleU32(anchors + 8 * (size_t)i + 4);
            blocks->pointCounts[i] = GfxLittleU32(pointCounts + 4 * (size_t)i);
            frameRunSizes[i] = GfxLittleU32(runSizes + 4 * (size_t)i);
            blocks->pointLists[i] = nullptr;
            blocks->frames[i] = nullptr;
        }

        // Point lists from the running position in the flat table, then each frame's block.
        size_t position = 0;
        bool framesOk = true;
        for (uint32_t i = 0; i < count && framesOk; ++i) {
            const uint32_t listCount = blocks->pointCounts[i];
            if (listCount > 0) {
                FramePoint* list = static_cast<FramePoint*>(HeapBlock((size_t)listCount * sizeof(FramePoint)));
                if (list == nullptr) {
                    framesOk = false;
                    break;
                }
                for (uint32_t p = 0; p < listCount; ++p, ++position) {
                    list[p].x = (int32_t)GfxLittleU32(points + 8 * position);
                    list[p].y = (int32_t)GfxLittleU32(points + 8 * position + 4);
                }
                blocks->pointLists[i] = list;
            }
            const uint32_t runSize = frameRunSizes[i];
            uint8_t* block = static_cast<uint8_t*>(HeapBlock(runSize));
            if (block == nullptr) {
                framesOk = false;
                break;
            }
            blocks->frames[i] = block;
            const uint32_t s = GfxLittleU32(stored + 4 * (size_t)i);
            if (s == 0) {
                framesOk = GfxReadExactly(file, block, runSize);
                continue;
            }
            uint8_t* load = LoadBufferFor(s);
            if (!GfxReadExactly(file, load, s)) {
                framesOk = false;
                break;
            }
            uint32_t produced = 0;
            if (!Inflate(block, runSize, load, s, &produced)) {
                // The load goes on; the damaged frame is left empty, so it draws nothing.
                produced = 0;
                RavShowUncompressError(path);
            }
            std::memset(block + produced, 0, runSize - produced);
        }
        ok = framesOk;
    } while (false);
    FreeTemporary(points);
    FreeTemporary(tables);
    return ok;
}

}  // namespace

void GfxForgetPixelBlocks() { gPixelBlocks.clear(); }

RAVLIB_API void CheckMIF(const WCHAR* name, int32_t size) {
    if (size > 0) {
        PlusHeapMemory((uint32_t)size);
        return;
    }
    CheckPicture(name);
}

RAVLIB_API void CheckMFF(const WCHAR* name) { CheckMIF(name, 0); }

RAVLIB_API void CheckMSF(const WCHAR* name) { CheckPicture(name); }

RAVLIB_API int LoadMIF(const WCHAR* name, Image* image, uint32_t blockSize) {
    if (name == nullptr || image == nullptr) return 0;
    WCHAR path[kPathChars];
    RavBuildPath(path, kGfxPictureFolder, name);  // a name too long leaves the path empty: it will not open
    HANDLE file = GfxOpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        RavShowOpenFail(path);
        return 0;
    }
    uint8_t header[kMifHeaderBytes];
    if (!GfxReadExactly(file, header, sizeof header)) {
        CloseHandle(file);
        return 0;
    }
    const uint32_t stored = GfxLittleU32(header + 4), runSize = GfxLittleU32(header + 8);
    const uint32_t width = GfxLittleU32(header + 12), height = GfxLittleU32(header + 16);
    const uint16_t extra = (uint16_t)GfxLittleU32(header + 20);
    const uint32_t cellWidth = GfxLittleU32(header + 24);
    const uint8_t key = header[28];

    // The picture must fit one 32-bit block, the given block size and the record's own block;
    // a byte-run stream never needs more than two bytes a pixel.
    const uint64_t pixelCount = (uint64_t)width * height;
    uint8_t* pixels = image->pixels;
    bool fits = pixelCount <= UINT32_MAX && (blockSize == 0 || blockSize >= pixelCount) &&
                runSize <= 2 * pixelCount + 2;
    if (fits && pixels != nullptr) {
        auto known = gPixelBlocks.find(pixels);
        fits = known != gPixelBlocks.end() && known->second >= pixelCount;
    }
    if (!fits) {
        CloseHandle(file);
        return 0;
    }
    const uint32_t count = (uint32_t)pixelCount;
    const bool fresh = pixels == nullptr;
    const uint32_t blockBytes = blockSize != 0 ? blockSize : count;
    if (fresh) {
        pixels = static_cast<uint8_t*>(HeapBlock(blockBytes));
        if (pixels == nullptr) {
            CloseHandle(file);
            return 0;
        }
    }
    const int read = ReadMifPayload(file, stored, runSize, pixels, count);
    CloseHandle(file);
    if (read != 1) {
        if (fresh) FreeHeapMemory(pixels);
        if (read < 0) RavShowUncompressError(path);
        return 0;
    }
    if (fresh) gPixelBlocks[pixels] = blockBytes;
    image->width = width;
    image->height = height;
    image->cellWidth = cellWidth;
    image->extra = extra;
    image->key = key;
    image->pixels = pixels;
    return 1;
}

RAVLIB_API int LoadMFF(const WCHAR* name, FontImage* font) { return LoadMIF(name, font, 0); }

RAVLIB_API int LoadMSF(const WCHAR* name, FrameImage* frames) {
    if (name == nullptr || frames == nullptr) return 0;
    WCHAR path[kPathChars];
    RavBuildPath(path, kGfxPictureFolder, name);
    HANDLE file = GfxOpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        RavShowOpenFail(path);
        return 0;
    }
    uint8_t header[9];  // heap need (not needed here), frame count, key
    if (!GfxReadExactly(file, header, sizeof header) || GfxLittleU32(header + 4) > kMaxFrames) {
        CloseHandle(file);
        return 0;
    }
    const uint32_t count = GfxLittleU32(header + 4);
    FrameSetBlocks blocks;
    const bool ok = ReadFrameSet(file, path, count, &blocks);
    CloseHandle(file);
    if (!ok) {
        FreeFrameSetBlocks(&blocks);
        return 0;
    }
    // A record that still held a set has its pointers replaced; its old blocks stay in the heap.
    frames->frameCount = count;
    frames->key = header[8];
    frames->frameWidths = blocks.widths;
    frames->frameHeights = blocks.heights;
    frames->anchors = blocks.anchors;
    frames->pointCounts = blocks.pointCounts;
    frames->pointLists = blocks.pointLists;
    frames->frames = blocks.frames;
    return 1;
}

RAVLIB_API void ReleaseImage(Image* image) {
    if (image == nullptr || image->pixels == nullptr) return;
    gPixelBlocks.erase(image->pixels);
    FreeHeapMemory(image->pixels);
    image->pixels = nullptr;
}

RAVLIB_API void ReleaseFontImage(FontImage* font) { ReleaseImage(font); }

RAVLIB_API void ReleaseFrameImage(FrameImage* frames) {
    if (frames == nullptr) return;
    FreeIfAny(frames->frameWidths);
    FreeIfAny(frames->frameHeights);
    FreeIfAny(frames->anchors);
    FreeIfAny(frames->pointCounts);
    frames->frameWidths = nullptr;
    frames->frameHeights = nullptr;
    frames->anchors = nullptr;
    frames->pointCounts = nullptr;
    for (uint32_t i = 0; i < frames->frameCount; ++i) {
        if (frames->pointLists != nullptr) {
            FreeIfAny(frames->pointLists[i]);
            frames->pointLists[i] = nullptr;
        }
        if (frames->frames != nullptr) {
            FreeIfAny(frames->frames[i]);
            frames->frames[i] = nullptr;
        }
    }
    FreeIfAny(frames->pointLists);
    FreeIfAny(frames->frames);
    frames->pointLists = nullptr;
    frames->frames = nullptr;
}
