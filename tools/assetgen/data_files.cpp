// The shipped data files: the two sound switches, the initial high-score table with its
// check words, and the ten training lessons.
#include <cstring>

#include "assets.h"
#include "files/score_check.h"

namespace assetgen {

// Each lesson lays out one or two stones and demonstrates one shot. Powers sit on the gauge's
// 0.1 grid, aim rows lie between 1480 and 1730 (never the starting row 1742), spin offsets are
// half steps below 1 in size so the indicator lands on its intended frame.
const Lesson kLessons[10] = {
    {1, 0, 0, 150, 1790, 0, 0, 119, 1700, 0.0f, 9.6f, "DRAW SHOT"},
    {1, 0, 0, 119, 1742, 0, 0, 119, 1700, 0.0f, 16.0f, "TAKEOUT"},
    {1, 0, 0, 119, 1600, 0, 0, 38, 1650, 0.95f, 9.6f, "DRAW AROUND A GUARD"},
    {1, 1, 0, 150, 1730, 150, 1610, 103, 1650, 0.95f, 13.0f, "TAKEOUT WITH CURL"},
    {0, 0, 0, 119, 1742, 0, 0, 119, 1580, 0.0f, 8.2f, "GUARD SHOT"},
    {1, 0, 0, 119, 1760, 0, 0, 119, 1700, 0.0f, 9.6f, "FREEZE"},
    {0, 0, 0, 119, 1640, 0, 0, 119, 1600, 0.0f, 11.3f, "RAISE SHOT"},
    {1, 0, 0, 119, 1600, 0, 0, 119, 1580, 0.0f, 17.0f, "PEEL"},
    {0, 0, 1, 80, 1780, 0, 0, 219, 1650, -0.95f, 9.6f, "CURL INTO THE HOUSE"},
    {1, 1, 0, 125, 1700, 105, 1730, 130, 1640, 0.0f, 17.5f, "DOUBLE TAKEOUT"},
};

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(v >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}

struct Score {
    const char* name;
    uint8_t ends, winner, loser;
    int32_t score;
};

// Plausible results, best first; every line is a reachable match result.
const Score kScores[10] = {
    {"maxglissara", 10, 20, 0, 110000}, {"HAMMER", 10, 14, 5, 72000}, {"BUTTON", 10, 12, 6, 55000},
    {"TAKEOUT", 8, 11, 4, 40000},       {"SWEEPER", 7, 10, 5, 28000}, {"GUARD", 7, 9, 6, 19000},
    {"CURLER", 6, 8, 4, 14000},         {"PEBBLE", 5, 7, 4, 9000},    {"SKIP", 4, 5, 3, 5000},
    {"ROOKIE", 3, 4, 2, 2000},
};

}  // namespace

std::vector<DataFile> BuildDataFiles() {
    std::vector<DataFile> files;
    files.push_back({"cl_gm.cgd", {1, 1}});  // effects on, music on

    DataFile scores{"cl_score.csd", {}};
    for (const Score& s : kScores) {
        size_t start = scores.bytes.size();
        scores.bytes.resize(start + 32, 0);  // name: UTF-16LE, zero-filled after the terminator
        for (size_t i = 0; s.name[i] && i < 15; ++i) scores.bytes[start + 2 * i] = (uint8_t)s.name[i];
        scores.bytes.insert(scores.bytes.end(), {s.ends, s.winner, s.loser, 0});
        PutU32(scores.bytes, (uint32_t)s.score);
        PutU32(scores.bytes, (uint32_t)ScoreCheckWord(s.ends, s.winner, s.loser, s.score));
    }
    files.push_back(scores);

    DataFile lessons{"cl_trai.ctd", {}};
    for (const Lesson& l : kLessons) {
        lessons.bytes.insert(lessons.bytes.end(), {l.firstRed, l.secondRed, l.team, 0});
        for (float f : {l.x1, l.y1, l.x2, l.y2, l.aimX, l.aimY, l.spin, l.power}) PutFloat(lessons.bytes, f);
    }
    files.push_back(lessons);
    return files;
}

}  // namespace assetgen
