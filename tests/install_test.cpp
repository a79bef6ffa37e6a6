// The installed game: it finds its game folder beside the program, never writes the shipped
// folder, and keeps the files it writes in the user's data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>

#include "test_support.h"

namespace fs = std::filesystem;

static std::vector<unsigned char> ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(Install, WritesGoToTheUserDataFolderAndTheShippedFolderStaysUntouched) {
    test::ScratchDir prefix, home;
    auto install = test::RunProgram("cmake", {"--install", GLISSARA_BINARY_DIR, "--prefix", prefix.path.string()});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    fs::path shipped = prefix.path / "share/glissara";
    ASSERT_TRUE(fs::exists(prefix.path / "bin/Glissara"));
    ASSERT_TRUE(fs::exists(shipped / "picture/cl_rk.mif"));
    ASSERT_TRUE(fs::exists(prefix.path / "share/applications/io.github.glissara.Glissara.desktop"));
    auto shippedSettings = ReadFile(shipped / "data/cl_gm.cgd");
    ASSERT_EQ(shippedSettings.size(), 2u);
    fs::permissions(shipped / "data", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    // Toggle the effects switch on the title menu, then leave.
    home.Write("in.txt", std::string("9000 down 100 130\n9100 up 100 130\n9600 quit\n"));
    fs::path data = home.path / "xdg-data";
    auto run = test::RunProgram(
        "/usr/bin/env", {"-u", "GLISSARA_GAMEPATH", "XDG_DATA_HOME=" + data.string(),
                         "XDG_CONFIG_HOME=" + (home.path / "config").string(), (prefix.path / "bin/Glissara").string(),
                         "--headless", "--virtual-clock", "--input", (home.path / "in.txt").string()});
    fs::permissions(shipped / "data", fs::perms::owner_write, fs::perm_options::add);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    auto mine = ReadFile(data / "glissara/data/cl_gm.cgd");
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0], shippedSettings[0] ? 0 : 1);  // the effects byte flipped
    EXPECT_EQ(mine[1], shippedSettings[1]);
    EXPECT_EQ(ReadFile(shipped / "data/cl_gm.cgd"), shippedSettings);
    size_t written = 0;
    for (auto& e : fs::directory_iterator(data / "glissara/data")) written += e.is_regular_file();
    EXPECT_EQ(written, 1u);

    // A match against the computer ended with the match-end key, a name typed and OK: the new
    // high-score table is the user's, the shipped one stays as it was.
    auto shippedScores = ReadFile(shipped / "data/cl_score.csd");
    fs::permissions(shipped / "data", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    auto match = test::RunProgram(
        "/usr/bin/env", {"-u", "GLISSARA_GAMEPATH", "XDG_DATA_HOME=" + data.string(),
                         "XDG_CONFIG_HOME=" + (home.path / "config").string(), (prefix.path / "bin/Glissara").string(),
                         "--headless", "--virtual-clock", "--input",
                         std::string(GLISSARA_SOURCE_DIR) + "/tests/regress/versus_match_end.txt", "--exit-after", "30000"});
    fs::permissions(shipped / "data", fs::perms::owner_write, fs::perm_options::add);
    ASSERT_EQ(match.exitCode, 0) << match.err;
    auto scores = ReadFile(data / "glissara/data/cl_score.csd");
    ASSERT_EQ(scores.size(), 440u);
    EXPECT_NE(scores, shippedScores);
    EXPECT_EQ(ReadFile(shipped / "data/cl_score.csd"), shippedScores);
    const std::vector<unsigned char> name = {'C', 0, 'P', 0, 'U', 0};
    EXPECT_NE(std::search(scores.begin(), scores.end(), name.begin(), name.end()), scores.end());
}
