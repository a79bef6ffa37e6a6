// Writers of the game's sound files: MWF sounds for the mixer and RIFF WAV files for the
// platform's sound-file player. Used by the asset generator and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formats {

// The mixer's unit: 1100 signed 16-bit mono samples at 11025 Hz, 2200 bytes (about 99.8 ms).
constexpr uint32_t kMwfBlockSamples = 1100;
constexpr uint32_t kMwfBlockBytes = 2200;
constexpr uint32_t kSoundRate = 11025;

// Every compressed payload passes through the game's load buffer, so it may be no larger.
constexpr uint32_t kLoadBufferBytes = 204800;

// Heap bytes a sound of blockCount blocks declares: its samples, plus 32 bytes of allocator
// overhead for its one heap block and 256 bytes of slack per file.
constexpr uint64_t MwfHeapNeed(uint64_t blockCount) { return blockCount * kMwfBlockBytes + 32 + 256; }

// Blocks needed to hold sampleCount samples once padded with silence to whole blocks.
constexpr uint64_t MwfBlockCount(uint64_t sampleCount) {
    return (sampleCount + kMwfBlockSamples - 1) / kMwfBlockSamples;
}

// Builds a complete MWF file from samples: pads them with silence to whole blocks,
// compresses them with zlib and writes the 12-byte header (heap need, stored size, block count).
// Fails, with a reason in *error (when given), if the compressed data would exceed the load
// buffer or a size would not fit its 32-bit field; *file is then left empty.
bool MakeMwf(const std::vector<int16_t>& samples, std::vector<uint8_t>* file, std::string* error = nullptr);

// Assembles an MWF from its parts without any check: heap need, block count and the stored
// bytes as given, stored size = payload.size(). For building deliberately damaged files.
std::vector<uint8_t> AssembleMwf(uint32_t heapNeed, uint32_t blockCount, const std::vector<uint8_t>& payload);

// The samples as the little-endian bytes an MWF block holds.
std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples);

// zlib (RFC 1950) compression of bytes at the best level.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes);

// A RIFF WAVE file, PCM 11025 Hz mono 16-bit, holding the samples unchanged.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples);

}  // namespace formats
