/*
 * Implements the Desktop interface on X11 through Qt's own xcb connection, falling back to Qt
 * calls when that connection or a 24-bit screen is missing. Screen grabs go through MIT-SHM into
 * shared memory when the server has it, then through plain GetImage, then through QScreen.
 * Whole-screen grabs land straight in per-picture segments that are reused once no picture holds
 * them. Window queries use the X geometry of the window alone. Global pointer input comes from
 * XInput 2 raw events on a second connection, read on Qt's event loop.
 */
#include "platform/x11_desktop.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/clipboard_picture.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"
#include "platform/sound_player.h"

namespace {

// Null when Qt runs on another platform; every method then takes its fallback or does nothing.
xcb_connection_t* qt_connection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// One shared-memory segment, kept between captures and grown when the screen grows.
struct ShmSegment {
    xcb_shm_seg_t id = 0;
    unsigned char* address = nullptr;
    std::size_t size = 0;

    // The segment only grows: a big enough one is kept as it is, otherwise the old one is dropped
    // and a new one of exactly the wanted size is made and attached on the server.
    bool ensure(xcb_connection_t* c, std::size_t wanted) {
        if (size >= wanted) {
            return true;
        }
        release(c);
        int shmid = shmget(IPC_PRIVATE, wanted, IPC_CREAT | 0600);
        if (shmid < 0) {
            return false;
        }
        void* at = shmat(shmid, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1)) {
            shmctl(shmid, IPC_RMID, nullptr);
            return false;
        }
        id = xcb_generate_id(c);
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_shm_attach_checked(c, id, static_cast<uint32_t>(shmid), 0));
        // Marked for removal at once: the segment goes when the last user detaches, even
        // if the program is killed.
        shmctl(shmid, IPC_RMID, nullptr);
        // On failure the local mapping goes too and size stays 0, so the next call tries again.
        if (error != nullptr) {
            free(error);
            shmdt(at);
            id = 0;
            return false;
        }
        address = static_cast<unsigned char*>(at);
        size = wanted;
        return true;
    }

    // Detaches on both sides; with no mapping only the fields are reset.
    void release(xcb_connection_t* c) {
        if (address != nullptr) {
            xcb_shm_detach(c, id);
            shmdt(address);
        }
        address = nullptr;
        size = 0;
    }
};

// Shared memory that one picture's bytes live in: the X server grabs the screen straight
// into it, after room for the picture's header, so a screen-sized shot costs no copy.
struct PictureSegment {
    xcb_shm_seg_t id = 0;
    unsigned char* address = nullptr;
    std::size_t size = 0;

    ~PictureSegment() {
        if (address != nullptr) {
            shmdt(address);
        }
    }

    // Returns null if the memory cannot be made or the server will not attach it; once attached,
    // the id is dropped on the server side in free_segment.
    static std::shared_ptr<PictureSegment> make(xcb_connection_t* c, std::size_t size) {
        auto segment = std::make_shared<PictureSegment>();
        int shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (shmid < 0) {
            return nullptr;
        }
        void* at = shmat(shmid, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1)) {
            shmctl(shmid, IPC_RMID, nullptr);
            return nullptr;
        }
        segment->address = static_cast<unsigned char*>(at);
        segment->size = size;
        segment->id = xcb_generate_id(c);
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_shm_attach_checked(c, segment->id, static_cast<uint32_t>(shmid), 0));
        shmctl(shmid, IPC_RMID, nullptr);
        if (error != nullptr) {
            free(error);
            return nullptr;
        }
        return segment;
    }
};

// Copies 32-bit pixels with the unused byte set, so the picture is opaque everywhere.
void copy_opaque(unsigned char* to, const unsigned char* from, std::size_t pixels) {
    auto* d = reinterpret_cast<std::uint32_t*>(to);
    auto* s = reinterpret_cast<const std::uint32_t*>(from);
    for (std::size_t i = 0; i < pixels; ++i) {
        // The top byte is the one not used for colour, so 0x00336699 becomes 0xFF336699.
        d[i] = s[i] | 0xFF000000u;
    }
}

