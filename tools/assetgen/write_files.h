// Turns the generated game folder into files through the format writers.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "assets.h"

namespace assetgen {

// Every file of the game folder, by path relative to it ("picture/cl_stn.msf"), in name order.
bool EncodeAll(const GameData& data, std::map<std::string, std::vector<uint8_t>>* files, std::string* error);

// Writes the files under dir, creating picture/, sound/ and data/, and removes any other file
// in those three folders (a game folder holds exactly what the program uses).
bool WriteGameFolder(const std::map<std::string, std::vector<uint8_t>>& files, const std::string& dir,
                     std::string* error);

}  // namespace assetgen
