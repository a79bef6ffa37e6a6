// assetgen: writes the game folder (picture/, sound/, data/) that the program loads, the desktop
// icons, and on request review sheets of every frame and screen as PNG pictures.
//
//   assetgen [--out DIR] [--icons DIR] [--stamp FILE] [--contact-sheet DIR]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "assets.h"
#include "contact_sheet.h"
#include "icons.h"
#include "write_files.h"

// Turns the options into paths, builds the assets once in memory, then hands them to each
// requested writer in turn. The first failure ends the run with 1, so the stamp, written last,
// appears only when every requested output succeeded; bad usage gives 2.
int main(int argc, char** argv) {
    std::string out, stamp, sheets, icons;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option in last place has no value, fails this test and ends in the usage branch. A
        // repeated option keeps its last value.
        if ((arg == "--out" || arg == "--stamp" || arg == "--contact-sheet" || arg == "--icons") &&
            i + 1 < argc) {
            (arg == "--out" ? out : arg == "--stamp" ? stamp : arg == "--icons" ? icons : sheets) = argv[++i];
        } else if (arg[0] != '-' && out.empty()) {
            // A bare argument counts only while no output folder is set: "a b" takes a, then
            // rejects b.
            out = arg;
        } else {
            std::fprintf(stderr,
                         "usage: assetgen [--out DIR] [--icons DIR] [--stamp FILE] [--contact-sheet DIR]\n");
            return 2;
        }
    }
    // A stamp alone is not work: "--stamp f" by itself also returns 2.
    if (out.empty() && sheets.empty() && icons.empty()) {
        std::fprintf(stderr,
                     "assetgen: nothing to do (give --out DIR, --icons DIR or --contact-sheet DIR)\n");
        return 2;
    }
    assetgen::GameData data = assetgen::BuildAll();
    std::string error;
    if (!out.empty()) {
        std::map<std::string, std::vector<uint8_t>> files;
        // Encoding finishes in memory first, so an encoding failure returns before WriteGameFolder
        // is called.
        if (!assetgen::EncodeAll(data, &files, &error) || !assetgen::WriteGameFolder(files, out, &error)) {
            std::fprintf(stderr, "assetgen: %s\n", error.c_str());
            return 1;
        }
    }
    if (!icons.empty() && !assetgen::WriteIcons(icons, &error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    if (!sheets.empty() && !assetgen::WriteContactSheets(data, sheets, &error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    if (!stamp.empty()) {
        std::ofstream s(stamp, std::ios::trunc);
        s << "generated\n";
        if (!s) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", stamp.c_str());
            return 1;
        }
    }
    return 0;
}
