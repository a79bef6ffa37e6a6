// Paths of the game's data files: install path + "\data\" + name, in 260 wide characters.
#pragma once

#include "ravlib.h"

// Builds the path into out (260 characters); a name that would not fit leaves out empty.
void BuildDataPath(WCHAR* out, const WCHAR* name);
// Tells the player that the data file at path could not be written (its old content stays).
void ReportFailedWrite(const WCHAR* path);
