// Files: whole reads, short reads at the end, and replacing writes that never leave a file
// truncated or half-written.
#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/wait.h>

#include "platform.h"
#include "test_support.h"

static std::u16string HandheldPath(const test::ScratchDir& dir, const std::string& name) {
    // The game builds its paths with backslashes.
    std::string p = dir.path.string() + "\\" + name;
    return test::Wide(p);
}

static HANDLE OpenForWrite(const std::u16string& path) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE,
                       nullptr);
}

TEST(Files, ReadsWholeAndShortAtTheEnd) {
    test::ScratchDir dir;
    dir.Write("a.bin", std::vector<unsigned char>{1, 2, 3});
    HANDLE f = CreateFileW(HandheldPath(dir, "a.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    unsigned char buf[8] = {};
    DWORD got = 99;
    EXPECT_TRUE(ReadFile(f, buf, 2, &got, nullptr));
    EXPECT_EQ(got, 2u);
    EXPECT_TRUE(ReadFile(f, buf + 2, 5, &got, nullptr));  // only one byte is left: not an error
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(buf[2], 3);
    EXPECT_TRUE(CloseHandle(f));
    EXPECT_EQ(CreateFileW(HandheldPath(dir, "missing.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileW(test::Wide(dir.path.string()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);  // a folder is not a file
}

TEST(Files, ReplacingWriteTakesEffectOnClose) {
    test::ScratchDir dir;
    dir.Write("score.csd", std::string("old contents"));
    HANDLE f = OpenForWrite(HandheldPath(dir, "score.csd"));
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD n;
    EXPECT_TRUE(WriteFile(f, "new", 3, &n, nullptr));
    EXPECT_EQ(n, 3u);
    auto before = dir.Read("score.csd");
    EXPECT_EQ(std::string(before.begin(), before.end()), "old contents");  // not yet replaced
    EXPECT_TRUE(CloseHandle(f));
    auto after = dir.Read("score.csd");
    EXPECT_EQ(std::string(after.begin(), after.end()), "new");
    // No temporary file is left behind.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(Files, DyingInTheMiddleOfAWriteLeavesTheOldFileIntact) {
    test::ScratchDir dir;
    dir.Write("save.csd", std::string(440, 'A'));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HANDLE f = OpenForWrite(HandheldPath(dir, "save.csd"));
        DWORD n;
        WriteFile(f, std::string(100, 'B').data(), 100, &n, nullptr);
        _exit(0);  // the program dies before the handle is closed
    }
    int status = 0;
    waitpid(child, &status, 0);
    auto kept = dir.Read("save.csd");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), std::string(440, 'A'));
    // The dead write's temporary file is cleared away by the next write of the same file.
    int before = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) before += e.is_regular_file();
    EXPECT_EQ(before, 2);
    dir.Write("save.csd.tmp-other", std::string("not ours"));  // not a temporary name of ours
    HANDLE f = OpenForWrite(HandheldPath(dir, "save.csd"));
    DWORD n;
    WriteFile(f, "C", 1, &n, nullptr);
    EXPECT_TRUE(CloseHandle(f));
    int after = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) after += e.is_regular_file();
    EXPECT_EQ(after, 2);  // save.csd and the file that only looks like one
    EXPECT_EQ(dir.Read("save.csd"), std::vector<unsigned char>{'C'});
}

TEST(Files, FailedWriteLeavesTheOldFileAsItWas) {
    test::ScratchDir dir;
    dir.Write("cl_gm.cgd", std::vector<unsigned char>{1, 1});
    HANDLE f = OpenForWrite(HandheldPath(dir, "cl_gm.cgd"));
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD n;
    EXPECT_TRUE(WriteFile(f, "\0", 1, &n, nullptr));
    EXPECT_FALSE(WriteFile(f, nullptr, 1, &n, nullptr));  // a write that fails
    EXPECT_FALSE(CloseHandle(f));
    EXPECT_EQ(dir.Read("cl_gm.cgd"), (std::vector<unsigned char>{1, 1}));
    // A folder that does not exist cannot be written at all.
    EXPECT_EQ(OpenForWrite(HandheldPath(dir, "nowhere\\x.bin")), INVALID_HANDLE_VALUE);
}

TEST(WideFormat, IntegersAndFixedPoint) {
    WCHAR buf[32];
    swprintf16(buf, 32, u"%d", 42);
    EXPECT_EQ(std::u16string(buf), u"42");
    swprintf16(buf, 32, u"%2.2f", 3.14159);
    EXPECT_EQ(std::u16string(buf), u"3.14");
    swprintf16(buf, 32, u"%2.2f m", 0.5);
    EXPECT_EQ(std::u16string(buf), u"0.50 m");
    swprintf16(buf, 32, u"%d:%d", -7, 300);
    EXPECT_EQ(std::u16string(buf), u"-7:300");
    swprintf16(buf, 4, u"%d", 123456);  // cut to the buffer, always terminated
    EXPECT_EQ(std::u16string(buf), u"123");
}
