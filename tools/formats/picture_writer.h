// Writers of the game's picture files: MPF palettes, MIF pictures and MFF fonts (raw, zlib, or
// zlib of byte-run coding) and MSF frame sets (frames in the frame run coding, each raw or zlib).
// Used by the asset generator and the tests.
//
// Pixels are given top row first, one palette index a byte; the writers store rows bottom row
// first as the files want. Every function is plain: it builds a complete file in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formats {

// The largest compressed block the game's load buffer takes (a MIF/MFF payload or one MSF
// frame's block).
constexpr uint32_t kPictureBlockLimit = 204800;

// ---- MPF palettes ---------------------------------------------------------------------------

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// An MPF file: exactly 768 bytes, entries 0 to 255 as red, green, blue. Entries beyond the given
// ones are black; more than 256 are ignored.
std::vector<uint8_t> MakeMpf(const std::vector<Rgb>& entries);

// ---- MIF pictures and MFF fonts ---------------------------------------------------------------

// A picture strip of equal-width cells. For a font, cell n is the glyph of character 33 + n.
struct Picture {
    uint32_t width = 0;      // pixels per row: the whole strip
    uint32_t height = 0;
    uint32_t cellWidth = 0;  // width of one cell
    uint16_t extra = 0;      // carried in the header, unused by the game
    uint8_t key = 0;         // transparent palette index
    std::vector<uint8_t> pixels;  // width * height, top row first
};

enum class PictureCoding {
    Raw,          // stored size 0, run size 0: the pixels as they are
    Zlib,         // the pixels, zlib-compressed
    ZlibByteRun,  // zlib of the pixels' byte-run coding
};

// Heap bytes a MIF or MFF of this size declares: its pixel block, 32 bytes of allocator overhead
// for the one block and 256 bytes of slack.
constexpr uint64_t MifHeapNeed(uint32_t width, uint32_t height) { return (uint64_t)width * height + 32 + 256; }

// Builds a MIF (or MFF: the same layout). Fails, with a reason in *error (when given) and *file
// left empty, when the pixels do not match the size, a size does not fit its 32-bit field, or a
// compressed payload would exceed kPictureBlockLimit.
bool MakeMif(const Picture& picture, PictureCoding coding, std::vector<uint8_t>* file,
             std::string* error = nullptr);

// Byte-run coding of pixels: a byte 0xC0 + n (n up to 63) repeats the byte after it n times; any
// other byte is one pixel, so pixel values 0xC0 and up are always written as repeats.
std::vector<uint8_t> ByteRunEncode(const std::vector<uint8_t>& pixels);

// Assembles a MIF from its header fields and payload without any check (stored size as given),
// for building deliberately damaged files.
struct MifHeader {
    uint32_t heapNeed = 0, stored = 0, runSize = 0, width = 0, height = 0;
    uint32_t extra = 0, cellWidth = 0, key = 0;
};
std::vector<uint8_t> AssembleMif(const MifHeader& header, const std::vector<uint8_t>& payload);

// zlib (RFC 1950) of bytes at the best compression level.
std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& bytes);

// ---- MSF frame sets ---------------------------------------------------------------------------

struct Point {
    int32_t x = 0, y = 0;
};

struct Frame {
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t anchorX = 0;  // the frame's own pixel placed on the drawing position (may lie outside)
    int32_t anchorY = 0;
    std::vector<uint8_t> pixels;  // width * height, top row first; key-valued pixels are transparent
    std::vector<Point> points;    // the frame's point list (may be empty)
    bool compress = true;         // store the block as zlib (else raw)
    // When not empty, these bytes are stored as the frame's run-coded rows instead of encoding
    // pixels (which are then ignored): for building damaged frames.
    std::vector<uint8_t> codedRows;
};

struct FrameSet {
    uint8_t key = 0;
    std::vector<Frame> frames;
};

// The frame run coding of a frame's pixels, bottom row first: 0x00-0x7F = that many literal pixels
// follow, 0x80-0xFF = (byte - 0x80) transparent pixels. Runs cover at most 127 pixels; key pixels
// always go into transparent runs. Pixels must hold width * height bytes.
std::vector<uint8_t> FrameRunEncode(const Frame& frame, uint8_t key);

// Heap bytes an MSF declares for frames of these run sizes and point counts: 28 N for the
// tables, 16 N for the two pointer arrays (8-byte pointers), 8 bytes per point of each frame with
// points, the run-coded blocks, 32 bytes of allocator overhead per block (8 + N + frames with
// points blocks) and 256 bytes of slack.
uint64_t MsfHeapNeed(const std::vector<uint32_t>& runSizes, const std::vector<uint32_t>& pointCounts);

// Builds an MSF. Fails, with a reason in *error and *file left empty, when a frame's pixels do
// not match its size, a count does not fit its field, or a compressed frame block would exceed
// kPictureBlockLimit.
bool MakeMsf(const FrameSet& set, std::vector<uint8_t>* file, std::string* error = nullptr);

}  // namespace formats
