// Encoding of every asset through the shared format writers, and the game folder on disk.
#include "write_files.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "palette.h"
#include "picture_writer.h"
#include "sound_writer.h"

namespace assetgen {

namespace {

// Turns the generated GameData into finished files in memory, then puts them on disk. EncodeAll
// fills a map from relative path to bytes, copying frame sets and strips into the format writers'
// own structs, and stops at the first failure with the asset's name in the error. WriteGameFolder
// uses that map both as the files to write and as the list of files to keep. Pass it a map from a
// successful EncodeAll: after a failure the map is incomplete, and whatever it lacks would be
// deleted from the folder.
bool EncodeFrameSet(const FrameSet& set, std::vector<uint8_t>* out, std::string* error) {
    formats::FrameSet fs;
    fs.key = kKeyIndex;
    for (const Frame& f : set.frames) {
        formats::Frame wf;
        wf.width = (uint32_t)f.image.w;
        wf.height = (uint32_t)f.image.h;
        wf.anchorX = f.ax;
        wf.anchorY = f.ay;
        wf.pixels = f.image.px;
        for (const FramePointXY& p : f.points) wf.points.push_back({p.x, p.y});
        wf.compress = true;
        fs.frames.push_back(std::move(wf));
    }
    return formats::MakeMsf(fs, out, error);
}

// The smallest of the codings that fit the load buffer; raw when no compressed form fits.
bool EncodeStrip(const Strip& strip, std::vector<uint8_t>* out, std::string* error) {
    formats::Picture p;
    p.width = (uint32_t)strip.image.w;
    p.height = (uint32_t)strip.image.h;
    p.cellWidth = (uint32_t)strip.cellWidth;
    p.key = kKeyIndex;
    p.pixels = strip.image.px;
    std::vector<uint8_t> best;
    // No error pointer is passed, since a payload over the limit merely rules that coding out. On
    // equal sizes the strict comparison keeps plain Zlib, which is tried first.
    for (formats::PictureCoding coding : {formats::PictureCoding::Zlib, formats::PictureCoding::ZlibByteRun}) {
        std::vector<uint8_t> file;
        if (formats::MakeMif(p, coding, &file) && (best.empty() || file.size() < best.size())) best = std::move(file);
    }
    // Raw has no block limit, so it takes strips too big for both codings. A wrong pixel count
    // fails all three, and this last call supplies the reason.
    if (best.empty() && !formats::MakeMif(p, formats::PictureCoding::Raw, &best, error)) return false;
    *out = std::move(best);
    return true;
}

}  // namespace

bool EncodeAll(const GameData& data, std::map<std::string, std::vector<uint8_t>>* files, std::string* error) {
    std::vector<formats::Rgb> entries;
    for (const Rgb8& e : MasterPalette()) entries.push_back({e.r, e.g, e.b});
    // One palette file serves all the palette names, because the pictures share the master
    // palette's indices.
    std::vector<uint8_t> mpf = formats::MakeMpf(entries);
    for (const std::string& name : data.palettes) (*files)["picture/" + name] = mpf;
    for (const FrameSet& set : data.frameSets) {
        std::string why;
        if (!EncodeFrameSet(set, &(*files)["picture/" + set.name], &why)) {
            *error = set.name + ": " + why;
            return false;
        }
    }
    for (const std::vector<Strip>* list : {&data.pictures, &data.fonts})
        for (const Strip& strip : *list) {
            std::string why;
            if (!EncodeStrip(strip, &(*files)["picture/" + strip.name], &why)) {
                *error = strip.name + ": " + why;
                return false;
            }
        }
    for (const Sound& sound : data.sounds) {
        std::vector<uint8_t>& file = (*files)["sound/" + sound.name];
        if (sound.wav) {
            file = formats::MakeWav(sound.samples);
            continue;
        }
        std::string why;
        if (!formats::MakeMwf(sound.samples, &file, &why)) {
            *error = sound.name + ": " + why;
            return false;
        }
        // MakeMwf has no parameter for the reserve, so the file is assembled again: the first 12
        // bytes are dropped and a header with the larger need goes before the same payload.
        if (sound.extraHeap) {  // a reserve on top of the sound's own need
            uint32_t blocks = (uint32_t)formats::MwfBlockCount(sound.samples.size());
            uint32_t need = (uint32_t)formats::MwfHeapNeed(blocks) + sound.extraHeap;
            std::vector<uint8_t> payload(file.begin() + 12, file.end());
            file = formats::AssembleMwf(need, blocks, payload);
        }
    }
    for (const DataFile& d : data.data) (*files)["data/" + d.name] = d.bytes;
    return true;
}

bool WriteGameFolder(const std::map<std::string, std::vector<uint8_t>>& files, const std::string& dir,
                     std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::set<fs::path> wanted;
    // Paths are compared by their parts, not looked up on disk, so these must be built from dir
    // just as the folders below are.
    for (const auto& [name, bytes] : files) wanted.insert(fs::path(dir) / name);
    for (const char* sub : {"picture", "sound", "data"}) {
        fs::path folder = fs::path(dir) / sub;
        fs::create_directories(folder, ec);
        if (ec) {
            *error = "cannot create " + folder.string();
            return false;
        }
        // Whatever is not in the map goes, including a subfolder with all its contents.
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
            if (!wanted.count(e.path())) fs::remove_all(e.path(), ec);
    }
    for (const auto& [name, bytes] : files) {
        fs::path path = fs::path(dir) / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
        // A failed open is caught here too, because a stream in a failed state ignores the write.
        if (!out) {
            *error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

}  // namespace assetgen
