// Crash safety of the files the game replaces: a child process rewrites the settings, the
// high-score table and the saved match through the game's own writers, over and over, and is
// killed with SIGKILL at a random moment; each file must then hold exactly its last complete
// content or the one being written, never a torn mixture. GLISSARA_CRASH_ROUNDS sets the number
// of kills (200 by default; bench/crash_safety runs 1000).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "files/high_scores.h"
#include "files/saved_match.h"
#include "files/settings.h"
#include "files/settings_and_scores.h"
#include "score_check_support.h"
#include "screens_support.h"
#include "stage/match_state.h"
#include "stage/sound_switches.h"

namespace fs = std::filesystem;

namespace {

enum FileIndex { kSettings, kHighScores, kSavedMatch, kFileCount };
const char* const kFileNames[kFileCount] = {"cl_gm.cgd", "cl_score.csd", "save.csd"};

// What the writer is doing, shared with the parent: the generation whose write of each file has
// begun and the last one whose write has returned.
struct Progress {
    std::atomic<int32_t> ready;
    std::atomic<int32_t> started[kFileCount];
    std::atomic<int32_t> completed[kFileCount];
};

// Generation g of each file. The settings bytes are the two bytes of g; the high-score records
// carry g in their names and scores; the saved match holds fifteen stones in play at a position
// made of g.
std::vector<unsigned char> SettingsBytes(int32_t g) {
    return {(unsigned char)(g & 255), (unsigned char)(g >> 8)};
}

void FillHighScores(int32_t g, HighScoreEntry* table) {
    std::memset(table, 0, sizeof(HighScoreEntry) * kHighScorePlaces);
    for (int i = 0; i < kHighScorePlaces; i++) {
        HighScoreEntry& e = table[i];
        std::string name = "G" + std::to_string(g) + "-" + std::to_string(i);
        for (size_t c = 0; c < name.size(); c++) e.name[c] = (WCHAR)name[c];
        e.ends = 10;
        e.winnerPoints = (uint8_t)(20 - i);
        e.loserPoints = (uint8_t)i;
        e.score = g * 16 + (15 - i);
        e.check = test::ExpectedCheck(e);
    }
}

std::vector<unsigned char> HighScoreBytes(int32_t g) {
    HighScoreEntry table[kHighScorePlaces];
    FillHighScores(g, table);
    std::vector<unsigned char> bytes(kHighScoreFileBytes);
    EncodeHighScores(table, bytes.data());
    return bytes;
}

void FillMatch(int32_t g) {
    MatchStateRecord& m = MatchState;
    m.EndCount = 10;
    m.CurrentEnd = 9;
    m.FirstTeam = (uint8_t)(g & 1);
    m.DeliveryNumber = 16;
    std::memset(m.EndScores, 0, sizeof m.EndScores);
    for (int i = 0; i < kStoneCount; i++) {
        Stone& s = m.Stones[i];
        s.inPlay = i < 15;
        s.x = (float)(g % 240);
        s.y = (float)(g / 240 % 1975);
        s.spinFrame = (float)(g % 60);
        s.team = (uint8_t)(i & 1);
    }
}

// The generation a saved match holds, or -1 when the bytes are no such match.
int32_t SavedMatchGeneration(const std::vector<unsigned char>& bytes) {
    SavedMatchRecord r;
    if (bytes.size() != (size_t)kSavedMatchBytes || !DecodeSavedMatch(bytes.data(), &r)) return -1;
    const int32_t g = (int32_t)r.y[0] * 240 + (int32_t)r.x[0];
    if (r.endCount != 10 || r.currentEnd != 9 || r.deliveryNumber != 16 || r.firstTeam != (g & 1)) return -1;
    for (int i = 0; i < kStoneCount; i++)
        if (r.inPlay[i] != (i < 15) || r.x[i] != (float)(g % 240) || r.y[i] != (float)(g / 240 % 1975) ||
            r.spinFrame[i] != (float)(g % 60) || r.team[i] != (i & 1))
            return -1;
    return g;
}

std::vector<unsigned char> ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The child: writes every file generation after generation from `first`, until killed (or, with
// once, writes generation `first` and ends).
[[noreturn]] void Writer(const test::ScratchDir& dir, Progress* progress, int32_t first, bool once) {
    screens_test::StartFiles(dir);
    progress->ready = 1;
    for (int32_t g = first;; g++) {
        progress->started[kSettings] = g;
        SetEffectsOn((uint8_t)(g & 255));
        SetMusicOn((uint8_t)(g >> 8));
        WriteSettings();
        progress->completed[kSettings] = g;

        progress->started[kHighScores] = g;
        FillHighScores(g, SettingsAndScores.HighScoreTable);
        WriteHighScores();
        progress->completed[kHighScores] = g;

        progress->started[kSavedMatch] = g;
        FillMatch(g);
        WriteSavedMatch();
        progress->completed[kSavedMatch] = g;
        if (once) _exit(0);
    }
}

// Starts a writer from generation first; current holds the generation each file holds now.
pid_t StartWriter(const test::ScratchDir& dir, Progress* progress, int32_t first, bool once,
                  const int32_t* current) {
    progress->ready = 0;
    for (int f = 0; f < kFileCount; f++) progress->started[f] = progress->completed[f] = current[f];
    pid_t child = fork();
    if (child == 0) Writer(dir, progress, first, once);
    return child;
}

}  // namespace

TEST(CrashSafety, AKilledWriterLeavesEveryFileOldOrNewNeverTorn) {
    const char* env = std::getenv("GLISSARA_CRASH_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 200;
    test::ScratchDir dir;
    fs::create_directories(dir.path / "data");
    void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    Progress* progress = new (shared) Progress();

    // Generation 0 of every file, written whole.
    int32_t current[kFileCount] = {-1, -1, -1};
    pid_t first = StartWriter(dir, progress, 0, true, current);
    ASSERT_GT(first, 0);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::mt19937 random(20010101);
    std::uniform_int_distribution<int> delayMicroseconds(0, 12000);
    for (int32_t& g : current) g = 0;
    int32_t next = 1;
    int midWrite = 0, newContent = 0;
    for (int round = 0; round < rounds; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        pid_t child = StartWriter(dir, progress, next, false, current);
        ASSERT_GT(child, 0);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!progress->ready && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended on its own";

        int32_t latest = next - 1;
        for (int f = 0; f < kFileCount; f++) {
            SCOPED_TRACE(kFileNames[f]);
            const int32_t oldG = progress->completed[f], newG = progress->started[f];
            ASSERT_GE(newG, oldG);
            midWrite += newG != oldG;
            const std::vector<unsigned char> bytes = ReadBytes(dir.path / "data" / kFileNames[f]);
            int32_t found = -1;
            for (int32_t g : {oldG, newG}) {
                bool same = f == kSettings     ? bytes == SettingsBytes(g)
                            : f == kHighScores ? bytes == HighScoreBytes(g)
                                               : SavedMatchGeneration(bytes) == g;
                if (same) found = g;
            }
            ASSERT_NE(found, -1) << bytes.size() << " bytes, neither generation " << oldG << " nor " << newG;
            newContent += found == newG && newG != oldG;
            current[f] = found;
            latest = std::max(latest, newG);
        }
        next = latest + 1;
        ASSERT_LT(next, 60000) << "the generations no longer fit the settings' two bytes";
    }
    // The kills must land inside the writers, not only between them.
    EXPECT_GT(midWrite, rounds / 2);
    size_t leftovers = 0;
    for (const auto& e : fs::directory_iterator(dir.path / "data"))
        leftovers += e.path().filename().string().find(".tmp-") != std::string::npos;
    std::printf(
        "%d kills, %d inside a write (%d of them after the new content took the old one's place), "
        "%d generations written, %zu temporary files left behind\n",
        rounds, midWrite, newContent, next, leftovers);
    RecordProperty("kills", rounds);
    RecordProperty("kills_inside_a_write", midWrite);
    munmap(shared, sizeof(Progress));
}
