#pragma once
// Runtime commands that the handlers call: pictures, system queries, sound, message boxes
// and the input device.

#include <string>
#include <vector>

#include "platform/runtime/descriptions.h"
#include "platform/runtime/desktop.h"
#include "platform/runtime/numbers.h"

// pictures
ShotBytes take_screen_snapshot();
ShotBytes take_screen_snapshot(long long window_handle, int width, int height);
// The size of a picture held in memory, from its bytes; 0 when they are no picture.
int get_picture_width(const ShotBytes& picture);
int get_picture_height(const ShotBytes& picture);

// the program itself
std::string get_program_directory();
std::string get_program_file_name();

// system queries
std::vector<ProcessRecord> list_processes();
int get_screen_width();
int get_screen_height();
long long get_window_under_pointer();
// The window as shown, frame included; false, with `rect` untouched, when there is no such
// window.
bool get_window_rect(long long window, ScreenRect* rect);
// The window's restored (normal) rectangle where the window manager tells it, else the
// current one; false, with `rect` untouched, when there is no such window.
bool get_window_normal_rect(long long window, ScreenRect* rect);
// 0 for a top-level window.
long long get_window_parent(long long window);
void wait_milliseconds(int milliseconds);

// clipboard, sound and dialogs
// The picture becomes the clipboard's content; an empty one empties the clipboard.
void set_clipboard_picture(const ShotBytes& picture);
void play_sound_bytes(const ShotBytes& wav);
void show_message_box(const std::string& message, int buttons, const std::string& title = "");

// the input device and balloon tooltips
void init_input_device(ControlRef device, bool a, bool b, bool c);
void set_input_device_interval(ControlRef device, int milliseconds);
void enable_input_device(ControlRef device, int mode);
void attach_balloon_tooltip(ControlRef tooltip, ControlRef target, const std::string& text,
                            int style);
