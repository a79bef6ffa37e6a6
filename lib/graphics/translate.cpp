// Palette translation of back-buffer rectangles into the screen image: the pixel path for the
// processor, the colour sets recently translated through, and the screen rows that changed.
#include <bit>
#include <cstring>

#include "graphics.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define GFX_X86_PATHS 1
#endif

GfxScreenChanges gScreenChanges;

namespace {

// A palette's colours as translated through, with the tables the paths look them up in.
struct ColourSet {
    uint16_t colours[256];
    alignas(64) uint8_t low[256];  // the colours' low and high bytes, for the byte permutes
    alignas(64) uint8_t high[256];
    bool filled;
    bool hasPairs;
    uint8_t tag;  // marks the screen pixels translated through these colours; 0: none yet
    uint32_t lastUse;
    uint32_t pixels;  // translated while the set has no pair table
};

// Several palettes take part in one frame (the scene's and the panels'), so a few are kept.
constexpr int kSets = 4;
ColourSet gSets[kSets];
uint32_t gUseClock;
uint8_t gNextTag = 1;

// Each set's colours for every pair of adjacent bytes: half the lookups of one per pixel. Built
// only once a set has translated as many pixels as the table has entries, so that palettes seen
// for a frame or two (fades) never pay for one; untouched, the tables take no memory.
constexpr uint32_t kPairEntries = 65536;
alignas(64) uint32_t gPairs[kSets][kPairEntries];

// What each screen pixel was last translated from, in screen order: the back-buffer byte and the
// tag of its colour set (0: not known). A pixel whose byte and set are unchanged already holds
// the right colour. A row's tag stands for all its pixels' unless it is kMixed; only then are
// its pixels' own tags kept.
constexpr uint8_t kMixed = 255;
uint8_t gShadowSource[kScreenPixels];
uint8_t gShadowTag[kScreenPixels];
uint8_t gRowTag[kScreenHeight];

uint8_t NewTag() {
    if (gNextTag == kMixed) {
        // Every tag has been handed out: forget them all, so that none is reused while marked.
        std::memset(gRowTag, 0, sizeof gRowTag);
        for (ColourSet& set : gSets) set.tag = 0;
        gNextTag = 1;
    }
    return gNextTag++;
}

// The set holding these colours, filling the least recently used one when none does.
ColourSet& FindColours(const uint16_t* colours) {
    ++gUseClock;
    ColourSet* found = nullptr;
    ColourSet* oldest = &gSets[0];
    for (ColourSet& set : gSets) {
        if (set.filled && std::memcmp(set.colours, colours, sizeof set.colours) == 0) {
            found = &set;
            break;
        }
        if (oldest->filled && (!set.filled || set.lastUse < oldest->lastUse)) oldest = &set;
    }
    if (found == nullptr) {
        found = oldest;
        std::memcpy(found->colours, colours, sizeof found->colours);
        for (int n = 0; n < 256; ++n) {
            found->low[n] = (uint8_t)colours[n];
            found->high[n] = (uint8_t)(colours[n] >> 8);
        }
        found->filled = true;
        found->hasPairs = false;
        found->tag = 0;
        found->pixels = 0;
    }
    if (found->tag == 0) found->tag = NewTag();
    found->lastUse = gUseClock;
    return *found;
}

constexpr bool kLittle = std::endian::native == std::endian::little;

// The 16-bit field at byte 2k of eight bytes held as one number, and two 32-bit values held so
// that the first lies first in memory.
inline uint32_t Field16(uint64_t v, int k) {
    return (uint32_t)(v >> (kLittle ? 16 * k : 48 - 16 * k)) & 0xFFFF;
}
inline uint32_t Byte(uint64_t v, int k) { return (uint32_t)(v >> (kLittle ? 8 * k : 56 - 8 * k)) & 0xFF; }
inline uint64_t Join32(uint32_t first, uint32_t second) {
    return kLittle ? first | (uint64_t)second << 32 : (uint64_t)first << 32 | second;
}
inline uint64_t Join16(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return kLittle ? Join32(a | b << 16, c | d << 16) : Join32(a << 16 | b, c << 16 | d);
}

// Entry p holds, in memory order, the colours of the two bytes that read as the 16-bit number p:
// on either byte order that is colours[p & 255] | colours[p >> 8] << 16 read as one number.
void BuildPairs(const ColourSet& set, uint32_t* pairs) {
    for (uint32_t hi = 0; hi < 256; ++hi) {
        const uint32_t upper = (uint32_t)set.colours[hi] << 16;
        uint32_t* row = pairs + hi * 256;
        for (uint32_t lo = 0; lo < 256; ++lo) row[lo] = set.colours[lo] | upper;
    }
}

// Each span translates n bytes of s into d and keeps a copy of them in keep.
void SpanSingle(const uint16_t* colours, const uint8_t* s, uint16_t* d, uint8_t* keep, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, s + i, 8);
        const uint64_t a =
            Join16(colours[Byte(v, 0)], colours[Byte(v, 1)], colours[Byte(v, 2)], colours[Byte(v, 3)]);
        const uint64_t b =
            Join16(colours[Byte(v, 4)], colours[Byte(v, 5)], colours[Byte(v, 6)], colours[Byte(v, 7)]);
        std::memcpy(d + i, &a, 8);
        std::memcpy(d + i + 4, &b, 8);
        std::memcpy(keep + i, &v, 8);
    }
    for (; i < n; ++i) {
        d[i] = colours[s[i]];
        keep[i] = s[i];
    }
}