class X11Desktop : public Desktop {
   public:
    // The root is the first screen of the connection; MIT-SHM presence is read from the extension
    // data xcb keeps per connection.
    X11Desktop() : c_(qt_connection()) {
        if (c_ != nullptr) {
            root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
            const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c_, &xcb_shm_id);
            has_shm_ = shm != nullptr && shm->present;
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
        // Only numeric entries are processes; an entry whose exe link cannot be read, as for
        // kernel threads or processes of other users, is skipped.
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
            // A replaced or deleted executable's link ends in " (deleted)", ten characters.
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

    // Buffers of stdio and X are flushed by hand because _exit runs no destructors and no atexit
    // handlers.
    [[noreturn]] void end_process(int code) override {
        std::fflush(nullptr);
        if (c_ != nullptr) {
            xcb_flush(c_);
        }
        _exit(code);
    }

    // Qt's logical geometry is scaled to device pixels, e.g. 1280x720 at ratio 1.5 gives
    // 1920x1080; the size is rounded and the origin truncated.
    QRect screen_rect() {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) {
            return {};
        }
        QRect g = screen->geometry();
        qreal ratio = screen->devicePixelRatio();
        return QRect(num::truncate(g.x() * ratio), num::truncate(g.y() * ratio),
                     static_cast<int>(std::lround(g.width() * ratio)),
                     static_cast<int>(std::lround(g.height() * ratio)));
    }

    int screen_width() override { return screen_rect().width(); }
    int screen_height() override { return screen_rect().height(); }

    ShotBytes grab_screen() override { return grab_area(screen_rect()); }

    // Only the window's top-left is taken from X; the area grabbed has the caller's width and
    // height.
    ShotBytes grab_window(WindowHandle window, int width, int height) override {
        ScreenRect r;
        if (width <= 0 || height <= 0 || !window_rect(window, &r)) {
            return {};
        }
        return grab_area(QRect(r.left, r.top, width, height));
    }

