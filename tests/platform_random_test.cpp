// The runtime's generator: the desktop C library's rand() and srand() numbers, on states of the caller's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform.h"

namespace {

std::vector<int> Draws(UINT seed, int count) {
    RandomState random;
    RandomSeed(&random, seed);
    std::vector<int> out;
    for (int i = 0; i < count; i++) out.push_back(RandomNext(&random));
    return out;
}

}  // namespace

// Values written down from the desktop C library (glibc 2.36): the first four draws after
// srand(seed) and the 401st, past the first reuse of every word of the state.
TEST(RuntimeRandom, GivesTheDesktopLibrarysValues) {
    struct Case {
        UINT seed;
        int first[4];
        int draw401;
    };
    const Case cases[] = {
        {0u, {1804289383, 846930886, 1681692777, 1714636915}, 255789528},  // seed 0 seeds as 1
        {1u, {1804289383, 846930886, 1681692777, 1714636915}, 255789528},
        {50000u, {2071552491, 568002587, 800151943, 820522180}, 947889332},
        {2147483647u, {1065668062, 2142264300, 1066566375, 1064012770}, 438288268},
        {2147483648u, {1336741213, 1210407648, 1447044896, 337392383}, 1889013214},  // a negative word
        {4294967295u, {254925627, 1205188300, 366127624, 1401405153}, 179817834},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const std::vector<int> got = Draws(c.seed, 401);
        for (int i = 0; i < 4; i++) EXPECT_EQ(got[i], c.first[i]) << "draw " << i + 1;
        EXPECT_EQ(got[400], c.draw401);
    }
    // What the browser's C library gave instead was 0 0 7 8 4 6.
    RandomState random;
    RandomSeed(&random, 50000);
    std::vector<int> digits;
    for (int i = 0; i < 6; i++) digits.push_back(RandomNext(&random) % 10);
    EXPECT_EQ(digits, (std::vector<int>{1, 7, 3, 0, 2, 5}));
}

// On a desktop host, against the C library itself: seeds at the edges of the seeding's arithmetic
// (127773 and 2^31 - 1 are Schrage's quotient and modulus, 2^31 and up negative words) and every
// match clock of the first minute, a thousand draws each.
TEST(RuntimeRandom, DrawsAsTheHostLibraryDoes) {
#ifndef __GLIBC__
    GTEST_SKIP() << "the host's C library is not the desktop one";
#else
    std::vector<UINT> seeds = {0u,          1u,          2u,          3u,          16807u,
                               127772u,     127773u,     127774u,     2147483646u, 2147483647u,
                               2147483648u, 2147483649u, 3000000000u, 4294967294u, 4294967295u};
    for (UINT clock = 4; clock < 60000; clock += 7) seeds.push_back(clock);
    for (UINT seed : seeds) {
        const std::vector<int> got = Draws(seed, 1000);
        std::srand(seed);
        for (int i = 0; i < 1000; i++) {
            const int want = std::rand();
            if (got[i] != want) {
                ADD_FAILURE() << "seed " << seed << ", draw " << i + 1 << ": " << got[i] << " instead of "
                              << want;
                break;
            }
        }
    }
#endif
}

// Each state is a stream of its own: interleaved draws, copies and reseeding do not disturb one
// another, and a state never seeded draws as seed 1 (as a fresh process's rand() does).
TEST(RuntimeRandom, StatesAreTheCallersOwn) {
    const std::vector<int> a = Draws(7, 50), b = Draws(8, 50);
    RandomState first, second;
    RandomSeed(&first, 7);
    RandomSeed(&second, 8);
    std::vector<int> gotA, gotB;
    for (int i = 0; i < 50; i++) {
        gotA.push_back(RandomNext(&first));
        gotB.push_back(RandomNext(&second));
        gotB.push_back(RandomNext(&second));
    }
    EXPECT_EQ(gotA, a);
    EXPECT_EQ(std::vector<int>(gotB.begin(), gotB.begin() + 50), b);

    RandomState copy = first;
    for (int i = 0; i < 40; i++) ASSERT_EQ(RandomNext(&copy), RandomNext(&first)) << i;

    RandomSeed(&first, 7);
    EXPECT_EQ(RandomNext(&first), a[0]);

    RandomState fresh{};
    const std::vector<int> one = Draws(1, 3);
    for (int i = 0; i < 3; i++) EXPECT_EQ(RandomNext(&fresh), one[i]);
}
