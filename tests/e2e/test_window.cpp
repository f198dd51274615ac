// A foreign window for the end-to-end tests: a plain X11 client of a given title, place
// and size, painted in four quadrants of known colours (red, green, blue, yellow from the
// top left, clockwise), so that a shifted, cropped or scaled picture of it shows.
// Usage: test_window TITLE X Y WIDTH HEIGHT [resizable]

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void set_text(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
              const std::string& text) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8,
                        static_cast<uint32_t>(text.size()), text.data());
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r != nullptr ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(r);
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && !(argc == 7 && std::strcmp(argv[6], "resizable") == 0)) {
        std::fprintf(stderr, "usage: %s TITLE X Y WIDTH HEIGHT [resizable]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    const auto width = static_cast<uint16_t>(std::atoi(argv[4]));
    const auto height = static_cast<uint16_t>(std::atoi(argv[5]));

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    // The picture is the window's background, so the server itself paints every exposure.
    xcb_pixmap_t picture = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, picture, screen->root, width, height);
    const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF};
    const int16_t half_w = static_cast<int16_t>(width / 2);
    const int16_t half_h = static_cast<int16_t>(height / 2);
    const xcb_rectangle_t quadrants[4] = {
        {0, 0, static_cast<uint16_t>(half_w), static_cast<uint16_t>(half_h)},
        {half_w, 0, static_cast<uint16_t>(width - half_w), static_cast<uint16_t>(half_h)},
        {0, half_h, static_cast<uint16_t>(half_w), static_cast<uint16_t>(height - half_h)},
        {half_w, half_h, static_cast<uint16_t>(width - half_w),
         static_cast<uint16_t>(height - half_h)},
    };
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, picture, 0, nullptr);
    for (int i = 0; i < 4; ++i) {
        uint32_t value = colours[i];
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &value);
        xcb_poly_fill_rectangle(c, picture, gc, 1, &quadrants[i]);
    }

    xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {picture, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
    set_text(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    set_text(c, w, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), title);
    // A user-given place and a fixed size, unless asked to be resizable: the window
    // manager puts the frame there.
    uint32_t hints[18] = {};
    hints[0] = argc == 7 ? 1 | 2 : 1 | 2 | 16 | 32;  // USPosition, USSize, PMinSize, PMaxSize
    hints[1] = static_cast<uint32_t>(x);
    hints[2] = static_cast<uint32_t>(y);
    hints[3] = width;
    hints[4] = height;
    hints[5] = hints[7] = width;
    hints[6] = hints[8] = height;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    // A window manager that is still starting may drop the request: ask again until the
    // window is mapped.
    bool mapped = false;
    while (!mapped) {
        xcb_map_window(c, w);
        xcb_flush(c);
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        if (poll(&fd, 1, 300) < 0) {
            return 1;
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            mapped = mapped || (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
            free(event);
        }
        if (xcb_connection_has_error(c) != 0) {
            return 1;
        }
    }
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        free(event);
    }
    return 0;
}
