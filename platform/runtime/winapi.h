#pragma once
// The few system calls the capture code makes directly, in the shape the handlers expect,
// carried out on the X11 desktop.

#include <cstdint>

#include "platform/runtime/shot_bytes.h"

struct POINT {
    std::int32_t x;
    std::int32_t y;
};
struct RECT {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};
struct WINDOWPLACEMENT {
    std::uint32_t length;
    std::uint32_t flags;
    std::uint32_t showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44);

inline constexpr unsigned CF_BITMAP = 2;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr std::int32_t WS_EX_LAYERED = 0x80000;
inline constexpr unsigned LWA_COLORKEY = 1;

bool OpenClipboard(long long owner);
bool EmptyClipboard();
bool SetClipboardData(unsigned format, long long handle);
bool CloseClipboard();

bool GetWindowRect(long long window, RECT* rect);
bool GetWindowPlacement(long long window, WINDOWPLACEMENT* placement);
long long GetParent(long long window);
std::int32_t GetWindowLongA(long long window, int index);
std::int32_t SetWindowLongA(long long window, int index, std::int32_t value);
bool SetLayeredWindowAttributes(long long window, std::uint32_t key, int alpha, unsigned flags);

// A picture object turns picture bytes into a bitmap whose handle the clipboard takes.
int create_picture_object(const ShotBytes& picture);
long long read_object_number(int object, const char* name);
void release_object(int object);
