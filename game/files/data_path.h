// Paths of the game's data files: install path + "\data\" + name, in 260 wide characters.
#pragma once

#include "ravlib.h"

// Builds the path into out (260 characters); a name that would not fit leaves out empty.
void BuildDataPath(WCHAR* out, const WCHAR* name);
