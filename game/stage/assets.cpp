// Storage of the game's asset slots; zero at program start, filled by the loaders at start-up.
#include "stage/assets.h"

AssetRecord Assets;

void ResetAssets() { Assets = AssetRecord{}; }
