// Writers of the picture files: MPF palettes, MIF/MFF pictures and MSF frame sets.
#include "picture_writer.h"

#include <zlib.h>

#include <algorithm>

namespace formats {

namespace {

// Builds palettes, picture strips and frame sets as byte vectors, with header numbers stored low
// byte first. MakeMif and MakeMsf follow the same course: check sizes, code the rows bottom first,
// compress if asked, then write header and payload. The header holds the coded and compressed
// sizes, so the blocks must be finished before it is written. Errors leave through Fail, which
// empties the output so that no partial file remains.
void PutU32(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back((uint8_t)(value >> shift));
}

// Returns false so that callers can return its result directly. error may be null, file may not.
bool Fail(std::string* error, const std::string& reason, std::vector<uint8_t>* file) {
    if (error != nullptr) *error = reason;
    file->clear();
    return false;
}

// Rows in file order: bottom row first.
std::vector<uint8_t> BottomUp(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height) {
    std::vector<uint8_t> rows;
    rows.reserve(pixels.size());
    // Testing before the decrement lets an unsigned r reach 0 and stop: height 3 visits rows 2, 1,
    // 0, and height 0 visits none.
    for (uint32_t r = height; r-- > 0;)
        rows.insert(rows.end(), pixels.begin() + (size_t)r * width, pixels.begin() + (size_t)(r + 1) * width);
    return rows;
}

}  // namespace

std::vector<uint8_t> MakeMpf(const std::vector<Rgb>& entries) {
    std::vector<uint8_t> file(768, 0);
    for (size_t n = 0; n < entries.size() && n < 256; ++n) {
        file[3 * n] = entries[n].r;
        file[3 * n + 1] = entries[n].g;
        file[3 * n + 2] = entries[n].b;
    }
    return file;
}

std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& bytes) {
    // compressBound gives the worst case, so one call is enough. size goes in as the capacity and
    // comes out as the length used.
    uLongf size = compressBound((uLong)bytes.size());
    std::vector<uint8_t> out(size);
    // An empty vector may hand out a null pointer, so empty input points at this byte with length
    // 0. Its zlib stream still has a header and checksum, which lets callers take an empty result
    // as failure.
    const uint8_t none = 0;
    if (compress2(out.data(), &size, bytes.empty() ? &none : bytes.data(), (uLong)bytes.size(), 9) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// Three pixels of 5 become C3 05, and a lone C8 becomes C1 C8, since on its own it would read as a
// repeat count. The limit of 63 fills the byte at FF, so 100 equal pixels split into runs of 63
// and 37. Runs may cross row ends.
std::vector<uint8_t> ByteRunEncode(const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> coded;
    for (size_t i = 0; i < pixels.size();) {
        size_t run = 1;
        while (i + run < pixels.size() && pixels[i + run] == pixels[i] && run < 63) ++run;
        if (run == 1 && pixels[i] < 0xC0) {
            coded.push_back(pixels[i]);
        } else {
            coded.push_back((uint8_t)(0xC0 + run));
            coded.push_back(pixels[i]);
        }
        i += run;
    }
    return coded;
}

std::vector<uint8_t> AssembleMif(const MifHeader& h, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> file;
    for (uint32_t v : {h.heapNeed, h.stored, h.runSize, h.width, h.height, h.extra, h.cellWidth, h.key})
        PutU32(&file, v);
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

bool MakeMif(const Picture& picture, PictureCoding coding, std::vector<uint8_t>* file, std::string* error) {
    // The 64-bit product cannot wrap: 65536 x 65536 is rejected here instead of becoming 0. Both
    // checks must come before BottomUp, which reads width * height bytes.
    const uint64_t count = (uint64_t)picture.width * picture.height;
    if (count > UINT32_MAX) return Fail(error, "picture too large", file);
    if (picture.pixels.size() != count) return Fail(error, "pixel count does not match width x height", file);
    const std::vector<uint8_t> rows = BottomUp(picture.pixels, picture.width, picture.height);

    MifHeader header;
    // The overhead can push a count that fits 32 bits past them, so the need is capped instead of
    // refused.
    header.heapNeed = (uint32_t)std::min<uint64_t>(MifHeapNeed(picture.width, picture.height), UINT32_MAX);
    header.width = picture.width;
    header.height = picture.height;
    header.extra = picture.extra;
    header.cellWidth = picture.cellWidth;
    header.key = picture.key;
    std::vector<uint8_t> payload;
    if (coding == PictureCoding::Raw) {
        payload = rows;
    } else {
        std::vector<uint8_t> inflated = rows;
        if (coding == PictureCoding::ZlibByteRun) {
            inflated = ByteRunEncode(rows);
            if (inflated.size() > UINT32_MAX) return Fail(error, "byte-run coding too large", file);
            // Set for this coding alone; a stored size with runSize 0 means plain zlib.
            header.runSize = (uint32_t)inflated.size();
        }
        payload = ZlibCompress(inflated);
        if (payload.empty()) return Fail(error, "zlib compression failed", file);
        if (payload.size() > kPictureBlockLimit)
            return Fail(error, "compressed payload larger than the load buffer", file);
        header.stored = (uint32_t)payload.size();
    }
    *file = AssembleMif(header, payload);
    return true;
}

std::vector<uint8_t> FrameRunEncode(const Frame& frame, uint8_t key) {
    std::vector<uint8_t> coded;
    for (uint32_t r = frame.height; r-- > 0;) {
        const uint8_t* row = frame.pixels.data() + (size_t)r * frame.width;
        for (uint32_t c = 0; c < frame.width;) {
            // The first pixel matches its own kind, so a run is at least 1 and the loop moves on.
            // With key 0, the row 0 0 0 7 9 becomes 83 02 07 09. Runs stop at the row's end: a
            // transparent row of 200 gives FF C9, 127 and 73 pixels.
            uint32_t run = 0;
            const bool transparent = row[c] == key;
            while (c + run < frame.width && run < 127 && (row[c + run] == key) == transparent) ++run;
            if (transparent) {
                coded.push_back((uint8_t)(0x80 + run));
            } else {
                coded.push_back((uint8_t)run);
                coded.insert(coded.end(), row + c, row + c + run);
            }
            c += run;
        }
    }
    return coded;
}

uint64_t MsfHeapNeed(const std::vector<uint32_t>& runSizes, const std::vector<uint32_t>& pointCounts) {
    const uint64_t n = runSizes.size();
    // Two frames with run sizes 100 and 50, the first with 3 points, need 56 + 32 + 256 + 150 + 24
    // = 518 bytes, plus 32 for each of 8 + 2 + 1 = 11 blocks: 870.
    uint64_t need = 28 * n + 2 * 8 * n + 256;
    uint64_t blocks = 8 + n;
    for (uint32_t size : runSizes) need += size;
    for (uint32_t count : pointCounts) {
        if (count == 0) continue;
        need += 8ull * count;
        ++blocks;
    }
    return need + 32 * blocks;
}

bool MakeMsf(const FrameSet& set, std::vector<uint8_t>* file, std::string* error) {
    const size_t n = set.frames.size();
    if (n > UINT32_MAX) return Fail(error, "too many frames", file);
    std::vector<std::vector<uint8_t>> blocks(n);
    std::vector<uint32_t> stored(n, 0), runSizes(n), pointCounts(n);
    uint64_t totalPoints = 0;
    for (size_t i = 0; i < n; ++i) {
        const Frame& frame = set.frames[i];
        // A copy, because the raw branch below moves it away and set must stay unchanged. Given
        // codedRows skip the pixel count check along with the encoding.
        std::vector<uint8_t> coded = frame.codedRows;
        if (coded.empty()) {
            if (frame.pixels.size() != (uint64_t)frame.width * frame.height)
                return Fail(error, "frame " + std::to_string(i) + ": pixel count does not match its size", file);
            coded = FrameRunEncode(frame, set.key);
        }
        if (coded.size() > UINT32_MAX || frame.points.size() > UINT32_MAX)
            return Fail(error, "frame " + std::to_string(i) + " too large", file);
        // The size before compression, which is what MsfHeapNeed counts; stored stays 0 for a raw
        // frame.
        runSizes[i] = (uint32_t)coded.size();
        pointCounts[i] = (uint32_t)frame.points.size();
        totalPoints += frame.points.size();
        if (frame.compress) {
            blocks[i] = ZlibCompress(coded);
            if (blocks[i].empty()) return Fail(error, "zlib compression failed", file);
            if (blocks[i].size() > kPictureBlockLimit)
                return Fail(error, "frame " + std::to_string(i) + ": compressed block larger than the load buffer",
                            file);
            stored[i] = (uint32_t)blocks[i].size();
        } else {
            blocks[i] = std::move(coded);
        }
    }
    if (totalPoints > UINT32_MAX) return Fail(error, "too many points", file);
    const uint64_t need = MsfHeapNeed(runSizes, pointCounts);
    if (need > UINT32_MAX) return Fail(error, "heap need does not fit 32 bits", file);

    // Nothing can fail from here on, and clearing drops whatever the caller's vector held.
    file->clear();
    PutU32(file, (uint32_t)need);
    PutU32(file, (uint32_t)n);
    file->push_back(set.key);
    // Each table covers all frames before the next begins, while an anchor's x and y stay
    // together.
    for (uint32_t v : stored) PutU32(file, v);
    for (uint32_t v : runSizes) PutU32(file, v);
    for (const Frame& f : set.frames) PutU32(file, f.width);
    for (const Frame& f : set.frames) PutU32(file, f.height);
    for (const Frame& f : set.frames) {
        // The cast keeps the bits of a negative anchor: -1 is written as FF FF FF FF.
        PutU32(file, (uint32_t)f.anchorX);
        PutU32(file, (uint32_t)f.anchorY);
    }
    for (uint32_t v : pointCounts) PutU32(file, v);
    PutU32(file, (uint32_t)totalPoints);
    for (const Frame& f : set.frames) {
        for (const Point& p : f.points) {
            PutU32(file, (uint32_t)p.x);
            PutU32(file, (uint32_t)p.y);
        }
    }
    // Blocks follow one another without separators, so their order must match the size tables.
    for (const auto& block : blocks) file->insert(file->end(), block.begin(), block.end());
    return true;
}

}  // namespace formats
