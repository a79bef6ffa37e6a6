// The asset heap's budget and maximum, the load buffer, and the install path from the registry.
#include <gtest/gtest.h>

#include "frame.h"
#include "test_support.h"

// Checks the asset heap, the load buffer and the install path through the library's public calls.
// PlusHeapMemory adds sizes to a budget, CreateHeapMemory turns the total into a heap, and
// AllocHeapMemory draws on it until the budget is used up. The budget outlasts a create, so later
// additions count on top of it. For the install path, OpenRegFile looks up the game folder and
// keeps it, and GetDirPath copies it out. Refusals are reported on stderr, so tests that check the
// text start capturing before the call.
TEST(AssetHeap, RefusesAllocationsPastTheBudgetAndFreeingMakesRoom) {
    test::StartHeadless("");
    PlusHeapMemory(1000);
    PlusHeapMemory(24);
    ASSERT_EQ(CreateHeapMemory(0), 1);
    void* a = AllocHeapMemory(1000);
    ASSERT_NE(a, nullptr);
    // The two additions make 1024 bytes. With 1000 taken, 24 are left: 25 is refused, 24 fills the
    // heap exactly, and then not even one byte fits.
    EXPECT_EQ(AllocHeapMemory(25), nullptr);
    void* b = AllocHeapMemory(24);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(AllocHeapMemory(1), nullptr);
    // b still holds its 24 bytes, so the next 1000 fit only if this free really returned the
    // space.
    EXPECT_NE(FreeHeapMemory(a), 0);
    EXPECT_NE(AllocHeapMemory(1000), nullptr);
}

TEST(AssetHeap, BudgetOfZeroHasNoFixedMaximum) {
    test::StartHeadless("");
    // Nothing was added to the budget, and a total of zero means a heap that can grow, not one
    // without room.
    ASSERT_EQ(CreateHeapMemory(0), 1);
    EXPECT_NE(AllocHeapMemory(4u << 20), nullptr);
}

TEST(AssetHeap, InitialSizeBelowTheBudgetStillGrowsToTheBudget) {
    test::StartHeadless("");
    PlusHeapMemory(80000);
    // 5000 is only the starting size. The budget of 80000 is the limit, reached by 60000 + 20000,
    // so one more byte fails.
    ASSERT_EQ(CreateHeapMemory(5000), 1);
    EXPECT_NE(AllocHeapMemory(60000), nullptr);
    EXPECT_NE(AllocHeapMemory(20000), nullptr);
    EXPECT_EQ(AllocHeapMemory(1), nullptr);
}

TEST(AssetHeap, SecondCreateDiscardsTheFirstHeapAndItsBlocks) {
    test::StartHeadless("");
    PlusHeapMemory(100);
    ASSERT_EQ(CreateHeapMemory(0), 1);
    // This block uses the whole budget, so the later request for 100 can succeed only in a heap
    // that has dropped it.
    void* old = AllocHeapMemory(100);
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(CreateHeapMemory(0), 1);
    // The new heap is empty again, and blocks of the old one are no longer its own.
    EXPECT_EQ(FreeHeapMemory(old), 0);
    EXPECT_NE(AllocHeapMemory(100), nullptr);
}

TEST(AssetHeap, ReleaseWithoutHeapOrBufferIsHarmless) {
    test::StartHeadless("");
    // Releasing with no heap still reports success, so callers need not track whether one was
    // created.
    EXPECT_EQ(ReleaseHeapMemory(), 1);
    ReleaseLoadMemory();
    EXPECT_EQ(AllocHeapMemory(1), nullptr);
    EXPECT_EQ(RavLoadBuffer(), nullptr);
    ASSERT_EQ(CreateLoadMemory(204800), 1);
    EXPECT_NE(RavLoadBuffer(), nullptr);
    EXPECT_EQ(RavLoadBufferSize(), 204800u);
    ReleaseLoadMemory();
    // The release clears the stored pointer too, so the getter does not hand out a freed buffer.
    EXPECT_EQ(RavLoadBuffer(), nullptr);
}

TEST(InstallPath, ReadsGamePathAndDropsTrailingSeparator) {
    test::StartHeadless("/opt/glissara/");
    testing::internal::CaptureStderr();
    const int opened = OpenRegFile(nullptr, u"\\SOFTWARE\\Apps\\GLISSARA");
    const std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_EQ(opened, 1) << messages;
    EXPECT_EQ(messages, "");
    WCHAR path[260];
    EXPECT_EQ(GetDirPath(path), path);  // usable inside an expression
    EXPECT_EQ(std::u16string(path), u"/opt/glissara");
    WCHAR full[260];
    // The folder argument brings its own separators on both sides, which is why the kept path must
    // end without one. PlatformHostPath then turns the backslashes into slashes.
    ASSERT_TRUE(RavBuildPath(full, u"\\picture\\", u"cl_rk.mif"));
    EXPECT_EQ(PlatformHostPath(full), "/opt/glissara/picture/cl_rk.mif");
}

