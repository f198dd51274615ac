#pragma once
// The screen's pixels grabbed into shots: through shared memory straight into pooled
// buffers that the shots keep, else by a plain request, else through Qt.

#include <xcb/xcb.h>

#include <QRect>
#include <memory>

#include "platform/runtime/shot_bytes.h"
#include "platform/x11/x11_screen_pixels.h"

// The primary screen, in device pixels.
QRect primary_screen_area();

struct ShmSegment;

class ScreenGrabber {
   public:
    // `c` is Qt's connection; null on another Qt platform, where Qt grabs the screen.
    explicit ScreenGrabber(xcb_connection_t* c);
    ~ScreenGrabber();
    ScreenGrabber(const ScreenGrabber&) = delete;
    ScreenGrabber& operator=(const ScreenGrabber&) = delete;

    // The area in device pixels, the part of it off the screen black; empty when the
    // screen's pixels cannot be read.
    ShotBytes grab(const QRect& area);

   private:
    struct Pool;
    ShotBytes grab_in_place(const QRect& area);
    ShotBytes grab_through_qt(const QRect& area);

    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* root_ = nullptr;
    bool has_shm_ = false;
    X11ScreenPixels pixels_;
    bool pixels_problem_told_ = false;
    // For screens whose pixels need converting: the server's rows land here first.
    std::unique_ptr<ShmSegment> shm_;
    std::shared_ptr<Pool> pool_;
};