    // The child of the root holding the pointer, that is a top-level or frame window, or 0 when
    // over the bare root or on any failure.
    WindowHandle window_under_pointer() override {
        if (c_ == nullptr) {
            return 0;
        }
        xcb_query_pointer_reply_t* reply =
            xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_->root), nullptr);
        if (reply == nullptr) {
            return 0;
        }
        WindowHandle child = reply->child;
        free(reply);
        return child;
    }

    // The window's origin is translated to root coordinates and its geometry size added, e.g.
    // origin 100,50 with 640x480 gives 100,50 to 740,530; the border is not counted.
    bool window_rect(WindowHandle window, ScreenRect* rect) override {
        if (c_ == nullptr || window == 0) {
            return false;
        }
        auto w = static_cast<xcb_window_t>(window);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        if (g == nullptr) {
            return false;
        }
        xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, w, root_->root, 0, 0), nullptr);
        if (t == nullptr) {
            free(g);
            return false;
        }
        *rect = {t->dst_x, t->dst_y, t->dst_x + g->width, t->dst_y + g->height};
        free(g);
        free(t);
        return true;
    }

    // Every window counts as shown normally, with its current rectangle.
    bool window_normal_rect(WindowHandle window, ScreenRect* rect, int* show_command) override {
        *show_command = 1;
        return window_rect(window, rect);
    }

    WindowHandle window_parent(WindowHandle) override { return 0; }

    // Flushed first so requests made before the pause reach the server during it.
    void wait(int milliseconds) override {
        if (c_ != nullptr) {
            xcb_flush(c_);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    // Polls the map state every 2 ms for at most 500 ms; a failed query counts as unmapped, and on
    // timeout it returns anyway.
    void window_hidden(WindowHandle window) override {
        if (c_ == nullptr) {
            return;
        }
        xcb_flush(c_);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < deadline) {
            xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
                c_, xcb_get_window_attributes(c_, static_cast<xcb_window_t>(window)), nullptr);
            bool mapped = a != nullptr && a->map_state != XCB_MAP_STATE_UNMAPPED;
            free(a);
            if (!mapped) {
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
        QMessageBox box;
        box.setWindowTitle(QString::fromStdString(title));
        box.setText(QString::fromStdString(text));
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    }

    std::string ask_save_file_name(const std::string& filter, const std::string& preset) override {
        return ask_save_file_name_with_dialog(filter, preset);
    }
    bool ask_colour(int* colour) override { return ask_colour_with_dialog(colour); }
    void print_picture(const ShotBytes& picture, int left, int top, int width,
                       int height) override {
        print_picture_on_default_printer(picture, left, top, width, height);
    }

    void start_input_device(void (*motion)(), void (*button)(int code)) override;

    void set_colour_key(WindowHandle, int) override {}

   private:
    // A segment that no picture uses any more, or a new one.
    std::shared_ptr<PictureSegment> free_segment(std::size_t size) {
        // A use count of 1 means only segments_ holds it, so no picture still reads its bytes.
        for (const std::shared_ptr<PictureSegment>& segment : segments_) {
            if (segment.use_count() == 1 && segment->size >= size) {
                return segment;
            }
        }
        // Free segments too small for this size are let go, by the X server too.
        std::erase_if(segments_, [this](const std::shared_ptr<PictureSegment>& segment) {
            if (segment.use_count() != 1) {
                return false;
            }
            xcb_shm_detach(c_, segment->id);
            return true;
        });
        // On failure segments_ stays as trimmed above and null is returned.
        std::shared_ptr<PictureSegment> segment = PictureSegment::make(c_, size);
        if (segment != nullptr) {
            segments_.push_back(segment);
        }
        return segment;
    }

    // The area, all on the screen, grabbed into the picture's own memory. The byte beside
    // each pixel stays as the server gives it: pictures are read as 32-bit RGB, which
    // leaves that byte out, as BMP readers do.
    ShotBytes grab_straight(const QRect& area) {
        // The server puts the pixels only at an aligned place; the header goes before.
        constexpr std::size_t pixels_at = 64;
        // For a 1920x1080 area this is 8,294,400 bytes, so the segment needs 8,294,464.
        std::size_t pixels = static_cast<std::size_t>(area.width()) * area.height() * 4;
        std::shared_ptr<PictureSegment> segment = free_segment(pixels_at + pixels);
        if (segment == nullptr) {
            return {};
        }
        xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
            c_,
            xcb_shm_get_image(c_, root_->root, static_cast<int16_t>(area.x()),
                              static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                              static_cast<uint16_t>(area.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                              segment->id, pixels_at),
            nullptr);
        if (reply == nullptr) {
            return {};
        }
        free(reply);
        // The picture starts bmp_header_size bytes before the pixels, inside the room left at the
        // front, and is given the segment so that free_segment sees it in use while it is held.
        return ShotBytes::wrap_bmp(segment->address + pixels_at - bmp_header_size, area.width(),
                                   area.height(), segment);
    }

    ShotBytes grab_area(const QRect& area) {
        if (area.isEmpty()) {
            return {};
        }
        // The copies below assume 4 bytes per pixel, so shallower screens go through Qt.
        if (c_ == nullptr || root_->root_depth < 24) {
            return grab_through_qt(area);
        }
        // The part of the area off the screen stays black.
        QRect on_screen = area & QRect(0, 0, root_->width_in_pixels, root_->height_in_pixels);
        // Only a fully on-screen area can use the per-picture path; if it fails, the copying path
        // below is tried.
        if (on_screen == area && has_shm_) {
            if (ShotBytes shot = grab_straight(area); !shot.empty()) {
                return shot;
            }
        }
        unsigned char* pixels = nullptr;
        ShotBytes shot = ShotBytes::make_bmp(area.width(), area.height(), &pixels);
        // Areas partly off the screen start as opaque black, zero colour with the top byte 0xFF.
        if (on_screen != area) {
            std::memset(pixels, 0, static_cast<std::size_t>(area.width()) * area.height() * 4);
            for (std::size_t i = 0; i < static_cast<std::size_t>(area.width()) * area.height();
                 ++i) {
                pixels[i * 4 + 3] = 0xFF;
            }
        }
        if (on_screen.isEmpty()) {
            return shot;
        }
        std::size_t bytes = static_cast<std::size_t>(on_screen.width()) * on_screen.height() * 4;
        const unsigned char* source = nullptr;
        xcb_get_image_reply_t* plain = nullptr;
        // The shared segment serves as a staging buffer, reused and grown across grabs.
        if (has_shm_ && shm_.ensure(c_, bytes)) {
            xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
                c_,
                xcb_shm_get_image(c_, root_->root, static_cast<int16_t>(on_screen.x()),
                                  static_cast<int16_t>(on_screen.y()),
                                  static_cast<uint16_t>(on_screen.width()),
                                  static_cast<uint16_t>(on_screen.height()), ~0u,
                                  XCB_IMAGE_FORMAT_Z_PIXMAP, shm_.id, 0),
                nullptr);
            if (reply != nullptr) {
                source = shm_.address;
                free(reply);
            }
        }
        if (source == nullptr) {
            plain = xcb_get_image_reply(
                c_,
                xcb_get_image(
                    c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_->root, static_cast<int16_t>(on_screen.x()),
                    static_cast<int16_t>(on_screen.y()), static_cast<uint16_t>(on_screen.width()),
                    static_cast<uint16_t>(on_screen.height()), ~0u),
                nullptr);
            // A reply shorter than the pixels asked for could not be copied, so Qt takes over.
            if (plain == nullptr ||
                static_cast<std::size_t>(xcb_get_image_data_length(plain)) < bytes) {
                free(plain);
                return grab_through_qt(area);
            }
            source = xcb_get_image_data(plain);
        }
        // E.g. area (-100,0,300,200) on a 1920x1080 screen gives on_screen (0,0,200,200), dx 100
        // and dy 0, so each source row of 200 pixels lands 400 bytes into its 1200-byte
        // destination row.
        int row = area.width() * 4;
        int dx = on_screen.x() - area.x();
        int dy = on_screen.y() - area.y();
        if (on_screen == area) {
            copy_opaque(pixels, source, bytes / 4);
        } else {
            for (int y = 0; y < on_screen.height(); ++y) {
                copy_opaque(pixels + (y + dy) * row + dx * 4, source + y * on_screen.width() * 4,
                            static_cast<std::size_t>(on_screen.width()));
            }
        }
        free(plain);
        return shot;
    }

    // Device pixels are divided back to Qt's logical units, the reverse of screen_rect.
    ShotBytes grab_through_qt(const QRect& area) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) {
            return {};
        }
        qreal ratio = screen->devicePixelRatio();
        QImage image =
            screen
                ->grabWindow(0, num::truncate(area.x() / ratio), num::truncate(area.y() / ratio),
                             num::truncate(area.width() / ratio),
                             num::truncate(area.height() / ratio))
                .toImage();
        return ShotBytes::from_image(image);
    }

    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* root_ = nullptr;
    bool has_shm_ = false;
    ShmSegment shm_;
    std::vector<std::shared_ptr<PictureSegment>> segments_;
};

