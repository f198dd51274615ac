#pragma once
// Files and settings items: the program's own files, the settings file and the resources
// built into the program.

#include <string>

#include "platform/runtime/shot_bytes.h"
#include "platform/services/file_write.h"

ShotBytes read_file_bytes(const std::string& path);
// A file of the program's own folder (the scratch file): a link there is replaced, never
// written through.
WriteResult write_file_bytes(const std::string& path, const ShotBytes& bytes);
// An item of the settings file: "" when the file, its section or its key is missing, and
// when the file is no regular file of at most 1 MB or cannot be read.
std::string read_ini_item(const std::string& file, const std::string& section,
                          const std::string& key);
// Changes the item's line, or adds the item and its section, and keeps every other byte of
// the file. A file that cannot be read whole is not written.
WriteResult write_ini_item(const std::string& file, const std::string& section,
                           const std::string& key, const std::string& value);
ShotBytes load_resource_bytes(const char* path);
