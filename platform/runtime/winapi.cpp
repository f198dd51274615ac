/*
 * Keeps pending clipboard state and per-window style values in memory, serves window geometry from
 * the desktop, and passes colour keys on to the runtime. A picture object holds a shot; each
 * read_object_number copies it under a new bitmap handle, which SetClipboardData then moves into
 * the pending clipboard picture. Only CloseClipboard hands that picture to the desktop.
 * SetLayeredWindowAttributes needs WS_EX_LAYERED to have been stored first through SetWindowLongA.
 */
#include "platform/runtime/winapi.h"

#include <map>

#include "platform/runtime/desktop.h"
#include "platform/runtime/runtime.h"

namespace {

// Picture objects and the bitmaps they yield, by number.
std::map<int, ShotBytes> picture_objects;
std::map<long long, ShotBytes> bitmaps;
// Both counters start at 1, so 0 is never a valid number and can signal failure.
int next_object = 1;
long long next_bitmap = 1;

// What the clipboard will hold when it is closed: one change of owner per copy.
bool clipboard_open = false;
// Set by EmptyClipboard or SetClipboardData; an open and close with neither between leaves the
// desktop clipboard untouched.
bool clipboard_changed = false;
ShotBytes clipboard_picture;

// Only values written through SetWindowLongA; any other window reads 0.
std::map<long long, std::int32_t> extended_styles;

}  // namespace

int create_picture_object(const ShotBytes& picture) {
    // Numbers are not reused: the first call gives 1, the next 2, even after release.
    int object = next_object++;
    picture_objects[object] = picture;
    return object;
}

long long read_object_number(int object, const char* /*name*/) {
    auto it = picture_objects.find(object);
    // A missing or empty picture yields handle 0.
    if (it == picture_objects.end() || it->second.empty()) {
        return 0;
    }
    long long handle = next_bitmap++;
    bitmaps[handle] = it->second;
    return handle;
}

void release_object(int object) {
    picture_objects.erase(object);
}

bool OpenClipboard(long long /*owner*/) {
    // A second open before a close fails.
    if (clipboard_open) {
        return false;
    }
    clipboard_open = true;
    clipboard_changed = false;
    clipboard_picture = {};
    return true;
}

bool EmptyClipboard() {
    if (!clipboard_open) {
        return false;
    }
    clipboard_changed = true;
    clipboard_picture = {};
    return true;
}

bool SetClipboardData(unsigned format, long long handle) {
    auto it = bitmaps.find(handle);
    // A bitmap handle can be placed once, since a successful call erases it.
    if (!clipboard_open || format != CF_BITMAP || it == bitmaps.end()) {
        return false;
    }
    // The bitmap belongs to the clipboard from now on.
    clipboard_picture = it->second;
    clipboard_changed = true;
    bitmaps.erase(it);
    return true;
}

bool CloseClipboard() {
    if (!clipboard_open) {
        return false;
    }
    clipboard_open = false;
    if (clipboard_changed) {
        // After EmptyClipboard alone the desktop gets an empty picture.
        desktop().set_clipboard_picture(clipboard_picture);
    }
    clipboard_picture = {};
    return true;
}

bool GetWindowRect(long long window, RECT* rect) {
    ScreenRect r;
    if (!desktop().window_rect(window, &r)) {
        return false;
    }
    *rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

bool GetWindowPlacement(long long window, WINDOWPLACEMENT* placement) {
    // The caller must set length to sizeof(WINDOWPLACEMENT), 44 bytes.
    if (placement->length != sizeof(WINDOWPLACEMENT)) {
        return false;
    }
    ScreenRect r;
    int show = 1;
    if (!desktop().window_normal_rect(window, &r, &show)) {
        return false;
    }
    placement->flags = 0;
    placement->showCmd = static_cast<std::uint32_t>(show);
    placement->ptMinPosition = {-1, -1};
    placement->ptMaxPosition = {-1, -1};
    placement->rcNormalPosition = {r.left, r.top, r.right, r.bottom};
    return true;
}

long long GetParent(long long window) {
    return desktop().window_parent(window);
}

std::int32_t GetWindowLongA(long long window, int index) {
    // Only the extended style index is kept; any other index reads 0.
    if (index != GWL_EXSTYLE) {
        return 0;
    }
    auto it = extended_styles.find(window);
    return it == extended_styles.end() ? 0 : it->second;
}

std::int32_t SetWindowLongA(long long window, int index, std::int32_t value) {
    std::int32_t old = GetWindowLongA(window, index);
    if (index == GWL_EXSTYLE) {
        extended_styles[window] = value;
    }
    return old;
}

bool SetLayeredWindowAttributes(long long window, std::uint32_t key, int /*alpha*/,
                                unsigned flags) {
    // Alpha is ignored; only the colour key flag has an effect.
    if ((GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_LAYERED) == 0) {
        return false;
    }
    if ((flags & LWA_COLORKEY) != 0) {
        set_window_colour_key(window, static_cast<int>(key));
    }
    return true;
}
