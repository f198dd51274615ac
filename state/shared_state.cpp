/*
 * Defines the shared globals, all starting zeroed or empty; release_globals empties only the shot,
 * the sound, the tool and the rectangle.
 */
#include "state/shared_state.h"

#include "platform/runtime/runtime.h"
#include "windows/window_refs.h"

ShotBytes current_shot;
ShotBytes capture_sound;

int pick_armed = 0;
int pick_event_count = 0;
long long pick_target_window = 0;
int pick_target_width = 0;
int pick_target_height = 0;
ScreenRect pick_normal_rect{};

int region_dragging = 0;
int region_anchor_x = 0;
int region_anchor_y = 0;

std::string editor_tool;
int editor_dragging = 0;
int editor_anchor_x = 0;
int editor_anchor_y = 0;

void release_globals() {
    current_shot = {};
    capture_sound = {};
    editor_tool.clear();
    pick_normal_rect = {};
}

// Reads the preview picture, not current_shot, so clearing the preview alone makes this false.
bool has_shot() {
    return !read_control_property(main_window::截图效果图片框, props::picture).empty();
}
