// Palette translation of back-buffer rows into 16-bit pixels: one table lookup per pixel, done 64
// pixels at a time with byte permutes where the processor has them (a full screen then costs
// about what copying it does), else one pixel at a time.
#include <cstring>

#include "graphics.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define GFX_WIDE_TRANSLATE 1
#endif

namespace {

void TranslateNarrow(const uint16_t* colours, const uint8_t* source, uint16_t* target, size_t count) {
    for (size_t i = 0; i < count; ++i) target[i] = colours[source[i]];
}

#if GFX_WIDE_TRANSLATE

// The table split into its low and high bytes, four 64-byte registers each; vpermi2b looks up
// 128 entries (index bit 7 ignored), so bit 7 chooses between two lookups.
struct WideTable {
    __m512i low[4];
    __m512i high[4];
};

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void TranslateWide(const uint16_t* colours,
                                                                          const uint8_t* source,
                                                                          size_t sourcePitch, uint16_t* target,
                                                                          ptrdiff_t targetPitch, uint32_t w,
                                                                          uint32_t h) {
    alignas(64) uint8_t low[256], high[256];
    for (int n = 0; n < 256; ++n) {
        low[n] = (uint8_t)colours[n];
        high[n] = (uint8_t)(colours[n] >> 8);
    }
    WideTable t;
    for (int k = 0; k < 4; ++k) {
        t.low[k] = _mm512_load_si512(low + 64 * k);
        t.high[k] = _mm512_load_si512(high + 64 * k);
    }
    // After the byte interleave each 128-bit lane holds 8 pixels; these put them back in order.
    const __m512i firstHalf = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
    const __m512i secondHalf = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
    // Rows that follow one another in both buffers are one run.
    size_t count = w;
    if (h > 1 && sourcePitch == w && targetPitch == (ptrdiff_t)w) {
        count = (size_t)w * h;
        h = 1;
    }
    for (uint32_t j = 0; j < h; ++j) {
        const uint8_t* s = source + j * sourcePitch;
        uint16_t* d = target + j * targetPitch;
        size_t i = 0;
        for (; i + 64 <= count; i += 64) {
            const __m512i index = _mm512_loadu_si512(s + i);
            const __mmask64 top = _mm512_movepi8_mask(index);
            const __m512i lo = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(t.low[0], index, t.low[1]),
                                                      _mm512_permutex2var_epi8(t.low[2], index, t.low[3]));
            const __m512i hi = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(t.high[0], index, t.high[1]),
                                                      _mm512_permutex2var_epi8(t.high[2], index, t.high[3]));
            const __m512i a = _mm512_unpacklo_epi8(lo, hi), b = _mm512_unpackhi_epi8(lo, hi);
            _mm512_storeu_si512(d + i, _mm512_permutex2var_epi64(a, firstHalf, b));
            _mm512_storeu_si512(d + i + 32, _mm512_permutex2var_epi64(a, secondHalf, b));
        }
        TranslateNarrow(colours, s + i, d + i, count - i);
    }
}

bool HasWideTranslate() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}

#endif

}  // namespace

void GfxTranslate(const uint16_t* colours, const uint8_t* source, size_t sourcePitch, uint16_t* target,
                  ptrdiff_t targetPitch, uint32_t w, uint32_t h) {
    if (w == 0 || h == 0) return;
#if GFX_WIDE_TRANSLATE
    static const bool wide = HasWideTranslate();
    if (wide && (size_t)w * h >= 64) {
        TranslateWide(colours, source, sourcePitch, target, targetPitch, w, h);
        return;
    }
#endif
    for (uint32_t j = 0; j < h; ++j) TranslateNarrow(colours, source + j * sourcePitch, target + j * targetPitch, w);
}
