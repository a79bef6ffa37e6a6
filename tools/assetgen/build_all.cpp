// Builds every file of the game folder in memory, in the order the program announces them.
#include "assets.h"

namespace assetgen {

// Collects the results of the separate builders into one GameData, which is returned by value and
// shares nothing with them. Frame sets and pictures are appended one at a time, so the order of
// the calls is the order in which anything walking those lists, such as the contact sheets, meets
// them.
GameData BuildAll() {
    GameData d;
    d.frameSets.push_back(BuildLogoFrames());
    d.frameSets.push_back(BuildTitleBars());
    d.frameSets.push_back(BuildTitleMenu());
    d.frameSets.push_back(BuildLargePanel());
    d.frameSets.push_back(BuildTrainingMenu());
    d.frameSets.push_back(BuildSmallPanel());
    d.frameSets.push_back(BuildVersusSetup());
    d.frameSets.push_back(BuildThrower());
    d.frameSets.push_back(BuildStones());
    d.frameSets.push_back(BuildShotPanel());
    d.frameSets.push_back(BuildPowerPanel1());
    d.frameSets.push_back(BuildPowerPanel2());
    d.frameSets.push_back(BuildGaugePanel());
    d.frameSets.push_back(BuildAimMarker());
    d.frameSets.push_back(BuildSweepFrames());
    d.frameSets.push_back(BuildResultsBoard());
    d.pictures.push_back(BuildSheet());
    d.pictures.push_back(BuildLoadingPicture());
    d.fonts = BuildGameFonts();
    // Palettes are listed by name only and carry no colours here; nine names serve sixteen frame
    // sets, so the lists cannot be paired by index.
    d.palettes = {"qv_int1.mpf", "cl_int_tb.mpf", "cl_int_m.mpf", "cl_sc.mpf", "cl_cd.mpf",
                  "cl_rk.mpf",   "cl_sp.mpf",     "cl_dv.mpf",    "cl_gmov.mpf"};
    d.sounds = BuildSounds();
    d.data = BuildDataFiles();
    return d;
}

}  // namespace assetgen
