// A grab of the screen shows the screen as it is at that moment, whatever another client
// drew, moved or unmapped since the grab before, and a shot still held keeps its pixels
// while the next is grabbed. Runs on a real X server: test_screen_grab.sh starts one.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/desktop.h"
#include "platform/x11/x11_desktop.h"

namespace {

// Another program on the same screen: one white window that it draws on and moves.
class OtherClient {
   public:
    OtherClient() : c_(xcb_connect(nullptr, nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const uint32_t values[] = {screen_->white_pixel, 1};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen_->root, 100, 100, 200, 150, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        gc_ = xcb_generate_id(c_);
        // A colour found neither in the window nor in the root window's weave (24-bit
        // true colour, as the test's server has).
        const uint32_t blue[] = {0x3366CC};
        xcb_create_gc(c_, gc_, window_, XCB_GC_FOREGROUND, blue);
    }
    ~OtherClient() { xcb_disconnect(c_); }

    // The window at its first place, white, and shown; back once the server has done it.
    void reset() {
        const uint32_t place[] = {100, 100};
        xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        xcb_map_window(c_, window_);
        xcb_clear_area(c_, 0, window_, 0, 0, 0, 0);
        sync();
    }
    void fill_square() {
        xcb_rectangle_t square{20, 20, 30, 30};
        xcb_poly_fill_rectangle(c_, window_, gc_, 1, &square);
        sync();
    }
    void move() {
        const uint32_t place[] = {400, 250};
        xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        sync();
    }
    void unmap() {
        xcb_unmap_window(c_, window_);
        sync();
    }
    void paint_root_corner() {
        xcb_rectangle_t corner{0, 0, 8, 8};
        xcb_poly_fill_rectangle(c_, screen_->root, gc_, 1, &corner);
        sync();
    }

    // The screen as this client gets it, 32-bit pixels with the unused byte dropped.
    QImage screen_now() {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            c_,
            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, 0, 0,
                          screen_->width_in_pixels, screen_->height_in_pixels, ~0u),
            nullptr);
        if (reply == nullptr) {
            return {};
        }
        QImage image(xcb_get_image_data(reply), screen_->width_in_pixels, screen_->height_in_pixels,
                     QImage::Format_RGB32);
        QImage copy = image.copy();
        free(reply);
        return copy;
    }

   private:
    void sync() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_connection_t* c_;
    xcb_screen_t* screen_;
    xcb_window_t window_;
    xcb_gcontext_t gc_;
};

bool same_pixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        const auto* row_a = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
        const auto* row_b = reinterpret_cast<const uint32_t*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if ((row_a[x] & 0xFFFFFFu) != (row_b[x] & 0xFFFFFFu)) {
                return false;
            }
        }
    }
    return true;
}

struct Change {
    const char* what;
    std::function<void(OtherClient&)> act;
};

TEST(ScreenGrab, IsTheScreenAsItIsAtTheGrab) {
    std::unique_ptr<Desktop> desktop = make_x11_desktop();
    OtherClient other;
    const Change cases[] = {
        {"nothing drawn", [](OtherClient&) {}},
        {"a square filled in a window", [](OtherClient& o) { o.fill_square(); }},
        {"a window moved", [](OtherClient& o) { o.move(); }},
        {"a window unmapped", [](OtherClient& o) { o.unmap(); }},
        {"the desktop itself painted", [](OtherClient& o) { o.paint_root_corner(); }},
    };
    for (const Change& c : cases) {
        SCOPED_TRACE(c.what);
        other.reset();
        QImage before = other.screen_now();
        // The grab before the change, so that a stale buffer would show.
        ASSERT_FALSE(desktop->grab_screen().empty());
        c.act(other);
        QImage expected = other.screen_now();
        ShotBytes shot = desktop->grab_screen();
        ASSERT_FALSE(shot.empty());
        EXPECT_TRUE(same_pixels(shot.image(), expected));
        // Otherwise the case would show nothing.
        EXPECT_EQ(same_pixels(before, expected), std::string(c.what) == "nothing drawn");
    }
}

// Shots are grabbed into pooled buffers: one still held is not grabbed over.
TEST(ScreenGrab, AShotStillHeldKeepsItsPixels) {
    std::unique_ptr<Desktop> desktop = make_x11_desktop();
    OtherClient other;
    other.reset();
    QImage at_first = other.screen_now();
    ShotBytes first = desktop->grab_screen();
    other.fill_square();
    ShotBytes second = desktop->grab_screen();
    EXPECT_TRUE(same_pixels(second.image(), other.screen_now()));
    EXPECT_TRUE(same_pixels(first.image(), at_first));
    EXPECT_FALSE(same_pixels(first.image(), second.image()));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != "xcb") {
        std::fprintf(stderr, "needs an X server: run it through test_screen_grab.sh\n");
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
