#pragma once
// The state that outlives one event and that several subsystems read.

#include <string>

#include "platform/runtime/desktop.h"
#include "platform/runtime/shot_bytes.h"

// The latest full-screen or window shot; the source of the clipboard copy.
extern ShotBytes current_shot;
// The capture sound, a WAV file carried in the program.
extern ShotBytes capture_sound;

// Whether the main window's preview shows a shot, the one that zooming, editing, saving
// and printing work on.
bool has_shot();

// window pick
extern int pick_armed;
extern int pick_event_count;
extern long long pick_target_window;
extern int pick_target_width;
extern int pick_target_height;
// The normal rectangle of the window under the pointer, as last read.
extern ScreenRect pick_normal_rect;

// region capture
extern int region_dragging;
extern int region_anchor_x;
extern int region_anchor_y;

// editor
extern std::string editor_tool;
extern int editor_dragging;
extern int editor_anchor_x;
extern int editor_anchor_y;

// Releases what the globals hold; the exit routine.
void release_globals();
