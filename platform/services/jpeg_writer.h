#pragma once
// Saving a picture as a JPEG file. The picture is encoded in memory with libjpeg-turbo and
// written whole to the file the user chose (a link there leads to the file meant).

#include <string>

#include "platform/runtime/shot_bytes.h"
#include "platform/services/file_write.h"

// Fails when the picture cannot be encoded or the file cannot be written, and says why.
WriteResult write_jpeg_file(const std::string& path, const ShotBytes& picture, int quality);
