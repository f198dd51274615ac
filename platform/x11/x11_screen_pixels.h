#pragma once
// How the X server sends the pixels of its screen, read from its set-up and its root
// window's visual. Internal to platform/.

#include <xcb/xcb.h>

#include <cstddef>
#include <string>

#include "platform/x11/screen_pixels.h"

struct X11ScreenPixels {
    ScreenPixelLayout layout;
    int scanline_pad = 32;  // rows are padded to a multiple of this many bits
    // An indexed visual: its colour map may change at any time, so it is read anew for
    // every grab.
    bool indexed = false;
    int colour_map_size = 0;
    // Why the screen's pixels cannot be read, in words for the user; "" when they can.
    std::string problem;

    std::size_t row_bytes(int width) const;
};

X11ScreenPixels read_screen_pixels(xcb_connection_t* c, const xcb_screen_t* screen);

// The colours of the screen's default colour map, into `pixels.layout.palette`.
void read_colour_map(xcb_connection_t* c, const xcb_screen_t* screen, X11ScreenPixels* pixels);
