// The shipped data files (switches, high-score table, lessons) keep their rules, and the
// generator writes the same bytes on every run.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "assets_support.h"
#include "files/score_check.h"
#include "score_check_support.h"

namespace {

std::vector<uint8_t> Data(const std::string& name) {
    return assettest::ReadFile(std::string(GLISSARA_GAMEDIR) + "/data/" + name);
}

int32_t I32(const std::vector<uint8_t>& b, size_t at) {
    return (int32_t)((uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24);
}

float F32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t bits = (uint32_t)I32(b, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST(ShippedData, SettingsHaveBothSwitchesOn) { EXPECT_EQ(Data("cl_gm.cgd"), (std::vector<uint8_t>{1, 1})); }

TEST(ShippedData, HighScoreTablePassesItsCheckWordsBestFirst) {
    std::vector<uint8_t> t = Data("cl_score.csd");
    ASSERT_EQ(t.size(), 440u);
    // The check word of the default best record, as the program repairs place 0.
    EXPECT_EQ(ScoreCheckWord(10, 20, 0, 110000), 111435);
    EXPECT_EQ(ScoreCheckWord(0, 0, 0, 0), 0);
    int32_t previous = INT32_MAX;
    for (int i = 0; i < 10; ++i) {
        size_t r = 44 * (size_t)i;
        uint8_t ends = t[r + 32], winner = t[r + 33], loser = t[r + 34];
        int32_t score = I32(t, r + 36);
        EXPECT_EQ(I32(t, r + 40), test::ExpectedCheck(ends, winner, loser, score)) << "place " << i;
        EXPECT_EQ(t[r + 35], 0) << "place " << i;
        EXPECT_LE(score, previous) << "place " << i;
        previous = score;
        EXPECT_EQ(score % 1000, 0);
        EXPECT_GE(winner, loser);
        EXPECT_GE(ends, 3);
        EXPECT_LE(ends, 10);
        // A name of at most 15 characters, then zeros to the end of its 32 bytes.
        size_t length = 0;
        while (length < 16 && (t[r + 2 * length] | t[r + 2 * length + 1])) ++length;
        EXPECT_GT(length, 0u);
        EXPECT_LE(length, 15u);
        for (size_t k = 2 * length; k < 32; ++k) EXPECT_EQ(t[r + k], 0) << "place " << i << " byte " << k;
    }
}

// The demonstration's gauge: from 23.0 falling by 0.1 in single precision, reversing below 5.1
// and above 23.9, released on the third time it passes within 0.01 of the target.
bool GaugeReleases(float power) {
    float target = power + 5.0f, shot = 23.0f, step = -0.1f;
    int hits = 0;
    for (int i = 0; i < 200000; ++i) {
        if (std::fabs((double)(target - shot)) < 0.01 && ++hits > 2) return true;
        shot += step;
        if (shot < 5.1f) step = -step;
        else if (shot > 23.9f) step = -step;
    }
    return false;
}

TEST(ShippedData, LessonsAreShotsTheDemonstrationCanCarryOut) {
    std::vector<uint8_t> l = Data("cl_trai.ctd");
    ASSERT_EQ(l.size(), 360u);
    for (int i = 0; i < 10; ++i) {
        size_t r = 36 * (size_t)i;
        SCOPED_TRACE("lesson " + std::to_string(i));
        EXPECT_TRUE(l[r + 2] == 0 || l[r + 2] == 1);  // used as the team index
        EXPECT_EQ(l[r + 3], 0);
        float x1 = F32(l, r + 4), y1 = F32(l, r + 8), x2 = F32(l, r + 12), y2 = F32(l, r + 16);
        float aimX = F32(l, r + 20), aimY = F32(l, r + 24), spin = F32(l, r + 28), power = F32(l, r + 32);
        auto onSheet = [](float x, float y) { return x >= 24 && x <= 216.9f && y >= 1473 && y <= 1832.9f; };
        EXPECT_TRUE(onSheet(x1, y1)) << x1 << ", " << y1;
        if (x2 != 0.0f) {
            EXPECT_TRUE(onSheet(x2, y2)) << x2 << ", " << y2;
            EXPECT_TRUE(std::fabs(x1 - x2) >= 16 || std::fabs(y1 - y2) >= 16);
        }
        // The hand drags from row 1742 toward the aim row and must stop on screen.
        EXPECT_NE(aimY, 1742.0f);
        EXPECT_GE(aimY, 1480.0f);
        EXPECT_LE(aimY, 1730.0f);
        EXPECT_GE(aimX, 0.0f);
        EXPECT_LE(aimX, 239.0f);
        // Spin: a half step below 1 in size, so the indicator lands on a frame 5..23.
        EXPECT_LT(std::fabs(spin), 1.0f);
        float tenth = std::fabs(spin) * 10.0f;
        EXPECT_TRUE(spin == 0.0f || std::fabs(tenth - std::floor(tenth) - 0.5f) < 0.01f) << spin;
        // Power: on the gauge's 0.1 grid between 0.1 and 18.9, which the gauge really hits.
        EXPECT_GE(power, 0.099f);
        EXPECT_LE(power, 18.901f);
        EXPECT_NEAR(power * 10.0f, std::round(power * 10.0f), 1e-3);
        EXPECT_TRUE(GaugeReleases(power)) << power;
    }
    EXPECT_FALSE(GaugeReleases(19.5f));  // beyond the gauge's top: never hit
}

std::map<std::string, std::vector<uint8_t>> Tree(const std::filesystem::path& root) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[std::filesystem::relative(e.path(), root).string()] = assettest::ReadFile(e.path().string());
    return files;
}

TEST(AssetGenerator, WritesTheSameBytesOnEveryRun) {
    const std::string program = std::string(GLISSARA_BINARY_DIR) + "/tools/assetgen/assetgen";
    test::ScratchDir a, b;
    auto start = std::chrono::steady_clock::now();
    test::RunResult ra = test::RunProgram(program, {"--out", a.path.string()});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(ra.exitCode, 0) << ra.err;
    test::RunResult rb = test::RunProgram(program, {"--out", b.path.string()});
    ASSERT_EQ(rb.exitCode, 0) << rb.err;
    auto ta = Tree(a.path), tb = Tree(b.path);
    EXPECT_EQ(ta.size(), 54u);
    EXPECT_TRUE(ta == tb);
    RecordProperty("generator_seconds", std::to_string(seconds));
    // A folder left with stray files is cleaned to exactly the game's files.
    b.Write("data/save.csd", std::vector<unsigned char>(440, 0));
    rb = test::RunProgram(program, {"--out", b.path.string()});
    ASSERT_EQ(rb.exitCode, 0) << rb.err;
    EXPECT_FALSE(std::filesystem::exists(b.path / "data" / "save.csd"));
}

}  // namespace