void SpanPairs(const uint32_t* pairs, const uint16_t* colours, const uint8_t* s, uint16_t* d, uint8_t* keep,
               size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, s + i, 8);
        const uint64_t a = Join32(pairs[Field16(v, 0)], pairs[Field16(v, 1)]);
        const uint64_t b = Join32(pairs[Field16(v, 2)], pairs[Field16(v, 3)]);
        std::memcpy(d + i, &a, 8);
        std::memcpy(d + i + 4, &b, 8);
        std::memcpy(keep + i, &v, 8);
    }
    SpanSingle(colours, s + i, d + i, keep + i, n - i);
}

#if GFX_X86_PATHS

// 32 pixels a step: the 16 byte pairs looked up in the pair table by two gathers.
__attribute__((target("avx2"))) void SpanGather(const uint32_t* pairs, const uint16_t* colours,
                                                const uint8_t* s, uint16_t* d, uint8_t* keep, size_t n) {
    const __m256i lowHalf = _mm256_set1_epi32(0xFFFF);
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        // Dword k of a holds pixels 4k and 4k + 1, of b pixels 4k + 2 and 4k + 3.
        const __m256i a =
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(pairs), _mm256_and_si256(index, lowHalf), 4);
        const __m256i b =
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(pairs), _mm256_srli_epi32(index, 16), 4);
        const __m256i x = _mm256_unpacklo_epi32(a, b), y = _mm256_unpackhi_epi32(a, b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_permute2x128_si256(x, y, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 16), _mm256_permute2x128_si256(x, y, 0x31));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(keep + i), index);
    }
    SpanPairs(pairs, colours, s + i, d + i, keep + i, n - i);
}

// 64 pixels a step: the low and high bytes of the colours, four 64-byte registers each; vpermi2b
// looks up 128 entries (index bit 7 ignored), so bit 7 chooses between two lookups.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void SpanPermute(const ColourSet& set,
                                                                        const uint8_t* s, uint16_t* d,
                                                                        uint8_t* keep, size_t n) {
    __m512i low[4], high[4];
    for (int k = 0; k < 4; ++k) {
        low[k] = _mm512_load_si512(set.low + 64 * k);
        high[k] = _mm512_load_si512(set.high + 64 * k);
    }
    // After the byte interleave each 128-bit lane holds 8 pixels; these put them back in order.
    const __m512i firstHalf = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
    const __m512i secondHalf = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m512i index = _mm512_loadu_si512(s + i);
        const __mmask64 top = _mm512_movepi8_mask(index);
        const __m512i lo = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(low[0], index, low[1]),
                                                  _mm512_permutex2var_epi8(low[2], index, low[3]));
        const __m512i hi = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(high[0], index, high[1]),
                                                  _mm512_permutex2var_epi8(high[2], index, high[3]));
        const __m512i a = _mm512_unpacklo_epi8(lo, hi), b = _mm512_unpackhi_epi8(lo, hi);
        _mm512_storeu_si512(d + i, _mm512_permutex2var_epi64(a, firstHalf, b));
        _mm512_storeu_si512(d + i + 32, _mm512_permutex2var_epi64(a, secondHalf, b));
        _mm512_storeu_si512(keep + i, index);
    }
    SpanSingle(set.colours, s + i, d + i, keep + i, n - i);
}

