// Writers of MWF sounds and RIFF WAV files.
#include "sound_writer.h"

#include <zlib.h>

namespace formats {

namespace {

// Shifting out the low byte first makes the order little-endian on any host: 2200 (0x898) becomes
// 98 08 00 00.
void PutU32(std::vector<uint8_t>* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back((uint8_t)(value >> (8 * i)));
}

void PutU16(std::vector<uint8_t>* out, uint16_t value) {
    out->push_back((uint8_t)value);
    out->push_back((uint8_t)(value >> 8));
}

// Copies exactly four characters and no terminator, so a shorter name needs its padding, as in
// "fmt ".
void PutTag(std::vector<uint8_t>* out, const char* tag) { out->insert(out->end(), tag, tag + 4); }

}  // namespace

std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    bytes.reserve(samples.size() * 2);
    // The cast keeps the bit pattern, so -2 becomes 0xFFFE and is stored as FE FF.
    for (int16_t s : samples) PutU16(&bytes, (uint16_t)s);
    return bytes;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes) {
    // Goes in as the worst-case capacity and comes back from compress2 as the bytes really
    // written, hence the later resize.
    uLongf size = compressBound((uLong)bytes.size());
    std::vector<uint8_t> out(size);
    // Empty can only mean failure, since even empty input compresses to a zlib header and
    // checksum.
    if (compress2(out.data(), &size, bytes.data(), (uLong)bytes.size(), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

std::vector<uint8_t> AssembleMwf(uint32_t heapNeed, uint32_t blockCount,
                                 const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> file;
    file.reserve(12 + payload.size());
    PutU32(&file, heapNeed);
    PutU32(&file, (uint32_t)payload.size());
    PutU32(&file, blockCount);
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

bool MakeMwf(const std::vector<int16_t>& samples, std::vector<uint8_t>* file, std::string* error) {
    file->clear();
    const uint64_t blocks = MwfBlockCount(samples.size());
    // Compared in 64 bits before anything is narrowed: at most 1952257 blocks pass, so both casts
    // below lose nothing.
    if (MwfHeapNeed(blocks) > UINT32_MAX) {
        if (error) *error = "sound too long: " + std::to_string(blocks) + " blocks";
        return false;
    }
    std::vector<int16_t> padded(samples);
    // Only ever grows, as the block count is rounded up: 1101 samples need 2 blocks and become
    // 2200.
    padded.resize(blocks * kMwfBlockSamples, 0);
    std::vector<uint8_t> packed = Deflate(SampleBytes(padded));
    if (packed.empty()) {
        if (error) *error = "zlib compression failed";
        return false;
    }
    // A payload of exactly 204800 bytes still passes.
    if (packed.size() > kLoadBufferBytes) {
        if (error)
            *error = "compressed sound is " + std::to_string(packed.size()) + " bytes, more than the " +
                     std::to_string(kLoadBufferBytes) + "-byte load buffer";
        return false;
    }
    *file = AssembleMwf((uint32_t)MwfHeapNeed(blocks), (uint32_t)blocks, packed);
    return true;
}

std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = (uint32_t)(samples.size() * 2);
    std::vector<uint8_t> file;
    file.reserve(44 + dataBytes);
    PutTag(&file, "RIFF");
    // Counts what follows this field: the 44 header bytes less the first 8, plus the samples.
    PutU32(&file, 36 + dataBytes);
    PutTag(&file, "WAVE");
    PutTag(&file, "fmt ");
    PutU32(&file, 16);
    PutU16(&file, 1);  // PCM
    PutU16(&file, 1);  // mono
    PutU32(&file, kSoundRate);
    // Bytes per second, 22050, then bytes per sample frame and bits per sample.
    PutU32(&file, kSoundRate * 2);
    PutU16(&file, 2);
    PutU16(&file, 16);
    PutTag(&file, "data");
    PutU32(&file, dataBytes);
    std::vector<uint8_t> data = SampleBytes(samples);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

}  // namespace formats
