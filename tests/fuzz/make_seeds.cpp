// Writes seed corpora of valid files for the fuzz targets: <kind>/ under the given folder
// (pictures, palettes, sounds, input scripts, and the game's settings, high-score, saved-match
// and lessons files, match logs, the relay's room files).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <cstring>

#include "assets.h"
#include "picture_writer.h"
#include "room_store.h"
#include "sound_writer.h"

namespace {

// Creating a folder that already exists is no error, so kinds can be saved in any order and the
// tool run again over its own output. A file of the same name is replaced.
void Save(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

// Goes through the byte version, so the text is written in binary and a newline stays one byte on
// every platform.
void Save(const std::filesystem::path& dir, const std::string& name, const std::string& text) {
    Save(dir, name, std::vector<uint8_t>(text.begin(), text.end()));
}

// The pixels come in groups of 15: five of the key value 0, then ten that rise by one. Pixels 0 to
// 4 are 0, pixels 5 to 14 are 197 to 206, and 15 to 19 are 0 again. The coloured values stay
// within 192 to 251, so none of them equals the key.
formats::Picture Strip(uint32_t w, uint32_t h, uint32_t cell) {
    formats::Picture p;
    p.width = w, p.height = h, p.cellWidth = cell, p.key = 0;
    for (uint32_t n = 0; n < w * h; ++n) p.pixels.push_back((uint8_t)((n / 5) % 3 == 0 ? 0 : 0xC0 + n % 60));
    return p;
}

// Writes the float's bits lowest byte first, whatever the host's byte order: 1.5 is 0x3FC00000 and
// goes out as 00 00 C0 3F.
void PutFloat(std::vector<uint8_t>& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(bits >> (8 * i)));
}

// A saved match of endCount ends in end currentEnd before delivery `delivery`, the stones already
// delivered lying in the house, the earlier ends won alternately; integers carry a fraction as the
// game's writer gives them.
std::vector<uint8_t> SavedMatch(int endCount, int currentEnd, int firstTeam, int delivery) {
    // The order of the loops below is the layout of the file. Each field is a whole array for all
    // 16 stones before the next field begins, and the result is 110 floats, or 440 bytes, whatever
    // the arguments.
    std::vector<uint8_t> out;
    for (float f : {2001.25f, 1.5f, 1.75f, 12.125f, 3.5f, 9.875f}) PutFloat(out, f);
    for (int v : {endCount, currentEnd, firstTeam, delivery}) PutFloat(out, (float)v + 0.375f);
    // Stone i belongs to delivery i + 1, so before delivery 5 the stones 0 to 3 are in play. The
    // flags are 1.25 and 0.5, whose whole parts are 1 and 0. The saved-match target fails on a
    // record with a stone in play at index delivery - 1 or above, so this bound must stay.
    for (int i = 0; i < 16; ++i) PutFloat(out, i < delivery - 1 ? 1.25f : 0.5f);
    // Runs from 0 to 45 in steps of 3, inside the 0 to 59.9 that the saved-match target demands of
    // a spin frame.
    for (int i = 0; i < 16; ++i) PutFloat(out, (float)(i * 3 % 60));
    // The stones lie on a slanting line with the next loop's y: stone 0 at (90, 1600), stone 3 at
    // (102, 1627). Stones not yet delivered are at (0, 0).
    for (int i = 0; i < 16; ++i) PutFloat(out, i < delivery - 1 ? 90.0f + 4.0f * i : 0.0f);
    for (int i = 0; i < 16; ++i) PutFloat(out, i < delivery - 1 ? 1600.0f + 9.0f * i : 0.0f);
    // Teams alternate from the first: with firstTeam 1, stone 0 is team 1 and stone 1 is team 0.
    for (int i = 0; i < 16; ++i) PutFloat(out, (float)((i + firstTeam) % 2) + 0.0625f);
    // Ten pairs are written even for a shorter match, because the layout has a fixed size. With
    // currentEnd 2 they are (2, 0), (0, 1) and then zeros.
    for (int e = 0; e < 10; ++e) {
        PutFloat(out, e < currentEnd && e % 2 == 0 ? 2.0f : 0.0f);
        PutFloat(out, e < currentEnd && e % 2 == 1 ? 1.0f : 0.0f);
    }
    return out;
}

// The set-up line of a match log (docs/match-log.md) starting at end 1, delivery `delivery`, the
// stones before it in the house.
std::string LogSetUp(const std::string& mode, int ends, int delivery, bool resumed) {
    // The mode goes into the JSON unescaped, so it must hold no quotes or backslashes.
    std::string s = "{\"format\":\"glissara-match-log\",\"version\":1,\"type\":\"setUp\",\"mode\":\"" + mode +
                    "\",\"ends\":" + std::to_string(ends);
    if (mode == "versus") s += ",\"humanTeam\":1,\"level\":\"HARD\"";
    s += ",\"firstTeam\":0";
    // Only a match begun afresh has a draw; a resumed one takes up its stones and scores from
    // "start".
    if (!resumed) s += ",\"draw\":{\"seed\":8312,\"teamBefore\":0}";
    s += resumed ? ",\"resumed\":true" : ",\"resumed\":false";
    s += ",\"start\":{\"end\":1,\"delivery\":" + std::to_string(delivery) + ",\"scores\":[";
    // One score pair per end, so a match of 3 ends gives [0,0],[0,0],[0,0].
    for (int e = 0; e < ends; e++) s += e ? ",[0,0]" : "[0,0]";
    s += "],\"stones\":[";
    for (int i = 0; i < 16; i++) {
        bool in = i < delivery - 1;
        s += i ? ",[" : "[";
        // Eleven values per stone, with the same positions as in SavedMatch. The explicit
        // std::string is needed because two plain character pointers cannot be added.
        s += std::string(in ? "1" : "0") + ",0," + std::to_string(in ? 90 + 4 * i : 0) + "," +
             std::to_string(in ? 1600 + 9 * i : 0) + ",0.0125,0,0,0.99399996,12.5," + std::to_string(i % 2) +
             ",0]";
    }
    // Each of the four brush lists is flat and holds 31 pairs: a number cycling from -4 to 4, then
    // the list's own index. List 1 starts -4,1,-3,1.
    s += "]},\"rulesData\":{\"release\":[-15,102],\"brush\":[";
    for (int f = 0; f < 4; f++) {
        s += f ? ",[" : "[";
        for (int i = 0; i < 31; i++)
            s += (i ? "," : "") + std::to_string(i % 9 - 4) + "," + std::to_string(f);
        s += "]";
    }
    // Closes the brush array, the rulesData object and the line's own object. The newline matters
    // because a log holds one object per line.
    return s + "]}}\n";
}

// The extra text is placed just before the closing brace, so it must be empty or begin with a
// comma, as in ,"endPoints":[0,2].
std::string LogDelivery(int end, int delivery, int team, bool computer, const std::string& extra) {
    std::string s = "{\"type\":\"delivery\",\"end\":" + std::to_string(end) +
                    ",\"delivery\":" + std::to_string(delivery) + ",\"team\":" + std::to_string(team) +
                    ",\"by\":\"" + (computer ? "computer" : "human") +
                    "\",\"shot\":{\"spin\":16,\"aimX\":106.5,\"aimY\":1721,\"power\":9.9999695";
    // A computer's shot has a sweep object and an empty control list. A human's has no sweep
    // object but a list of controls, whose first numbers rise.
    if (computer)
        s += ",\"sweep\":{\"mode\":2,\"sweeperOne\":1,\"sweeperTwo\":1,\"strength\":53,\"boost\":0."
             "00044166666,\"drift\":0}";
    s += computer ? ",\"controls\":[]}"
                  : ",\"controls\":[[58,\"tap\",2],[75,\"strength\",17],[97,\"tap\",1]]}";
    return s + ",\"digest\":\"a1f50e7171529ddf\"" + extra + "}\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::vector<uint8_t> file;
    const formats::PictureCoding codings[] = {formats::PictureCoding::Raw, formats::PictureCoding::Zlib,
                                              formats::PictureCoding::ZlibByteRun};
    for (int c = 0; c < 3; ++c) {
        formats::MakeMif(Strip(64, 16, 16), codings[c], &file);
        Save(root / "mif", "strip" + std::to_string(c) + ".mif", file);
        formats::MakeMif(Strip(94 * 6, 9, 6), codings[c], &file);
        Save(root / "mff", "font" + std::to_string(c) + ".mff", file);
    }
    formats::FrameSet set;
    for (uint32_t n = 0; n < 4; ++n) {
        formats::Frame f;
        f.width = 8 + 60 * n, f.height = 3 + 5 * n, f.anchorX = (int32_t)n * 4, f.anchorY = -(int32_t)n;
        for (uint32_t i = 0; i < f.width * f.height; ++i) f.pixels.push_back((uint8_t)(i % 7 < 2 ? 0 : i));
        for (uint32_t p = 0; p < n; ++p) f.points.push_back({(int32_t)p, -(int32_t)p});
        f.compress = n % 2 == 0;
        set.frames.push_back(f);
    }
    formats::MakeMsf(set, &file);
    Save(root / "msf", "set.msf", file);
    std::vector<formats::Rgb> colours;
    for (int n = 0; n < 256; ++n) colours.push_back({(uint8_t)n, (uint8_t)(n * 3), (uint8_t)(255 - n)});
    Save(root / "mpf", "palette.mpf", formats::MakeMpf(colours));
    for (int blocks : {1, 3}) {
        std::vector<int16_t> samples;
        for (int n = 0; n < blocks * 1100 - 37; ++n) samples.push_back((int16_t)((n * 731) % 12000 - 6000));
        if (formats::MakeMwf(samples, &file)) Save(root / "mwf", "tone" + std::to_string(blocks) + ".mwf", file);
    }
    Save(root / "script", "taps.txt",
         std::string("# a tap\n100 down 10 20\n150 move 12 22\n200 up 14 24\n300 keydown 0x26\n350 keyup 38\n900 quit\n"));
    // The game's own data files as the generator ships them, and a few saved matches.
    for (const assetgen::DataFile& d : assetgen::BuildDataFiles()) {
        const std::string kind = d.name == "cl_gm.cgd"      ? "settings"
                                 : d.name == "cl_score.csd" ? "high_scores"
                                                            : "lessons";
        Save(root / kind, d.name, d.bytes);
    }
    Save(root / "settings", "effects_off.cgd", std::vector<uint8_t>{0, 1});
    Save(root / "settings", "short.cgd", std::vector<uint8_t>{0});
    Save(root / "level_setting", "hard.cgd", std::vector<uint8_t>{'L', 'V', 2});
    Save(root / "level_setting", "easy.cgd", std::vector<uint8_t>{'L', 'V', 0});
    Save(root / "saved_match", "first_end.csd", SavedMatch(3, 0, 0, 1));
    Save(root / "saved_match", "third_end.csd", SavedMatch(6, 2, 1, 5));
    Save(root / "saved_match", "last_end.csd", SavedMatch(10, 9, 0, 16));
    Save(root / "match_log", "last_stones.jsonl",
         LogSetUp("versus", 1, 14, true) + LogDelivery(1, 14, 1, true, "") +
             LogDelivery(1, 15, 0, false, "") + LogDelivery(1, 16, 1, true, ",\"endPoints\":[0,2]") +
             "{\"type\":\"result\",\"ended\":\"played\",\"scores\":[[0,2]],\"totals\":[0,2],\"winner\":"
             "\"red\"}\n");
    Save(root / "match_log", "left.jsonl",
         LogSetUp("twoPlayer", 2, 1, false) + LogDelivery(1, 1, 0, false, "") +
             LogDelivery(1, 2, 1, false, "") +
             "{\"type\":\"result\",\"ended\":\"left\",\"scores\":[[0,0],[0,0]],\"totals\":[0,0],\"winner\":"
             "\"none\"}\n");
    Save(root / "match_log", "match_end_key.jsonl",
         LogSetUp("versus", 3, 1, false) + LogDelivery(1, 1, 0, true, "") +
             "{\"type\":\"result\",\"ended\":\"matchEndKey\",\"scores\":[[0,2],[3,0],[0,2],[1,0],[0,4],[2,0],"
             "[5,0],"
             "[2,0],[0,3],[0,3]],\"totals\":[13,14],\"winner\":\"red\"}\n");
    // The relay's messages, one a line, each line from the next of four connections: a room with a
    // known code, its guest and a spectator, sends, a resend, a skipped id and a fault.
    Save(root / "relay_messages", "room.txt",
         std::string("{\"type\":\"create\",\"room\":\"00000-00000\"}\n"
                     "{\"type\":\"join\",\"room\":\"00000-00000\"}\n"
                     "{\"type\":\"join\",\"room\":\"0000000000\"}\n"
                     "{\"type\":\"resume\",\"room\":\"00000-00000\",\"token\":\"0123456789abcdef0123456789abcdef\",\"after\":1}\n"
                     "{\"type\":\"send\",\"id\":1,\"body\":{\"spin\":14,\"aim\":[119,1742.5],\"s\":\"\\u00e9\"}}\n"
                     "{\"type\":\"send\",\"id\":1,\"body\":{}}\n"
                     "{\"type\":\"send\",\"id\":9,\"body\":{\"n\":null}}\n"
                     "{\"type\":\"send\",\"id\":2,\"body\":{\"t\":true,\"f\":false}}\n"));
    // A relay's room file: both seats, a message from each, the guest's seat issued after the
    // host's first message, and a last record cut off mid-write.
    {
        const std::string token = "0123456789abcdef0123456789abcdef";
        std::string file = RoomRecordBytes("00000-00000", token) + MessageRecordBytes({1, 0, "{\"kind\":\"setUp\"}"}) +
                           SeatRecordBytes(1, token) + MessageRecordBytes({2, 1, "{\"kind\":\"digest\"}"});
        // The first byte: even for a file as it is, odd for records to frame.
        Save(root / "room_store", "room.room", "\x00" + file);
        std::string cut = MessageRecordBytes({3, 0, "{}"});
        Save(root / "room_store", "cut.room", "\x00" + file + cut.substr(0, cut.size() / 2));
        std::string framed = "\x01R";
        std::string payload = std::string("\x0b\x00", 2) + "00000-00000" + std::string("\x20\x00", 2) + token;
        framed += static_cast<char>(payload.size());
        framed += payload;
        framed += "S" + std::string(1, static_cast<char>(35)) + std::string("\x01\x20\x00", 3) + token;
        framed += "M" + std::string(1, static_cast<char>(11)) + std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x01", 9) + "{}";
        Save(root / "room_store", "records.txt", framed);
    }
    // What a device reads from the relay: the seat, the host's set-up (a draw seed for which Red
    // delivers first), a delivery of the host's in three pieces (the rest's zero digest stands for the true one), the guest's digest, a presence.
    Save(root / "online_messages", "match.txt",
         std::string("{\"type\":\"joined\",\"room\":\"00000-00000\",\"seat\":1,"
                     "\"token\":\"0123456789abcdef0123456789abcdef\",\"seq\":0}\n"
                     "{\"type\":\"message\",\"seq\":1,\"seat\":0,\"body\":{\"kind\":\"setUp\",\"version\":2,"
                     "\"ends\":3,\"drawSeed\":3}}\n"
                     "{\"type\":\"message\",\"seq\":2,\"seat\":0,\"body\":{\"kind\":\"release\",\"version\":2,\"end\":1,"
                     "\"delivery\":1,\"team\":1,\"shot\":{\"spin\":16,\"aimX\":96,\"aimY\":1713,\"power\":9.9999695,"
                     "\"controls\":[[2,\"tap\",2]]},\"through\":30}}\n"
                     "{\"type\":\"message\",\"seq\":3,\"seat\":0,\"body\":{\"kind\":\"sweep\",\"ticks\":\"26$23\"}}\n"
                     "{\"type\":\"message\",\"seq\":4,\"seat\":0,\"body\":{\"kind\":\"rest\",\"end\":1,"
                     "\"delivery\":1,\"team\":1,\"ticks\":\"69B\",\"digest\":\"0000000000000000\"}}\n"
                     "{\"type\":\"message\",\"seq\":5,\"seat\":1,\"body\":{\"kind\":\"digest\",\"end\":1,"
                     "\"delivery\":1,\"team\":1,\"digest\":\"5bc6492b3d7fddff\"}}\n"
                     "{\"type\":\"message\",\"seq\":6,\"seat\":1,\"body\":{\"kind\":\"stop\",\"reason\":\"x\"}}\n"
                     "{\"type\":\"presence\",\"present\":[true,false]}\n"));
    return 0;
}