TEST(InstallPath, GamePathLengthLimit) {
    struct Case {
        size_t length;
        int result;
        const char* message;
    };
    // 129 characters is the longest path accepted. A longer one is found but refused, hence
    // QueryError and not the OpenError given when there is no answer.
    const Case cases[] = {
        {129, 1, ""},
        {130, 0, "QueryError: This is a problem in process of installation please reinstall\n"},
        {200, 0, "QueryError: This is a problem in process of installation please reinstall\n"},
    };
    for (const Case& c : cases) {
        // The leading slash counts towards the length, so one letter fewer is added.
        std::string value = "/" + std::string(c.length - 1, 'g');
        test::StartHeadless(value);
        testing::internal::CaptureStderr();
        EXPECT_EQ(OpenRegFile(nullptr, u"\\SOFTWARE\\Apps\\GLISSARA"), c.result) << c.length;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.length;
        WCHAR path[260];
        // A refused value is not kept cut short: the path is empty.
        EXPECT_EQ(std::u16string(GetDirPath(path)).size(), c.result ? c.length : 0u);
    }
}

TEST(InstallPath, MissingAnswerGivesOpenErrorAndEmptyPath) {
    test::StartHeadless("");
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenRegFile(nullptr, u"\\SOFTWARE\\Apps\\GLISSARA"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "OpenError: This is a problem in process of installation please reinstall\n");
    // The buffer starts with text so that the check proves GetDirPath writes an empty string
    // instead of leaving the buffer alone.
    WCHAR path[260] = u"stale";
    EXPECT_EQ(GetDirPath(path)[0], 0);
}

TEST(InstallPath, UserRegistryFileAnswers) {
    test::ScratchDir config;
    config.Write("glissara/registry.ini",
                 "# the game's folder\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Apps\\GLISSARA]\nGAMEPATH=/srv/games/glissara\n");
    test::StartHeadless("");
    setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
    ASSERT_EQ(OpenRegFile(nullptr, u"\\SOFTWARE\\Apps\\GLISSARA"), 1);
    WCHAR path[260];
    EXPECT_EQ(std::u16string(GetDirPath(path)), u"/srv/games/glissara");
    // The environment comes before the file.
    setenv("GLISSARA_GAMEPATH", "/from/env", 1);
    // Opening again repeats the lookup and replaces the path kept from the first call.
    ASSERT_EQ(OpenRegFile(nullptr, u"\\SOFTWARE\\Apps\\GLISSARA"), 1);
    EXPECT_EQ(std::u16string(GetDirPath(path)), u"/from/env");
    // Environment variables last as long as the process, so this one must not reach later tests.
    unsetenv("GLISSARA_GAMEPATH");
}

// What the registry file holds -> the install path it gives, or none (the "OpenError" message).
TEST(InstallPath, RegistryFileShapes) {
    const std::string section = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Apps\\GLISSARA]\n";
    // Builds a file of exactly the given size with the setting at its very end. For 65536 bytes
    // the tail takes 62 and '#' with its newline 2, leaving 65472 filler characters.
    auto padded = [&](size_t total) {
        std::string tail = section + "GAMEPATH=/srv/big\n";
        std::string text = "#" + std::string(total - tail.size() - 2, 'x') + "\n" + tail;
        EXPECT_EQ(text.size(), total);
        return text;
    };
    // A later GAMEPATH line replaces an earlier one even when it is empty, so /srv/a is not used
    // as a fallback.
    const struct {
        const char* what;
        std::string text;
        const char16_t* path;  // null: no answer
    } cases[] = {
        {"a byte-order mark", "\xEF\xBB\xBF" + section + "GAMEPATH=/srv/bom\n", u"/srv/bom"},
        {"an empty value", section + "GAMEPATH=\n", nullptr},
        {"an empty quoted value", section + "GAMEPATH=\"\"\n", nullptr},
        {"an empty value after a good one", section + "GAMEPATH=/srv/a\nGAMEPATH=\n", nullptr},
        {"64 KiB", padded(64 * 1024), u"/srv/big"},
        {"one byte more than 64 KiB", padded(64 * 1024 + 1), nullptr},
    };
    for (const auto& c : cases) {
        test::ScratchDir config;
        config.Write("glissara/registry.ini", c.text);
        test::StartHeadless("");
        setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(OpenRegFile(nullptr, u"\\SOFTWARE\\Apps\\GLISSARA"), c.path ? 1 : 0) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  c.path ? "" : "OpenError: This is a problem in process of installation please reinstall\n")
            << c.what;
        WCHAR path[260];
        EXPECT_EQ(std::u16string(GetDirPath(path)), c.path ? c.path : u"") << c.what;
    }
}

