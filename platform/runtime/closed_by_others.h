#pragma once
// Windows of the program that another program takes off the screen.

#include <xcb/xcb.h>

// From now on, a window of the program that another program unmaps or destroys counts
// as closed by the user: it gets a close request, and the program goes on from the window
// it was opened from. Windows the window manager iconifies, overlays (which put
// themselves back) and popups are left alone. `c` is Qt's own connection.
void close_windows_taken_away_by_others(xcb_connection_t* c);
