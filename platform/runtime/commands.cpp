/*
 * Passes the handlers' system, picture, sound and message calls on to one Desktop, which
 * use_desktop installs and desktop() returns. desktop() dereferences that pointer unchecked, so
 * use_desktop must be given a desktop before any command runs. The input device keeps its state
 * here: init_input_device records the control, set_input_device_interval records the period, and
 * enable_input_device starts the desktop's device with callbacks that raise the device's events on
 * that recorded control.
 */
#include "platform/runtime/commands.h"

#include <QImage>
#include <chrono>

#include "platform/runtime/qt_widgets.h"
#include "platform/runtime/runtime.h"

namespace {
// Stays null until use_desktop is called.
Desktop* current_desktop = nullptr;
}  // namespace

Desktop& desktop() {
    return *current_desktop;
}
void use_desktop(Desktop* d) {
    current_desktop = d;
}

ShotBytes take_screen_snapshot() {
    return desktop().grab_screen();
}
ShotBytes take_screen_snapshot(long long window_handle, int width, int height) {
    return desktop().grab_window(window_handle, width, height);
}

// ShotBytes that do not decode give a null QImage, whose width and height are 0.
int get_picture_width(const ShotBytes& picture) {
    return picture.image().width();
}
int get_picture_height(const ShotBytes& picture) {
    return picture.image().height();
}

std::string get_program_directory() {
    return desktop().program_directory();
}
std::string get_program_file_name() {
    return desktop().program_file_name();
}
std::vector<ProcessRecord> list_processes() {
    return desktop().list_processes();
}
int get_screen_width() {
    return desktop().screen_width();
}
int get_screen_height() {
    return desktop().screen_height();
}
long long get_window_under_pointer() {
    return desktop().window_under_pointer();
}
bool get_window_rect(long long window, ScreenRect* rect) {
    return desktop().window_rect(window, rect);
}
bool get_window_normal_rect(long long window, ScreenRect* rect) {
    return desktop().window_normal_rect(window, rect);
}
long long get_window_parent(long long window) {
    return desktop().window_parent(window);
}
void wait_milliseconds(int milliseconds) {
    // The start time is taken before the put-off work runs and is passed along, so the desktop
    // receives the moment of the call rather than the moment after that work.
    auto from = std::chrono::steady_clock::now();
    do_work_put_off_to_pause();
    desktop().wait(milliseconds, from);
}
void set_clipboard_picture(const ShotBytes& picture) {
    desktop().set_clipboard_picture(picture);
}
void play_sound_bytes(const ShotBytes& wav) {
    desktop().play_sound(wav);
}

// The buttons argument is ignored: only the message and the title reach the desktop.
void show_message_box(const std::string& message, int /*buttons*/, const std::string& title) {
    desktop().show_message(message, title);
}

namespace {
// The device raises its events on the control it was set up on.
ControlRef input_device{};
// Used if no interval has been set before the device is enabled.
int input_device_interval = 50;

void on_device_motion() {
    raise_control_event(input_device, Event::input_motion);
}
void on_device_button(int code) {
    raise_control_event(input_device, Event::input_button, code);
}
}  // namespace

// The three flags are ignored, and a later call replaces the control that events are raised on.
void init_input_device(ControlRef device, bool, bool, bool) {
    input_device = device;
}

// Only stored here; it reaches the desktop at the next enable_input_device call.
void set_input_device_interval(ControlRef, int milliseconds) {
    input_device_interval = milliseconds;
}

void enable_input_device(ControlRef, int) {
    // A null window means init_input_device has not run yet, so enabling before it does nothing.
    if (input_device.window == nullptr) {
        return;
    }
    // The desktop starts its device once, however often it is enabled.
    desktop().start_input_device(on_device_motion, on_device_button, input_device_interval);
}

// The tooltip control and the style are ignored: the text becomes the target widget's Qt tooltip,
// and an unknown target or one without a widget is left as it is.
void attach_balloon_tooltip(ControlRef, ControlRef target, const std::string& text, int) {
    if (ControlImpl* c = find_control(target)) {
        if (QWidget* w = c->widget()) {
            w->setToolTip(QString::fromStdString(text));
        }
    }
}
