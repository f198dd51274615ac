#include "platform/x11/x11_desktop.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/runtime/closed_by_others.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/qt_widgets.h"
#include "platform/services/dialogs.h"
#include "platform/services/message_box.h"
#include "platform/services/sound_player.h"
#include "platform/x11/clipboard_owner.h"
#include "platform/x11/input_device.h"
#include "platform/x11/screen_grabber.h"
#include "platform/x11/window_manager_hints.h"
#include "platform/x11/x11_window_tree.h"
#include "platform/x11/xcb_reply.h"

namespace {

xcb_connection_t* qt_connection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Sees every event of Qt's connection before Qt does. The input device's events that the
// server sent before it are raised first, so that a click reaches the window pick before
// it reaches a button; an overlay that leaves the screen is forgotten; and a window kept
// above others is kept so again when it is mapped.
class EventOrder : public QAbstractNativeEventFilter {
   public:
    EventOrder(xcb_connection_t* c, X11WindowTree* tree) : c_(c), tree_(tree) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        read_input_events();
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) == XCB_UNMAP_NOTIFY) {
            tree_->window_unmapped(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window);
        }
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            window_mapped(c_, reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
        }
        return false;
    }

   private:
    xcb_connection_t* c_;
    X11WindowTree* tree_;
};

class X11Desktop : public Desktop {
   public:
    X11Desktop() : c_(qt_connection()), grabber_(c_) {
        if (c_ != nullptr) {
            root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
            tree_ = std::make_unique<X11WindowTree>(c_, root_);
            order_ = std::make_unique<EventOrder>(c_, tree_.get());
            qApp->installNativeEventFilter(order_.get());
            close_windows_taken_away_by_others(c_);
        }
        // Once the message loop runs, so the main window is not kept waiting for it.
        QTimer::singleShot(0, qApp, [] { prepare_sound_output(); });
    }
    ~X11Desktop() override {
        if (order_ != nullptr && qApp != nullptr) {
            qApp->removeNativeEventFilter(order_.get());
        }
    }

    std::string program_directory() override {
        return QCoreApplication::applicationDirPath().toStdString();
    }
    std::string program_file_name() override {
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    }

    std::vector<ProcessRecord> list_processes() override {
        std::vector<ProcessRecord> records;
        QDir proc("/proc");
        for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool numeric = false;
            int pid = entry.toInt(&numeric);
            if (!numeric) {
                continue;
            }
            QString exe = QFileInfo("/proc/" + entry + "/exe").symLinkTarget();
            if (exe.isEmpty()) {
                continue;
            }
            if (exe.endsWith(" (deleted)")) {
                exe.chop(10);
            }
            // Executable names are listed with "exe" spelt "EXE", as the single-instance
            // rule compares them.
            records.push_back(
                {pid, replace_text(QFileInfo(exe).fileName().toStdString(), "exe", "EXE")});
        }
        return records;
    }

    [[noreturn]] void end_process(int code) override {
        std::fflush(nullptr);
        // The windows go first: handing the shot to a clipboard manager may take a moment,
        // and the program looks ended meanwhile.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            window->hide();
        }
        if (c_ != nullptr) {
            xcb_flush(c_);
        }
        // A shot stays pasteable after the program has gone where a clipboard manager runs.
        hand_over_clipboard_picture();
        if (c_ != nullptr) {
            xcb_flush(c_);
        }
        _exit(code);
    }

    int screen_width() override { return primary_screen_area().width(); }
    int screen_height() override { return primary_screen_area().height(); }

    ShotBytes grab_screen() override { return grabber_.grab(primary_screen_area()); }

    ShotBytes grab_window(WindowHandle window, int width, int height) override {
        ScreenRect r;
        if (width <= 0 || height <= 0 || !window_rect(window, &r)) {
            return {};
        }
        QRect area(r.left, r.top, width, height);
        if (tree_ == nullptr) {
            return grabber_.grab(area);
        }
        // Our own colour-keyed frame is not part of any window: it stays out of the shot.
        return tree_->without_overlays([&] { return grabber_.grab(area); });
    }

    WindowHandle window_under_pointer() override {
        return tree_ != nullptr ? tree_->window_under_pointer() : 0;
    }

    bool window_rect(WindowHandle window, ScreenRect* rect) override {
        return tree_ != nullptr && tree_->window_rect(window, rect);
    }

    bool window_normal_rect(WindowHandle window, ScreenRect* rect) override {
        return tree_ != nullptr && tree_->window_normal_rect(window, rect);
    }

    WindowHandle window_parent(WindowHandle window) override {
        return tree_ != nullptr ? tree_->window_parent(window) : 0;
    }

    void wait(int milliseconds, std::chrono::steady_clock::time_point from) override {
        // What the program asked of the server is on its way before the pause, so the
        // desktop repaints during it.
        if (c_ != nullptr) {
            xcb_flush(c_);
        }
        std::this_thread::sleep_until(from + std::chrono::milliseconds(milliseconds));
    }

    void window_hidden(WindowHandle window) override {
        if (c_ == nullptr) {
            return;
        }
        xcb_flush(c_);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < deadline) {
            Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(
                c_, xcb_get_window_attributes(c_, static_cast<xcb_window_t>(window)), nullptr));
            if (!a || a->map_state == XCB_MAP_STATE_UNMAPPED) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    void set_clipboard_picture(const ShotBytes& picture) override {
        offer_clipboard_picture(picture.image());
    }

    void play_sound(const ShotBytes& wav) override { play_wav_async(wav); }

    void show_message(const std::string& text, const std::string& title) override {
        show_message_box_over(window_for_dialogs(), text, title);
    }

    std::string ask_save_file_name(const std::string& filter, const std::string& preset) override {
        return ask_save_file_name_with_dialog(filter, preset);
    }
    bool ask_colour(int* colour) override { return ask_colour_with_dialog(colour); }
    ServiceResult print_picture(const ShotBytes& picture, int left, int top, int width,
                                int height) override {
        return print_picture_on_default_printer(picture, left, top, width, height);
    }

    void start_input_device(void (*motion)(), void (*button)(int code), int interval) override {
        if (c_ != nullptr) {
            ::start_input_device(motion, button, interval);
        }
    }

    void keep_above(WindowHandle window, bool above) override {
        if (c_ != nullptr && window > 0) {
            keep_window_above(c_, static_cast<xcb_window_t>(window), above);
        }
    }

    void set_colour_key(WindowHandle window, int) override {
        if (tree_ != nullptr) {
            tree_->add_overlay(window);
        }
        share_screen_colour_map(static_cast<xcb_window_t>(window));
    }

   private:
    // Qt gives every window a colour map of its own. Screenshot tools such as xwd read a
    // screen of several colour maps window by window and lay each one's rectangle whole
    // over the picture, its shape ignored: the cut-away parts of a colour-keyed window
    // came out black. With the screen's own map it is read with the screen, shape and all.
    void share_screen_colour_map(xcb_window_t window) {
        if (c_ == nullptr) {
            return;
        }
        Reply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
        // A colour map must be of the window's own visual.
        if (a && a->visual == root_->root_visual) {
            xcb_change_window_attributes(c_, window, XCB_CW_COLORMAP, &root_->default_colormap);
            xcb_flush(c_);
        }
    }

    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* root_ = nullptr;
    ScreenGrabber grabber_;
    std::unique_ptr<X11WindowTree> tree_;
    std::unique_ptr<EventOrder> order_;
};

}  // namespace

std::unique_ptr<Desktop> make_x11_desktop() {
    return std::make_unique<X11Desktop>();
}
