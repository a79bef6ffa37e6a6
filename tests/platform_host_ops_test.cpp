// The host record's optional operations: the clock's waits, durable file replacement and the
// installed game folder, as a host that provides them sees them.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "internal.h"
#include "platform.h"
#include "test_support.h"

namespace {

std::vector<int64_t> g_waits;
std::vector<std::string> g_replaced;
bool g_storeWorks = true;

void RecordWait(int64_t ns) { g_waits.push_back(ns); }
bool RecordReplaced(const std::string& path) {
    g_replaced.push_back(path);
    return g_storeWorks;
}
std::string FixedFolder() { return "/packaged/glissara"; }

int64_t NowNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Runs the real-time clock on a host that records its waits and returns at once: the number of
// advances before the first wait shows how far the clock may lead the wall clock.
int AdvancesBeforeFirstWait(int leadMs, int64_t* dueNs, int64_t* startNs) {
    static PlatformHost host;
    host = PlatformHost{};
    host.name = "test";
    host.waitUntil = RecordWait;
    host.clockLeadMs = leadMs;
    plat::g_host = &host;
    plat::g_options.virtualClock = false;
    g_waits.clear();
    // Pacing counts the wall clock from clock 0.
    plat::g_clockMs = 0;
    *startNs = NowNs();
    plat::ClockStartPacing();
    int advances = 0;
    while (g_waits.empty() && advances < 1000) {
        plat::ClockAdvance();
        advances++;
    }
    *dueNs = g_waits.empty() ? 0 : g_waits.front() - plat::g_clockMs * 1000000LL;
    return advances;
}

}  // namespace

// Puts the headless host back when a test's own host goes out of scope.
struct HostGuard {
    const PlatformHost* saved = plat::g_host;
    ~HostGuard() { plat::g_host = saved; }
};

TEST(HostOperations, TheClockWaitsThroughTheHostAfterItsLead) {
    HostGuard guard;
    // (lead asked for, advances expected before the first wait): 0 is the core's own 8 ms.
    const struct {
        int leadMs;
        int advances;
    } cases[] = {{0, 9}, {60, 61}, {20, 21}};
    for (const auto& c : cases) {
        int64_t baseNs = 0, startNs = 0;
        int advances = AdvancesBeforeFirstWait(c.leadMs, &baseNs, &startNs);
        // A slow machine may let the wall clock move on by a millisecond or two meanwhile.
        EXPECT_GE(advances, c.advances) << "lead " << c.leadMs;
        EXPECT_LE(advances, c.advances + 3) << "lead " << c.leadMs;
        ASSERT_EQ(g_waits.size(), 1u);
        // The host is asked to wait for the clock's due time on the monotonic clock: its
        // millisecond counted from when pacing started.
        EXPECT_GE(baseNs, startNs);
        EXPECT_LE(baseNs, NowNs());
    }
}

TEST(HostOperations, AReplacedFileIsHandedToTheHostAndItsRefusalFailsTheClose) {
    HostGuard guard;
    PlatformHost host{};
    host.name = "test";
    host.fileReplaced = RecordReplaced;
    plat::g_host = &host;
    test::ScratchDir dir;
    const std::string target = dir.path.string() + "/scores.csd";
    const std::u16string path = test::Wide(dir.path.string() + "\\scores.csd");
    auto write = [&](const char* text) {
        HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(f, INVALID_HANDLE_VALUE);
        DWORD n = 0;
        EXPECT_TRUE(WriteFile(f, text, 3, &n, nullptr));
        return CloseHandle(f);
    };
    g_storeWorks = true;
    EXPECT_TRUE(write("old"));
    ASSERT_EQ(g_replaced.size(), 1u);
    EXPECT_EQ(g_replaced[0], target);
    g_storeWorks = false;
    EXPECT_FALSE(write("new"));
    EXPECT_EQ(g_replaced.size(), 2u);
    // A write that failed never reaches the host: the old file stays, nothing is to be stored.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFile(f, nullptr, 3, nullptr, nullptr));
    EXPECT_FALSE(CloseHandle(f));
    EXPECT_EQ(g_replaced.size(), 2u);
    EXPECT_EQ(dir.Read("scores.csd"), (std::vector<unsigned char>{'n', 'e', 'w'}));
}

TEST(HostOperations, TheHostsGameFolderIsTheInstalledOne) {
    HostGuard guard;
    EXPECT_EQ(PlatformInstalledGameFolder(), "");
    PlatformHost host{};
    host.name = "test";
    host.installedGameFolder = FixedFolder;
    plat::g_host = &host;
    EXPECT_EQ(PlatformInstalledGameFolder(), "/packaged/glissara");
}

std::string g_shipped;
std::string ShippedFolder() { return g_shipped; }

// The installed game reads the files it writes from the user's folder when they are there, and
// the lessons, which it never writes, from the shipped folder only.
TEST(HostOperations, OnlyTheFilesTheGameWritesComeFromTheUsersFolder) {
    HostGuard guard;
    test::ScratchDir shipped, user;
    g_shipped = shipped.path.string();
    PlatformHost host{};
    host.name = "test";
    host.installedGameFolder = ShippedFolder;
    plat::g_host = &host;
    setenv("XDG_DATA_HOME", user.path.c_str(), 1);
    const struct {
        const char* name;
        const char* read;  // whose copy is read when both folders have one
    } cases[] = {
        {"cl_gm.cgd", "user"}, {"cl_score.csd", "user"}, {"save.csd", "user"}, {"cl_lv.cgd", "user"},
        {"cl_trai.ctd", "shipped"}};
    for (const auto& c : cases) {
        shipped.Write(std::string("data/") + c.name, std::string("shipped"));
        user.Write(std::string("glissara/data/") + c.name, std::string("user"));
        const std::u16string path = test::Wide(g_shipped + "\\data\\" + c.name);
        HANDLE f =
            CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE) << c.name;
        char text[16] = {};
        DWORD got = 0;
        EXPECT_TRUE(ReadFile(f, text, sizeof text - 1, &got, nullptr));
        CloseHandle(f);
        EXPECT_EQ(std::string(text, got), c.read) << c.name;
    }
}

TEST(HostOperations, TheGameFolderBesideTheProgramFollowsThePrefixOrTheGamesLayout) {
    test::ScratchDir dir;
    std::string root = dir.path.string();
    EXPECT_EQ(PlatformGameFolderBeside(root + "/usr/games"), "");
    dir.Write("usr/share/games/glissara/picture/cl_rk.mif", std::string("x"));
    dir.Write("opt/share/glissara/picture/cl_rk.mif", std::string("x"));
    EXPECT_EQ(PlatformGameFolderBeside(root + "/usr/games"), root + "/usr/share/games/glissara");
    EXPECT_EQ(PlatformGameFolderBeside(root + "/usr/bin"), "");
    EXPECT_EQ(PlatformGameFolderBeside(root + "/opt/bin"), root + "/opt/share/glissara");
    EXPECT_EQ(PlatformGameFolderBeside(root + "/opt/games"), "");
}
