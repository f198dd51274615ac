#pragma once
// The runtime: windows and controls made from their descriptions, run on Qt.
//
// It builds windows from their descriptions, keeps their properties, raises their events
// and runs the message loop. Every handler runs on the one UI thread, to its end, before
// the next event is raised. A window, control or property name that the descriptions do
// not hold stops a debug or test run at once and is logged in a release build.

#include <string>

#include "platform/runtime/descriptions.h"

void write_property_value(ControlRef control, const char* name, const Value& value);
Value read_property_value(ControlRef control, const char* name);

template <class T>
void write_control_property(ControlRef control, Property<T> property, const T& value) {
    write_property_value(control, property.name, Value(value));
}
inline void write_control_property(ControlRef control, Property<std::string> property,
                                   const char* value) {
    write_property_value(control, property.name, Value(std::string(value)));
}
template <class T>
T read_control_property(ControlRef control, Property<T> property) {
    Value value = read_property_value(control, property.name);
    if (const T* v = std::get_if<T>(&value)) {
        return *v;
    }
    return T{};
}

inline constexpr WindowRef no_parent{nullptr, nullptr};

// Builds the window, raises `created`, then shows it when its description says so.
// Modal: returns once the window has been destroyed; otherwise at once.
void load_window(WindowRef window, WindowRef parent, bool modal);
bool is_window_loaded(WindowRef window);
// A size in device pixels (a picture's, the screen's) in the units of the window's
// geometry: Qt's logical pixels, or device pixels for a window that shows the screen.
int to_window_units(WindowRef window, int device_pixels);
void destroy_window(WindowRef window);
// The X11 window id of a window or of a control that has a system window of its own.
long long get_window_handle(ControlRef control);
void set_focus(ControlRef control);
void move_control(ControlRef control, int left, int top, int width, int height);
// 0: to the front; 1 and 2: to the back.
void set_z_order(WindowRef window, int level);

void register_exit_routine(void (*routine)());
void load_start_window(WindowRef window);
int run_message_loop();
[[noreturn]] void end_process(int code);

// Raises a control's event as the runtime does, with the event's values.
void raise_control_event(ControlRef control, Event event, int a = 0, int b = 0, int c = 0);

// Makes the key colour of a loaded window (by its handle) transparent and click-through:
// only its controls of another colour show, and the desktop looks through the rest.
void set_window_colour_key(long long handle, int colour);

// Work the runtime may do in a pause of the program rather than at once, done within
// the pause: the system window of an overlay being loaded, so that showing it after its
// created handler is a bare map.
void do_work_put_off_to_pause();

// Closing every loaded window, for tests that start each case afresh.
void destroy_all_windows();
