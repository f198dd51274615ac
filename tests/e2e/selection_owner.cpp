// Prints the window that owns an X11 selection, in decimal, or 0 when nobody owns it; for
// the end-to-end tests that wait for a clipboard manager to take CLIPBOARD_MANAGER.
// Usage: selection_owner SELECTION

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SELECTION\n", argv[0]);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 1;
    }
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(argv[1])), argv[1]), nullptr);
    xcb_get_selection_owner_reply_t* owner =
        atom != nullptr
            ? xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr)
            : nullptr;
    if (owner == nullptr) {
        std::fprintf(stderr, "cannot ask for the owner of %s\n", argv[1]);
        return 1;
    }
    std::printf("%u\n", owner->owner);
    free(owner);
    free(atom);
    xcb_disconnect(c);
    return 0;
}
