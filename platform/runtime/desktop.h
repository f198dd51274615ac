#pragma once
// Everything that touches the user's desktop goes through this one interface: the X11
// desktop serves the program, a scripted desktop serves the unit tests. The runtime and
// the handlers never know which one runs.

#include <chrono>
#include <string>
#include <vector>

#include "platform/runtime/service_result.h"
#include "platform/runtime/shot_bytes.h"

using WindowHandle = long long;

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct ProcessRecord {
    int id = 0;
    std::string file_name;  // without its directory
};

class Desktop {
   public:
    virtual ~Desktop() = default;

    // the program itself
    virtual std::string program_directory() = 0;
    virtual std::string program_file_name() = 0;
    virtual std::vector<ProcessRecord> list_processes() = 0;
    [[noreturn]] virtual void end_process(int code) = 0;

    // the screen and its windows
    virtual int screen_width() = 0;
    virtual int screen_height() = 0;
    virtual ShotBytes grab_screen() = 0;
    virtual ShotBytes grab_window(WindowHandle window, int width, int height) = 0;
    virtual WindowHandle window_under_pointer() = 0;
    // The window as shown, frame included; false when there is no such window.
    virtual bool window_rect(WindowHandle window, ScreenRect* rect) = 0;
    // The restored rectangle where the window manager tells it, else the current one.
    virtual bool window_normal_rect(WindowHandle window, ScreenRect* rect) = 0;
    virtual WindowHandle window_parent(WindowHandle window) = 0;

    // time
    // Returns `milliseconds` after `from`.
    virtual void wait(int milliseconds, std::chrono::steady_clock::time_point from) = 0;
    // Returns once the window is really off the screen.
    virtual void window_hidden(WindowHandle window) = 0;

    // services
    virtual void set_clipboard_picture(const ShotBytes& picture) = 0;  // empty: emptied
    virtual void play_sound(const ShotBytes& wav) = 0;
    virtual void show_message(const std::string& text, const std::string& title) = 0;
    // The save dialog: the full path chosen, or "" when the user cancelled. `filter` is
    // "description|pattern|description|pattern...".
    virtual std::string ask_save_file_name(const std::string& filter,
                                           const std::string& preset) = 0;
    // The colour dialog; false when the user cancelled. Colours are 0x00BBGGRR.
    virtual bool ask_colour(int* colour) = 0;
    // One page to the default printer: the picture at (left, top), width x height, in
    // the printer's units. A missing or failing printer is reported, not told the user.
    virtual ServiceResult print_picture(const ShotBytes& picture, int left, int top, int width,
                                        int height) = 0;
    // Pointer motion and buttons anywhere on the screen; the pointer is also looked at
    // every `interval` ms, as a warped pointer makes no motion event.
    virtual void start_input_device(void (*motion)(), void (*button)(int code), int interval) = 0;
    // Keeps the window above others, or no longer, also across hiding and showing it.
    virtual void keep_above(WindowHandle window, bool above) = 0;
    // Pixels of the key colour become transparent and let the pointer through.
    virtual void set_colour_key(WindowHandle window, int colour) = 0;
};

Desktop& desktop();
void use_desktop(Desktop* desktop);
