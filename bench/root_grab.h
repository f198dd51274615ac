#pragma once
// What the benchmarks on a real X server share: Qt's connection, a round trip, and the
// floor of a screen grab: the root window grabbed into a shared-memory segment attached
// beforehand, as a tool of our own would do it at the least.

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <chrono>
#include <cstddef>
#include <cstdlib>

inline xcb_connection_t* connection() {
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Every request sent before it has been carried out by the server.
inline void sync_with_server() {
    xcb_connection_t* c = connection();
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

class RootGrab {
   public:
    RootGrab() {
        xcb_connection_t* c = connection();
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        std::size_t bytes =
            static_cast<std::size_t>(screen_->width_in_pixels) * screen_->height_in_pixels * 4;
        int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        pixels_ = static_cast<unsigned char*>(shmat(id, nullptr, 0));
        segment_ = xcb_generate_id(c);
        free(xcb_request_check(c,
                               xcb_shm_attach_checked(c, segment_, static_cast<uint32_t>(id), 0)));
        shmctl(id, IPC_RMID, nullptr);
    }
    ~RootGrab() {
        xcb_shm_detach(connection(), segment_);
        shmdt(pixels_);
    }
    RootGrab(const RootGrab&) = delete;
    RootGrab& operator=(const RootGrab&) = delete;

    // Grabs the whole screen; milliseconds taken.
    double grab() {
        xcb_connection_t* c = connection();
        auto start = std::chrono::steady_clock::now();
        free(xcb_shm_get_image_reply(
            c,
            xcb_shm_get_image(c, screen_->root, 0, 0, screen_->width_in_pixels,
                              screen_->height_in_pixels, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_,
                              0),
            nullptr));
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    }

    // 32-bit pixels, top row first, as the last grab left them.
    const unsigned char* pixels() const { return pixels_; }
    int width() const { return screen_->width_in_pixels; }
    int height() const { return screen_->height_in_pixels; }

   private:
    xcb_screen_t* screen_;
    unsigned char* pixels_;
    xcb_shm_seg_t segment_;
};