// ---- the input device: global pointer events from XInput 2 raw events ----

struct InputDevice {
    xcb_connection_t* c = nullptr;
    QSocketNotifier* notifier = nullptr;
    uint8_t xi_opcode = 0;
    void (*motion)() = nullptr;
    void (*button)(int) = nullptr;
};

// A non-null connection marks the device as started.
InputDevice input;

void read_input_events() {
    // Drains every queued event on each wakeup, freeing each one.
    while (xcb_generic_event_t* event = xcb_poll_for_event(input.c)) {
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        if ((event->response_type & 0x7F) == XCB_GE_GENERIC) {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            if (ge->extension == input.xi_opcode) {
                auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
                switch (ge->event_type) {
                    case XCB_INPUT_RAW_MOTION:
                        input.motion();
                        break;
                    case XCB_INPUT_RAW_BUTTON_PRESS:
                        if (raw->detail == 1) {
                            input.button(256);
                        }
                        break;
                    case XCB_INPUT_RAW_BUTTON_RELEASE:
                        // A left click is reported as press, release and click.
                        if (raw->detail == 1) {
                            input.button(256);
                            input.button(256);
                        }
                        break;
                    default:
                        break;
                }
            }
        }
        free(event);
    }
}

// Starts once; without Qt's X connection nothing is started.
void X11Desktop::start_input_device(void (*motion)(), void (*button)(int code)) {
    if (input.c != nullptr || c_ == nullptr) {
        return;
    }
    // A connection of its own, so the events never mix with Qt's and arrive whatever
    // window has the pointer grabbed.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return;
    }
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (xi == nullptr || !xi->present) {
        xcb_disconnect(c);
        return;
    }
    // XInput 2 events can be selected only after the client has stated its version; the reply's
    // content is not used.
    xcb_input_xi_query_version_reply_t* version =
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
    free(version);
    // The request wants each mask header followed directly by its mask words; mask_len 1 counts
    // one 32-bit word.
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
               XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_input_xi_select_events(c, screen->root, 1, &mask.head);
    xcb_flush(c);
    input.c = c;
    input.xi_opcode = xi->major_opcode;
    input.motion = motion;
    input.button = button;
    // Parented to qApp, so it lives as long as the application; its signal runs the reader on the
    // main thread.
    input.notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, qApp);
    QObject::connect(input.notifier, &QSocketNotifier::activated, [] { read_input_events(); });
}

}  // namespace

std::unique_ptr<Desktop> make_x11_desktop() {
    return std::make_unique<X11Desktop>();
}
