#pragma once
// Runtime commands that the handlers call: pictures, files, settings items, sound,
// dialogs and system queries.

#include <string>
#include <vector>

#include "platform/runtime/descriptions.h"
#include "platform/runtime/desktop.h"
#include "platform/runtime/numbers.h"
#include "platform/services/file_write.h"

// pictures
ShotBytes take_screen_snapshot();
ShotBytes take_screen_snapshot(long long window_handle, int width, int height);
int get_image_file_width(const std::string& path);
int get_image_file_height(const std::string& path);
// The size of a picture held in memory, from its bytes; 0 when they are no picture.
int get_picture_width(const ShotBytes& picture);
int get_picture_height(const ShotBytes& picture);

// files and settings items
std::string get_program_directory();
std::string get_program_file_name();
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

// system queries
std::vector<ProcessRecord> list_processes();
int get_screen_width();
int get_screen_height();
long long get_window_under_pointer();
void wait_milliseconds(int milliseconds);

// sound and dialogs
void play_sound_bytes(const ShotBytes& wav);
void show_message_box(const std::string& message, int buttons, const std::string& title = "");

// the input device and balloon tooltips
void init_input_device(ControlRef device, bool a, bool b, bool c);
void set_input_device_interval(ControlRef device, int milliseconds);
void enable_input_device(ControlRef device, int mode);
void attach_balloon_tooltip(ControlRef tooltip, ControlRef target, const std::string& text,
                            int style);
