#pragma once
// Saving a picture as a JPEG file. The picture is encoded in memory with libjpeg-turbo and
// written whole under a temporary name in the same folder, which then replaces the file:
// the file named is either left as it was or holds the complete new picture.

#include <string>

#include "platform/shot_bytes.h"

// False when the picture cannot be encoded or the file cannot be written; `error` then
// tells why.
bool write_jpeg_file(const std::string& path, const ShotBytes& picture, int quality,
                     std::string* error);
