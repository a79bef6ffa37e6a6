// The generated game folder in memory: frame sets, pictures, fonts, sounds and data files,
// and the builders that draw or compose each of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"

namespace assetgen {

struct FramePointXY {
    int x, y;
};

struct Frame {
    Raster image;
    int ax = 0, ay = 0;  // anchor: the frame pixel placed on the drawing position
    std::vector<FramePointXY> points;
};

struct FrameSet {
    std::string name;  // e.g. "cl_stn.msf"
    std::vector<Frame> frames;
};

// A MIF picture or MFF font: one strip of equal-width cells.
struct Strip {
    std::string name;
    Raster image;
    int cellWidth = 0;
};

struct Sound {
    std::string name;
    std::vector<int16_t> samples;  // 11025 Hz mono
    bool wav = false;              // written as a RIFF WAVE file for the platform's player
    uint32_t extraHeap = 0;        // declared on top of what the load takes (global reserve)
};

struct DataFile {
    std::string name;  // under data/
    std::vector<uint8_t> bytes;
};

struct GameData {
    std::vector<FrameSet> frameSets;
    std::vector<Strip> pictures;  // MIF
    std::vector<Strip> fonts;     // MFF
    std::vector<std::string> palettes;
    std::vector<Sound> sounds;
    std::vector<DataFile> data;
};

// A frame cut from a screen-sized composition: rectangle (left, top, right, bottom inclusive)
// of the screen, for a frame drawn at (drawX, drawY).
struct Rect {
    int l, t, r, b;
    int W() const { return r - l + 1; }
    int H() const { return b - t + 1; }
};
Frame CutFrame(const Canvas& screen, Rect rect, int drawX, int drawY, bool opaque);
// A sprite from a canvas whose anchor pixel is (ax, ay).
Frame SpriteFrame(const Canvas& canvas, int ax, int ay);

// Builders, one per file (or group of files that share their art).
FrameSet BuildLogoFrames();              // qv_int1.msf
Strip BuildLoadingPicture();             // qv_int1_ld.mif
FrameSet BuildTitleBars();               // cl_int_tb.msf
FrameSet BuildTitleMenu();               // cl_int_m.msf
FrameSet BuildLargePanel();              // cl_sc.msf
FrameSet BuildTrainingMenu();            // cl_trn.msf
FrameSet BuildSmallPanel();              // cl_cd.msf
FrameSet BuildVersusSetup();             // cl_end.msf
FrameSet BuildThrower();                 // cl_pl.msf
FrameSet BuildStones();                  // cl_stn.msf
FrameSet BuildShotPanel();               // cl_sp.msf
FrameSet BuildPowerPanel1();             // cl_dv_1.msf
FrameSet BuildPowerPanel2();             // cl_dv_2.msf
FrameSet BuildGaugePanel();              // cl_dv_3.msf
FrameSet BuildAimMarker();               // cl_pnt.msf
FrameSet BuildSweepFrames();             // cl_rk_mn.msf
FrameSet BuildResultsBoard();            // cl_gmov.msf
Strip BuildSheet();                      // cl_rk.mif
// The sheet, built once and shared as the backdrop of the panels that open over it.
const Strip& SheetStrip();
std::vector<Strip> BuildGameFonts();     // cl_rk_ft.mff, cl_int_ft.mff, cl_gmov_ft.mff
std::vector<Sound> BuildSounds();        // every MWF and the logo WAV
std::vector<DataFile> BuildDataFiles();  // cl_gm.cgd, cl_score.csd, cl_trai.ctd

GameData BuildAll();

// Shared pieces of art (figures.cpp): the demonstration hand, pointing or pressing, with
// its fingertip at (2, 1) of a 24 x 28 frame.
Frame HandFrame(bool pressing);
// The eight sweeper frames (Blue 10-13, Red 14-17 of the sweeping set), 10-13 with their
// 31-entry brush-phase point lists.
std::vector<Frame> BuildSweepers();
// A stone of a team seen from above, handle turned by angle (radians), on a transparent
// canvas of size x size with its centre at (size / 2, size / 2) scaled by the factor.
Canvas StoneCanvas(int team, float angle, int size, float scale);

// The title screen's middle picture with the menu unfolded by t (0 closed, 1 open), used by
// the title menu and as the backdrop of the panels (menus.cpp). 240 x 320, screen coordinates.
struct TitleState {
    float open = 1.0f;
    int pressed = -1;  // 0..3 mode buttons, 4 quit
    bool effectsOff = false, musicOff = false;
};
Canvas TitleScreen(const TitleState& state);

// The lesson table (data_files.cpp), shared with the training menu's previews.
struct Lesson {
    uint8_t firstRed, secondRed, team;
    float x1, y1, x2, y2, aimX, aimY, spin, power;
    const char* label;
};
extern const Lesson kLessons[10];

}  // namespace assetgen
