#pragma once
// The desktop as the unit tests script it: a fake screen and window tree, dialog answers
// given in advance, and a record of everything the program did to the desktop.

#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime/desktop.h"

struct ProcessEnded {
    int code;
};

struct FakeWindow {
    ScreenRect rect;         // as shown, frame included
    ScreenRect normal_rect;  // restored
    WindowHandle parent = 0;
};

class ScriptedDesktop : public Desktop {
   public:
    ScriptedDesktop();

    // what the tests set
    QImage screen;  // the screen's pixels
    std::string file_name = "lanying";
    std::vector<ProcessRecord> processes;
    std::map<WindowHandle, FakeWindow> windows;
    WindowHandle under_pointer = 0;
    QTemporaryDir directory;  // the program directory
    // Run in every wait, as whatever the user does in a pause of the program.
    std::function<void()> during_wait;

    // what the program did, in order
    std::vector<std::string> log;
    std::vector<int> waits;
    int clipboard_changes = 0;
    ShotBytes clipboard;
    std::vector<ShotBytes> sounds;
    struct Message {
        std::string text;
        std::string title;
    };
    std::vector<Message> messages;
    // dialog answers, taken in order; none left: cancelled
    std::vector<std::string> save_answers;
    struct SaveDialog {
        std::string filter;
        std::string preset;
    };
    std::vector<SaveDialog> save_dialogs;
    std::vector<int> colour_answers;
    struct PrintedPage {
        ShotBytes picture;
        int left, top, width, height;
    };
    std::vector<PrintedPage> printed;
    // Why the printer takes no job; empty while it takes every page.
    std::string print_problem;
    int grabs = 0;
    // Whether MainWindow-like windows were on the screen at the moment of each grab.
    std::vector<bool> main_window_visible_at_grab;
    bool (*is_main_window_visible)() = nullptr;

    std::string program_directory() override;
    std::string program_file_name() override { return file_name; }
    std::vector<ProcessRecord> list_processes() override { return processes; }
    [[noreturn]] void end_process(int code) override;
    int screen_width() override { return screen.width(); }
    int screen_height() override { return screen.height(); }
    ShotBytes grab_screen() override;
    ShotBytes grab_window(WindowHandle window, int width, int height) override;
    WindowHandle window_under_pointer() override { return under_pointer; }
    bool window_rect(WindowHandle window, ScreenRect* rect) override;
    bool window_normal_rect(WindowHandle window, ScreenRect* rect) override;
    WindowHandle window_parent(WindowHandle window) override;
    void wait(int milliseconds, std::chrono::steady_clock::time_point from) override;
    void window_hidden(WindowHandle window) override;
    void set_clipboard_picture(const ShotBytes& picture) override;
    void play_sound(const ShotBytes& wav) override;
    void show_message(const std::string& text, const std::string& title) override;
    std::string ask_save_file_name(const std::string& filter, const std::string& preset) override;
    bool ask_colour(int* colour) override;
    ServiceResult print_picture(const ShotBytes& picture, int left, int top, int width,
                                int height) override;
    void start_input_device(void (*motion)(), void (*button)(int code), int interval) override;
    void keep_above(WindowHandle window, bool above) override { kept_above[window] = above; }
    void set_colour_key(WindowHandle window, int colour) override;

    // the input device, driven by the tests
    void (*input_motion)() = nullptr;
    void (*input_button)(int) = nullptr;
    int input_interval = 0;
    std::map<WindowHandle, int> colour_keys;
    std::map<WindowHandle, bool> kept_above;
};

// A picture of the given size with a different colour at every pixel, so that any shift
// or crop shows.
QImage patterned_picture(int width, int height);
