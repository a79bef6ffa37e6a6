// The runtime's random numbers: the desktop C library's default generator, on a caller's state.
#include "platform.h"

// An additive feedback generator, r[n] = r[n - 31] + r[n - 3] modulo 2^32, whose first 31 words
// come from the seed by the minimal standard generator, 16807 * r modulo 2^31 - 1. The words are
// kept in a ring: r[n] lives in words[n % 31], so r[n - 31] is the word the draw replaces and
// r[n - 3] the one 28 places on.
namespace {

constexpr int kWords = 31;
constexpr int kLag = 28;         // 31 - 3
constexpr int kDiscarded = 310;  // ten rounds of the ring, mixing the seed's words

}  // namespace

void RandomSeed(RandomState* state, UINT seed) {
    if (seed == 0) seed = 1;
    // The seed is taken as a signed 32-bit word, as the desktop library takes it: seeds of 2^31
    // and more start from a negative word, which the division below truncates toward zero.
    int32_t word = (int32_t)seed;
    state->words[0] = (uint32_t)word;
    for (int i = 1; i < kWords; i++) {
        // 16807 * word modulo 2^31 - 1 without overflow (Schrage: 2^31 - 1 = 16807 * 127773 + 2836).
        const int64_t hi = word / 127773;
        const int64_t lo = word % 127773;
        word = (int32_t)(16807 * lo - 2836 * hi);
        if (word < 0) word += 2147483647;
        state->words[i] = (uint32_t)word;
    }
    // r[31] to r[33] repeat r[0] to r[2], which already hold those places of the ring; the first
    // sum is r[34], in words[3].
    state->next = 3;
    state->seeded = TRUE;
    for (int i = 0; i < kDiscarded; i++) RandomNext(state);
}

int RandomNext(RandomState* state) {
    if (!state->seeded) RandomSeed(state, 1);
    // A record written over by hand still draws inside its ring.
    const int at = (int)((uint32_t)state->next % kWords);
    const uint32_t value = state->words[at] + state->words[(at + kLag) % kWords];
    state->words[at] = value;
    state->next = at + 1 == kWords ? 0 : at + 1;
    // The lowest bit is the least random: it is dropped.
    return (int)(value >> 1);
}