bool CpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool CpuHasAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}

#else

bool CpuHasAvx2() { return false; }
bool CpuHasAvx512() { return false; }

#endif

int gForcedPath = -1;  // set by GfxUsePixelPath

void Span(ColourSet& set, GfxPixelPath path, const uint8_t* s, uint16_t* d, uint8_t* keep, size_t n) {
#if GFX_X86_PATHS
    if (path == GfxPixelPath::Avx512) {
        SpanPermute(set, s, d, keep, n);
        return;
    }
    if (path == GfxPixelPath::Avx2 && set.hasPairs) {
        SpanGather(gPairs[&set - gSets], set.colours, s, d, keep, n);
        return;
    }
#endif
    if (set.hasPairs) {
        SpanPairs(gPairs[&set - gSets], set.colours, s, d, keep, n);
        return;
    }
    SpanSingle(set.colours, s, d, keep, n);
}

// Translates rows back-buffer rows of w bytes into the screen image from pixel (dx, dy) down,
// keeping the bytes in the shadow.
void TranslateRows(ColourSet& set, GfxPixelPath path, const uint8_t* source, size_t sourcePitch, uint32_t dx,
                   uint32_t dy, uint32_t w, uint32_t rows) {
    const int32_t xStep = gSurface.xStep, yStep = gSurface.yStep;
    uint16_t* target = gSurface.origin + (ptrdiff_t)dy * yStep + (ptrdiff_t)dx * xStep;
    uint8_t* keep = gShadowSource + (size_t)dy * kScreenWidth + dx;
    if (xStep != 1) {
        for (uint32_t j = 0; j < rows; ++j) {
            const uint8_t* s = source + j * sourcePitch;
            uint16_t* d = target + (ptrdiff_t)j * yStep;
            for (uint32_t i = 0; i < w; ++i) d[(ptrdiff_t)i * xStep] = set.colours[s[i]];
            std::memcpy(keep + (size_t)j * kScreenWidth, s, w);
        }
        return;
    }
    const size_t pixels = (size_t)w * rows;
    if (path != GfxPixelPath::Avx512 && !set.hasPairs) {
        if (set.pixels >= kPairEntries) {
            BuildPairs(set, gPairs[&set - gSets]);
            set.hasPairs = true;
        } else {
            set.pixels += (uint32_t)(pixels < kPairEntries ? pixels : kPairEntries);
        }
    }
    // Whole rows that follow one another in every buffer are one span.
    if (w == (uint32_t)kScreenWidth && sourcePitch == w && yStep == kScreenWidth) {
        Span(set, path, source, target, keep, pixels);
        return;
    }
    for (uint32_t j = 0; j < rows; ++j)
        Span(set, path, source + j * sourcePitch, target + (ptrdiff_t)j * yStep,
             keep + (size_t)j * kScreenWidth, w);
}

// Whether the screen pixels of row y from dx on were last translated from these w bytes through
// the set of this tag; tags holds w of it.
bool SameAsBefore(const uint8_t* s, uint32_t dx, uint32_t y, uint32_t w, uint8_t tag, const uint8_t* tags) {
    const size_t at = (size_t)y * kScreenWidth + dx;
    const uint8_t rowTag = gRowTag[y];
    if (rowTag != tag && (rowTag != kMixed || std::memcmp(gShadowTag + at, tags, w) != 0)) return false;
    return std::memcmp(gShadowSource + at, s, w) == 0;
}

