#pragma once

#include <string>

// The name a shot is saved under: the chosen name, with ".jpg" appended unless its last
// four characters are exactly ".jpg" (so "shot.JPG" becomes "shot.JPG.jpg").
std::string jpeg_file_name(const std::string& chosen);
