// Files that could stall or swell the program: FIFOs, devices and endless files where the registry
// file or a data file should be, a picture that asks for gigabytes. The real program, run under a
// time limit and a memory limit, must refuse each cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <zlib.h>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const int kTimedOut = 124;  // timeout(1)'s exit code

// Runs the game headless for half a second of clock time, with at most 60 s of wall time and
// about 1 GB of memory; the environment is cleared of any game folder but for the given settings.
test::RunResult RunBounded(const std::vector<std::string>& environment,
                           const std::vector<std::string>& options) {
#if defined(__SANITIZE_ADDRESS__)
    const char* asan = getenv("ASAN_OPTIONS");
    std::string line = "exec timeout 60 env -u GLISSARA_GAMEPATH ASAN_OPTIONS='" +
                       std::string(asan ? asan : "") + ":hard_rss_limit_mb=1024' ";
#else
    std::string line = "ulimit -v 1048576; exec timeout 60 env -u GLISSARA_GAMEPATH ";
#endif
    for (const auto& e : environment) line += "'" + e + "' ";
    line += "'" + std::string(GLISSARA_BINARY_DIR) + "/Glissara' --headless --virtual-clock --exit-after 500";
    for (const auto& o : options) line += " '" + o + "'";
    return test::RunProgram("/bin/sh", {"-c", line});
}

// A home folder whose registry file is replaced by what make puts at the given path.
struct Home {
    test::ScratchDir dir;
    std::string Config() const { return "XDG_CONFIG_HOME=" + (dir.path / "config").string(); }
    fs::path Registry() const {
        fs::create_directories(dir.path / "config/glissara");
        return dir.path / "config/glissara/registry.ini";
    }
};

}  // namespace

TEST(SpecialFiles, ARegistryFileThatNeverEndsIsNotReadWhenTheGameFolderIsGiven) {
    const std::string opened = "OpenError: This is a problem in process of installation please reinstall\n";
    // A game folder of its own: two copies of the game on one data folder refuse each other.
    test::ScratchDir game;
    fs::copy(GLISSARA_GAMEDIR, game.path, fs::copy_options::recursive);
    const std::string folder = game.path.string();
    // What stands in place of the registry file: a FIFO nobody writes, or endless zeros.
    for (const char* kind : {"fifo", "zeros"}) {
        Home home;
        if (std::string(kind) == "fifo")
            ASSERT_EQ(mkfifo(home.Registry().c_str(), 0644), 0);
        else
            fs::create_symlink("/dev/zero", home.Registry());
        auto given = RunBounded({home.Config()}, {"--gamepath", folder});
        EXPECT_EQ(given.exitCode, 0) << kind << ": " << given.err;
        EXPECT_EQ(given.err, "") << kind;
        auto fromEnvironment =
            RunBounded({home.Config(), "GLISSARA_GAMEPATH=" + folder}, {});
        EXPECT_EQ(fromEnvironment.exitCode, 0) << kind << ": " << fromEnvironment.err;
        EXPECT_EQ(fromEnvironment.err, "") << kind;
        // Needed, it is a registry file that cannot be opened.
        auto needed = RunBounded({home.Config()}, {});
        EXPECT_EQ(needed.exitCode, 0) << kind << ": " << needed.err;
        EXPECT_EQ(needed.err, opened) << kind;
    }
}

TEST(SpecialFiles, AFifoInPlaceOfADataFileCannotBeOpened) {
    test::ScratchDir game;
    fs::copy(GLISSARA_GAMEDIR, game.path, fs::copy_options::recursive);
    const fs::path settings = game.path / "data/cl_gm.cgd";
    fs::remove(settings);
    ASSERT_EQ(mkfifo(settings.c_str(), 0644), 0);
    auto r = RunBounded({}, {"--gamepath", game.path.string()});
    EXPECT_NE(r.exitCode, kTimedOut) << "the program stalled on the FIFO";
    EXPECT_EQ(r.err,
              "Open file : Fail: " + game.path.string() + "\\data\\cl_gm.cgd\n");  // the game's own path
}

TEST(SpecialFiles, APictureAskingForGigabytesIsRefusedForLackOfMemory) {
    test::ScratchDir game;
    fs::copy(GLISSARA_GAMEDIR, game.path, fs::copy_options::recursive);
    // 230 bytes: a heap need of 0xFFFFFFFF and 60000 x 60000 pixels inflated from 198 bytes.
    std::vector<unsigned char> pixels(187, 7), packed(256);
    uLongf packedSize = packed.size();
    ASSERT_EQ(compress2(packed.data(), &packedSize, pixels.data(), pixels.size(), 0), Z_OK);
    ASSERT_EQ(packedSize, 198u);
    std::vector<unsigned char> file;
    for (uint32_t field : {0xFFFFFFFFu, (uint32_t)packedSize, 0u, 60000u, 60000u, 0u, 60000u, 0u})
        for (int i = 0; i < 4; i++) file.push_back((unsigned char)(field >> (8 * i)));
    file.insert(file.end(), packed.begin(), packed.begin() + (long)packedSize);
    ASSERT_EQ(file.size(), 230u);
    game.Write("picture/qv_int1_ld.mif", file);
    auto r = RunBounded({}, {"--gamepath", game.path.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "Memory allocation error: It's not run, because of a lack of memory.\n");
}
