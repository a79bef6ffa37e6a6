// Files: whole reads, short reads at the end, replacing writes that never leave a file
// truncated or half-written, and appending writes (logs) that leave everything written so far.
#include <gtest/gtest.h>

#include <chrono>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

static int RegularFiles(const std::filesystem::path& folder) {
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(folder))
        files += e.symlink_status().type() == std::filesystem::file_type::regular;
    return files;
}

static bool WriteWhole(const std::u16string& path, const std::string& text) {
    HANDLE f = OpenForWrite(path);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD n;
    WriteFile(f, text.data(), (DWORD)text.size(), &n, nullptr);
    return CloseHandle(f) != 0;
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
    // Where the file system has unnamed temporaries the dead write leaves nothing at all; else
    // only a temporary that names the dead writer.
    int probe = open(dir.path.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe >= 0) {
        close(probe);
        EXPECT_EQ(RegularFiles(dir.path), 1);
    } else {
        EXPECT_EQ(RegularFiles(dir.path), 2);
        const std::string mark = "save.csd.tmp-glissara-" + std::to_string(child) + "-";
        for (auto& e : std::filesystem::directory_iterator(dir.path))
            if (e.path().filename() != "save.csd") {
                EXPECT_EQ(e.path().filename().string().rfind(mark, 0), 0u);
            }
    }
    EXPECT_TRUE(WriteWhole(HandheldPath(dir, "save.csd"), "C"));
    EXPECT_EQ(dir.Read("save.csd"), std::vector<unsigned char>{'C'});
}

TEST(Files, AnAppendingWriteEmptiesTheFileAndKeepsEveryWriteThroughACrash) {
    test::ScratchDir dir;
    dir.Write("match.jsonl", std::string("an older log\n"));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HANDLE f = CreateFileW(HandheldPath(dir, "match.jsonl").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD n;
        bool ok = f != INVALID_HANDLE_VALUE && WriteFile(f, "one\n", 4, &n, nullptr) && FlushFileBuffers(f) &&
                  WriteFile(f, "two\n", 4, &n, nullptr);
        _exit(ok ? 0 : 1);  // the program dies before the handle is closed
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(dir.Read("match.jsonl"), (std::vector<unsigned char>{'o', 'n', 'e', '\n', 't', 'w', 'o', '\n'}));
    EXPECT_EQ(RegularFiles(dir.path), 1);
    // Only an emptying open appends; a handle opened for reading neither writes nor flushes.
    EXPECT_EQ(CreateFileW(HandheldPath(dir, "match.jsonl").c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0,
                          nullptr),
              INVALID_HANDLE_VALUE);
    HANDLE r = CreateFileW(HandheldPath(dir, "match.jsonl").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(r, INVALID_HANDLE_VALUE);
    DWORD n;
    EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
    EXPECT_FALSE(FlushFileBuffers(r));
    EXPECT_TRUE(CloseHandle(r));
    EXPECT_EQ(CreateFileW(HandheldPath(dir, "no folder\\match.jsonl").c_str(), FILE_APPEND_DATA, 0, nullptr,
                          CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
}

// What a write of save.csd clears away: only temporaries of this program for that file, left by
// a process that is gone, over a minute ago. A user's file that merely looks like a temporary, a
// running writer's and a fresh one stay.
TEST(Files, AWriteRemovesOnlyTemporariesItsProgramAbandoned) {
    test::ScratchDir dir;
    dir.Write("save.csd", std::string("old"));
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), running = std::to_string(getppid()),
                      self = std::to_string(getpid());
    const struct {
        std::string name;
        bool old;  // written over a minute ago
        bool removed;
    } cases[] = {
        {"save.csd.tmp-AbC123", true, false},                           // a user's file of the shape
        {"save.csd.tmp-glissara-" + running + "-AbC123", true, false},  // a running writer's
        {"save.csd.tmp-glissara-" + dead + "-AbC123", false, false},    // too fresh to judge
        {"save.csd.tmp-glissara-" + dead + "-AbC124", true, true},
        {"save.csd.tmp-glissara-" + self + "-AbC125", true, true},  // an earlier process with this id
        {"save.csd.tmp-glissara-" + dead + "-AbC12", true, false},  // not the shape
        {"save.csd.tmp-glissara-" + dead + "-AbC1234", true, false},
        {"save.csd.tmp-glissara-x" + dead + "-AbC126", true, false},
        {"score.csd.tmp-glissara-" + dead + "-AbC127", true, false},  // another file's
    };
    for (const auto& c : cases) {
        dir.Write(c.name, std::string("x"));
        if (c.old)
            std::filesystem::last_write_time(
                dir.path / c.name, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    }
    EXPECT_TRUE(WriteWhole(HandheldPath(dir, "save.csd"), "new"));
    for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(dir.path / c.name), !c.removed) << c.name;
}

// A write through a symbolic link replaces the file the link names, beside it, and the link stays;
// the new file keeps the old one's mode.
TEST(Files, AWriteGoesThroughSymbolicLinksAndKeepsTheMode) {
    test::ScratchDir dir;
    namespace fs = std::filesystem;
    dir.Write("real/save.csd", std::string("old"));
    dir.Write("real/plain.cgd", std::string("old"));
    fs::permissions(dir.path / "real/save.csd", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(dir.path / "real/plain.cgd", fs::perms(0640));
    fs::create_directories(dir.path / "links");
    fs::create_symlink("../real/save.csd", dir.path / "links/relative");
    fs::create_symlink(dir.path / "links/relative", dir.path / "links/chain");
    fs::create_symlink("../real/new.csd", dir.path / "links/dangling");
    fs::create_symlink("loop", dir.path / "links/loop");
    const struct {
        const char* write;
        const char* file;  // what holds the new contents, or null: the write is refused
        fs::perms mode;
    } cases[] = {
        {"links\\relative", "real/save.csd", fs::perms(0600)},
        {"links\\chain", "real/save.csd", fs::perms(0600)},
        {"links\\dangling", "real/new.csd", fs::perms(0644)},
        {"real\\plain.cgd", "real/plain.cgd", fs::perms(0640)},
        {"links\\loop", nullptr, fs::perms::none},
    };
    for (const auto& c : cases) {
        const bool written = WriteWhole(HandheldPath(dir, c.write), std::string("new ") + c.write);
        EXPECT_EQ(written, c.file != nullptr) << c.write;
        if (!c.file) continue;
        auto got = dir.Read(c.file);
        EXPECT_EQ(std::string(got.begin(), got.end()), std::string("new ") + c.write);
        EXPECT_EQ(fs::status(dir.path / c.file).permissions() & fs::perms::mask, c.mode) << c.write;
    }
    for (const char* link : {"relative", "chain", "dangling", "loop"})
        EXPECT_TRUE(fs::is_symlink(dir.path / "links" / link)) << link;
    EXPECT_EQ(fs::read_symlink(dir.path / "links/relative"), "../real/save.csd");
    EXPECT_EQ(RegularFiles(dir.path / "links"), 0);  // links only; no temporary
    EXPECT_EQ(RegularFiles(dir.path / "real"), 3);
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