TEST(InstallPath, ARegistryFileThatIsAFolderCannotBeOpened) {
    test::ScratchDir config;
    // The name exists but is a folder, which must end like a missing answer.
    std::filesystem::create_directories(config.path / "glissara/registry.ini");
    test::StartHeadless("");
    setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenRegFile(nullptr, u"\\SOFTWARE\\Apps\\GLISSARA"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "OpenError: This is a problem in process of installation please reinstall\n");
}

TEST(InstallPath, ARelativeConfigFolderIsIgnored) {
    const std::string section = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Apps\\GLISSARA]\n";
    // Each folder holds a different path, so the result shows which one was read.
    test::ScratchDir here, home;
    here.Write("relative/glissara/registry.ini", section + "GAMEPATH=/srv/relative\n");
    home.Write(".config/glissara/registry.ini", section + "GAMEPATH=/srv/home\n");
    test::StartHeadless("");
    const std::filesystem::path cwd = std::filesystem::current_path();
    const char* oldHome = getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    // From here the relative folder really resolves to a registry file, so it is passed over for
    // being relative and not for being absent.
    std::filesystem::current_path(here.path);
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", home.path.c_str(), 1);
    // The result is asserted only after the working folder and HOME are put back, because a
    // failing ASSERT leaves the test at once.
    const int opened = OpenRegFile(nullptr, u"\\SOFTWARE\\Apps\\GLISSARA");
    std::filesystem::current_path(cwd);
    setenv("HOME", savedHome.c_str(), 1);
    ASSERT_EQ(opened, 1);
    WCHAR path[260];
    EXPECT_EQ(std::u16string(GetDirPath(path)), u"/srv/home");
}

TEST(AssetHeap, BudgetSaturatesInsteadOfWrappingAndIsRefusedPastTheCeiling) {
    test::StartHeadless("");
    PlusHeapMemory(0xFFFFFFFFu);
    PlusHeapMemory(10);  // saturates rather than wraps to a tiny budget that would be created
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateHeapMemory(0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Memory allocation error: It's not run, because of a lack of memory.\n");
    // A refused create leaves no heap behind.
    EXPECT_EQ(AllocHeapMemory(1), nullptr);
}

// Heaps and separate blocks stop at 64 MiB, far above the game's 13 MB, whatever a file asks.
TEST(AssetHeap, NoHeapOrBlockPassesTheCeiling) {
    const uint32_t ceiling = 64u << 20;
    const std::string refused = "Memory allocation error: It's not run, because of a lack of memory.\n";
    test::StartHeadless("");
    // A heap with no fixed maximum still ends at the ceiling.
    ASSERT_EQ(CreateHeapMemory(0), 1);
    void* all = AllocHeapMemory(ceiling);
    EXPECT_NE(all, nullptr);
    EXPECT_EQ(AllocHeapMemory(1), nullptr);
    EXPECT_NE(FreeHeapMemory(all), 0);
    EXPECT_EQ(AllocHeapMemory(ceiling + 1), nullptr);
    // The budget only grows: the ceiling itself is allowed, one byte more is not, and neither is
    // an initial size past it.
    testing::internal::CaptureStderr();
    // The budget is still zero here, so the initial size alone causes the refusal.
    EXPECT_EQ(CreateHeapMemory(ceiling + 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), refused);
    PlusHeapMemory(ceiling);
    EXPECT_EQ(CreateHeapMemory(0), 1);
    // The budget survived the successful create, so this single byte takes it to the ceiling plus
    // one.
    PlusHeapMemory(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateHeapMemory(0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), refused);
    // Separate blocks have the same limit, applied to the size of the request.
    void* block = VirtualAlloc(nullptr, ceiling, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    EXPECT_NE(block, nullptr);
    VirtualFree(block, 0, MEM_RELEASE);
    EXPECT_EQ(VirtualAlloc(nullptr, ceiling + 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), nullptr);
}

TEST(AssetHeap, TheHarnessCountsTheBytesHeldInHeapBlocks) {
    test::StartHeadless("");
    // Later counts are compared with this starting value, so bytes already in use do not matter.
    const size_t before = PlatformHeapBytesInUse();
    PlusHeapMemory(5000);
    ASSERT_EQ(CreateHeapMemory(0), 1);
    void* a = AllocHeapMemory(1000);
    void* b = AllocHeapMemory(24);
    // Only the requested 1000 + 24 bytes count, not the budget of 5000.
    EXPECT_EQ(PlatformHeapBytesInUse(), before + 1024);
    FreeHeapMemory(a);
    EXPECT_EQ(PlatformHeapBytesInUse(), before + 24);
    (void)b;
    // b was never freed, so the return to the starting count comes from destroying the heap.
    ASSERT_EQ(ReleaseHeapMemory(), 1);  // destroying the heap gives back what it held
    EXPECT_EQ(PlatformHeapBytesInUse(), before);
}
