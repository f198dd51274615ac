#pragma once
// What the program asks of the window manager: windows kept above the others.

#include <xcb/xcb.h>

// Asks the window manager to keep the window above others, or no longer; the wish holds
// until changed, also after the window is hidden and shown again. `c` is Qt's connection.
void keep_window_above(xcb_connection_t* c, xcb_window_t window, bool above);

// To be called when a window of the program is mapped: the window manager forgets the
// wish when a window is hidden, so it is asked again.
void window_mapped(xcb_connection_t* c, xcb_window_t window);