// Notes that those pixels are to be translated through that set (their bytes are kept as they are).
void NoteTranslated(uint32_t dx, uint32_t y, uint32_t w, uint8_t tag) {
    const size_t at = (size_t)y * kScreenWidth + dx;
    uint8_t& rowTag = gRowTag[y];
    if (w == (uint32_t)kScreenWidth) {
        rowTag = tag;
    } else if (rowTag != tag) {
        if (rowTag != kMixed) std::memset(gShadowTag + (size_t)y * kScreenWidth, rowTag, kScreenWidth);
        std::memset(gShadowTag + at, tag, w);
        rowTag = kMixed;
    }
    gScreenChanges.row[y] = true;
    gScreenChanges.any = true;
}

GfxPixelPath PathFromEnvironment() {
    return GfxChoosePixelPath(PlatformEnvironmentValue("GLISSARA_PORTABLE"),
                              PlatformEnvironmentValue("GLISSARA_PIXEL_PATH"), CpuHasAvx2(), CpuHasAvx512());
}

}  // namespace

GfxPixelPath GfxChoosePixelPath(const char* portable, const char* forced, bool hasAvx2, bool hasAvx512) {
    if (portable != nullptr && std::strcmp(portable, "1") == 0) return GfxPixelPath::Portable;
    if (forced != nullptr) {
        if (std::strcmp(forced, "portable") == 0) return GfxPixelPath::Portable;
        if (std::strcmp(forced, "avx2") == 0 && hasAvx2) return GfxPixelPath::Avx2;
        if (std::strcmp(forced, "avx512") == 0 && hasAvx512) return GfxPixelPath::Avx512;
    }
    return hasAvx512 ? GfxPixelPath::Avx512 : hasAvx2 ? GfxPixelPath::Avx2 : GfxPixelPath::Portable;
}

bool GfxHasPixelPath(GfxPixelPath path) {
    switch (path) {
        case GfxPixelPath::Portable:
            return true;
        case GfxPixelPath::Avx2:
            return CpuHasAvx2();
        case GfxPixelPath::Avx512:
            return CpuHasAvx512();
    }
    return false;
}

GfxPixelPath GfxPixelPathInUse() {
    if (gForcedPath >= 0) return (GfxPixelPath)gForcedPath;
    static const GfxPixelPath chosen = PathFromEnvironment();
    return chosen;
}

const char* GfxPixelPathName(GfxPixelPath path) {
    switch (path) {
        case GfxPixelPath::Portable:
            return "portable";
        case GfxPixelPath::Avx2:
            return "avx2";
        case GfxPixelPath::Avx512:
            return "avx512";
    }
    return "?";
}

bool GfxUsePixelPath(GfxPixelPath path) {
    if (!GfxHasPixelPath(path)) return false;
    gForcedPath = (int)path;
    return true;
}

void GfxTranslate(const uint16_t* colours, const uint8_t* source, size_t sourcePitch, uint32_t dx,
                  uint32_t dy, uint32_t w, uint32_t h) {
    if (w == 0 || h == 0) return;
    ColourSet& set = FindColours(colours);
    const GfxPixelPath path = GfxPixelPathInUse();
    uint8_t tags[kScreenWidth];
    std::memset(tags, set.tag, w);
    // Rows to translate are gathered into runs, so that contiguous ones go as one span.
    uint32_t first = 0, count = 0;
    for (uint32_t j = 0; j < h; ++j) {
        const uint8_t* s = source + j * sourcePitch;
        if (!SameAsBefore(s, dx, dy + j, w, set.tag, tags)) {
            NoteTranslated(dx, dy + j, w, set.tag);
            if (count == 0) first = j;
            ++count;
            continue;
        }
        if (count != 0)
            TranslateRows(set, path, source + first * sourcePitch, sourcePitch, dx, dy + first, w, count);
        count = 0;
    }
    if (count != 0)
        TranslateRows(set, path, source + first * sourcePitch, sourcePitch, dx, dy + first, w, count);
}

void GfxForgetColours() {
    std::memset(gSets, 0, sizeof gSets);
    gUseClock = 0;
    gNextTag = 1;
    std::memset(gShadowSource, 0, sizeof gShadowSource);
    std::memset(gShadowTag, 0, sizeof gShadowTag);
    std::memset(gRowTag, 0, sizeof gRowTag);
    gScreenChanges = GfxScreenChanges{};
    gForcedPath = -1;
}

void GfxForgetScreenImage() {
    std::memset(gRowTag, 0, sizeof gRowTag);
    gScreenChanges.all = true;
}
