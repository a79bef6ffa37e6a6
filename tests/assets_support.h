// Shared helpers of the game-folder tests: the generated folder loaded through the library's
// own loaders into one heap of exactly the announced budget, and the loaded frames decoded.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "ravlib.h"
#include "test_support.h"

namespace assettest {

// The files of the start-up's sizing pass, in its order.
const std::vector<std::string> kFrameSets = {
    "cl_int_tb.msf", "cl_int_m.msf", "cl_sc.msf",   "cl_trn.msf",  "cl_cd.msf",    "cl_end.msf",
    "cl_pl.msf",     "cl_stn.msf",   "cl_sp.msf",   "cl_dv_1.msf", "cl_dv_2.msf",  "cl_dv_3.msf",
    "cl_pnt.msf",    "cl_rk_mn.msf", "cl_gmov.msf", "qv_int1.msf"};
const std::vector<std::string> kFonts = {"cl_int_ft.mff", "cl_rk_ft.mff", "cl_gmov_ft.mff"};
const std::vector<std::string> kPictures = {"cl_rk.mif", "qv_int1_ld.mif"};
const std::vector<std::string> kSounds = {
    "int_bk.mwf",       "int_m_af.mwf",   "int_m_ut.mwf",  "scr_af.mwf",   "scr_ut.mwf",   "gm_bk.mwf",
    "gm_rk_mv.mwf",     "gm_mn.mwf",      "gm_m_af.mwf",   "gm_m_ut.mwf",  "gm_scr.mwf",   "gm_gg_up.mwf",
    "gm_gg_down.mwf",   "gm_st_mv.mwf",   "gm_st_coll.mwf", "gm_br_ps.mwf", "gm_br_pl.mwf", "gmov_bk.mwf",
    "gmov_tj.mwf",      "check_pnt.mwf"};
const std::vector<std::string> kPalettes = {"qv_int1.mpf", "cl_int_tb.mpf", "cl_int_m.mpf", "cl_sc.mpf", "cl_cd.mpf",
                                            "cl_rk.mpf",   "cl_sp.mpf",     "cl_dv.mpf",    "cl_gmov.mpf"};

std::u16string Wide(const std::string& s);
std::vector<uint8_t> ReadFile(const std::string& path);

// A decoded frame: top row first, key pixels marked.
struct Decoded {
    int w = 0, h = 0, ax = 0, ay = 0;
    std::vector<uint8_t> px;
    std::vector<bool> opaque;
    bool Opaque(int x, int y) const { return opaque[(size_t)y * w + x]; }
    uint8_t At(int x, int y) const { return px[(size_t)y * w + x]; }
};

// Decodes frame i of a loaded frame set from its run coding; fails the test on bad rows.
Decoded Decode(const FrameImage& set, uint32_t i);

// The generated game folder, sized and loaded as the start-up does it.
class GameFolder : public ::testing::Test {
protected:
    void SetUp() override;
    // The sizing pass, the heap of exactly its budget and the load buffer; then every file loaded.
    void LoadEverything();

    std::string dir_ = GLISSARA_GAMEDIR;
    HWND window_ = nullptr;
    std::map<std::string, FrameImage> sets_;
    std::map<std::string, Image> pictures_;
    std::map<std::string, Wave> waves_;
    std::map<std::string, Palette> palettes_;
    FontImage matchFont_{};  // the second copy of the rink font
};

}  // namespace assettest
