#include "platform/x11/x11_desktop.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include <utility>

#include "platform/runtime/closed_by_others.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/qt_widgets.h"
#include "platform/services/dialogs.h"
#include "platform/services/message_box.h"
#include "platform/services/sound_player.h"
#include "platform/x11/clipboard_picture.h"
#include "platform/x11/x11_screen_pixels.h"
#include "platform/x11/x11_window_tree.h"

namespace {

xcb_connection_t* qt_connection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// One shared-memory segment, kept between captures and grown when the screen grows.
struct ShmSegment {
    xcb_shm_seg_t id = 0;
    unsigned char* address = nullptr;
    std::size_t size = 0;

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
        // shmat's failure value is a pointer made from -1.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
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

    void release(xcb_connection_t* c) {
        if (address != nullptr) {
            xcb_shm_detach(c, id);
            shmdt(address);
        }
        address = nullptr;
        size = 0;
    }
};

// Shared-memory buffers that shots are grabbed straight into, each holding a whole BMP
// file. A buffer stays with its shot until the last copy of that shot is gone and is then
// reused by a later grab, so a capture neither copies the screen nor touches fresh pages.
struct ShotBufferPool : std::enable_shared_from_this<ShotBufferPool> {
    struct Buffer {
        ShmSegment segment;
        bool busy = false;
    };
    xcb_connection_t* c = nullptr;
    std::vector<std::unique_ptr<Buffer>> buffers;

    // A free buffer of at least `size` bytes, marked busy; null when none can be had.
    Buffer* take(std::size_t size) {
        Buffer* found = nullptr;
        for (auto& b : buffers) {
            if (!b->busy && b->segment.size >= size) {
                found = b.get();
                break;
            }
        }
        if (found == nullptr) {
            drop_free();
            auto fresh = std::make_unique<Buffer>();
            if (!fresh->segment.ensure(c, size)) {
                return nullptr;
            }
            found = fresh.get();
            buffers.push_back(std::move(fresh));
        }
        found->busy = true;
        return found;
    }

    // Buffers of another size (the screen changed) or too many spare ones go back.
    void drop_free() {
        int spare = 0;
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (!(*it)->busy && ++spare > 1) {
                (*it)->segment.release(c);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
    }

    ShotBytes shot_in(Buffer* buffer, std::size_t size) {
        std::weak_ptr<ShotBufferPool> pool = weak_from_this();
        std::shared_ptr<const void> owner(buffer, [pool](const void* b) {
            if (auto alive = pool.lock()) {
                const_cast<Buffer*>(static_cast<const Buffer*>(b))->busy = false;
            }
        });
        return ShotBytes::wrap(reinterpret_cast<const char*>(buffer->segment.address), size,
                               std::move(owner));
    }
};

void read_input_events();

// Sees every event of Qt's connection before Qt does. The input device's events that the
// server sent before it are raised first, so that a click reaches the window pick before
// it reaches a button; and an overlay that leaves the screen is forgotten.
void window_mapped(xcb_window_t window);

class EventOrder : public QAbstractNativeEventFilter {
   public:
    explicit EventOrder(X11WindowTree* tree) : tree_(tree) {}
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
            window_mapped(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
        }
        return false;
    }

   private:
    X11WindowTree* tree_;
};

class X11Desktop : public Desktop {
   public:
    X11Desktop() : c_(qt_connection()) {
        if (c_ != nullptr) {
            root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
            const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c_, &xcb_shm_id);
            has_shm_ = shm != nullptr && shm->present;
            pixels_ = read_screen_pixels(c_, root_);
            pool_->c = c_;
            tree_ = std::make_unique<X11WindowTree>(c_, root_);
            order_ = std::make_unique<EventOrder>(tree_.get());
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

    ShotBytes grab_screen() override {
        QRect screen = screen_rect();
        if (ShotBytes kept = take_screen_grabbed_ahead(screen); !kept.empty()) {
            return kept;
        }
        auto start = std::chrono::steady_clock::now();
        ShotBytes shot = grab_area(screen);
        screen_grab_time_ = std::chrono::steady_clock::now() - start;
        return shot;
    }

    ShotBytes grab_window(WindowHandle window, int width, int height) override {
        ScreenRect r;
        if (width <= 0 || height <= 0 || !window_rect(window, &r)) {
            return {};
        }
        QRect area(r.left, r.top, width, height);
        drop_screen_grabbed_ahead();
        if (tree_ == nullptr) {
            return grab_area(area);
        }
        // Our own colour-keyed frame is not part of any window: it stays out of the shot.
        return tree_->without_overlays([&] { return grab_area(area); });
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

    // The captures pause so that the desktop repaints what the main window hid, and grab
    // the screen right after. After a long pause the server's first grab of the screen
    // takes over twice as long as a warm one (1.6 against 0.67 ms at 1920 x 1080, 5.8
    // against 2.6 ms at 3840 x 2160), so the end of the pause is spent grabbing the
    // screen ahead, with the server noting what is drawn after each grab: the grab that
    // follows the pause takes the last of them when nothing was drawn since, else grabs
    // anew, warm by then. The pause ends on the dot rather than when the scheduler
    // wakes us.
    void wait(int milliseconds, std::chrono::steady_clock::time_point from) override {
        using Clock = std::chrono::steady_clock;
        Clock::time_point deadline = from + std::chrono::milliseconds(milliseconds);
        if (c_ != nullptr) {
            xcb_flush(c_);
        }
        QRect screen = screen_rect();
        if (c_ == nullptr || !has_shm_ || screen.isEmpty() || milliseconds < 50) {
            std::this_thread::sleep_until(deadline);
            return;
        }
        // A handful of grabs warms the path; a first guess of a grab's time until one
        // has been timed.
        if (screen_grab_time_ <= Clock::duration::zero()) {
            screen_grab_time_ = std::chrono::nanoseconds(static_cast<long long>(screen.width()) *
                                                         screen.height() * 2 / 5);
        }
        // The X server serves one client at a time: where grabs are slow, the grabs ahead
        // keep to the last eighth of the pause and leave the rest to the desktop's repaint.
        Clock::duration ahead =
            std::min(std::max(Clock::duration(std::chrono::milliseconds(6)), screen_grab_time_ * 8),
                     Clock::duration(std::chrono::milliseconds(milliseconds)) / 8);
        std::this_thread::sleep_until(deadline - ahead);
        Clock::duration last = screen_grab_time_;
        bool tracked = track_drawing();
        for (Clock::time_point start = Clock::now(); start + last * 5 / 4 < deadline;
             start = Clock::now()) {
            ahead_ = {};  // its buffer goes back to the pool, for this grab to reuse
            if (tracked) {
                xcb_damage_subtract(c_, damage_, XCB_NONE, XCB_NONE);
            }
            ahead_ = grab_area(screen);
            ahead_area_ = screen;
            last = Clock::now() - start;
        }
        screen_grab_time_ = last;
        if (!tracked) {
            ahead_ = {};  // nothing would tell whether it is still the screen
        }
        // Only the grab right after the pause may take it; should none come, the buffer
        // and the server's tracking go once the program is back in its message loop.
        std::weak_ptr<int> alive = alive_;
        QTimer::singleShot(0, qApp, [this, alive] {
            if (!alive.expired()) {
                drop_screen_grabbed_ahead();
            }
        });
        // The last millisecond is spun: a sleep would overshoot by a fraction of it and
        // let the processor cool again.
        std::this_thread::sleep_until(deadline - std::chrono::milliseconds(1));
        while (Clock::now() < deadline) {
        }
    }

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

    void start_input_device(void (*motion)(), void (*button)(int code), int interval) override;

    void keep_above(WindowHandle window, bool above) override;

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
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
        // A colour map must be of the window's own visual.
        if (a != nullptr && a->visual == root_->root_visual) {
            xcb_change_window_attributes(c_, window, XCB_CW_COLORMAP, &root_->default_colormap);
            xcb_flush(c_);
        }
        free(a);
    }

    // Has the server note what is drawn anywhere on the screen from now on; false when
    // it cannot.
    bool track_drawing() {
        if (!has_damage_) {
            return false;
        }
        if (drawn_ == 0) {
            // Looked for at the first pause, not at start-up: each look is a round trip.
            const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c_, &xcb_damage_id);
            const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c_, &xcb_xfixes_id);
            if (damage == nullptr || !damage->present || xfixes == nullptr || !xfixes->present) {
                has_damage_ = false;
                return false;
            }
            // Both extensions want to know the version a client speaks before anything else.
            // Qt shares the connection and the server holds it to the version last asked
            // for: the newest one known here, so that Qt is never held to less than it
            // asked for itself.
            free(xcb_xfixes_query_version_reply(
                c_,
                xcb_xfixes_query_version(c_, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
                nullptr));
            xcb_damage_query_version_reply_t* version = xcb_damage_query_version_reply(
                c_,
                xcb_damage_query_version(c_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
                nullptr);
            if (version == nullptr) {
                has_damage_ = false;
                return false;
            }
            free(version);
            drawn_ = xcb_generate_id(c_);
            xcb_xfixes_create_region(c_, drawn_, 0, nullptr);
        }
        if (damage_ == 0) {
            damage_ = xcb_generate_id(c_);
            // Drawing in any window lands on the root window's area, so this sees it all.
            xcb_damage_create(c_, damage_, root_->root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        }
        return true;
    }

    // The screen grabbed at the end of the last pause when it is still what the screen
    // shows; else nothing. Either way the screen is no longer tracked.
    ShotBytes take_screen_grabbed_ahead(const QRect& area) {
        ShotBytes kept = std::exchange(ahead_, {});
        bool unchanged = false;
        if (!kept.empty() && damage_ != 0 && ahead_area_ == area) {
            // A round trip: whatever any client drew before it is in the region fetched.
            xcb_damage_subtract(c_, damage_, XCB_NONE, drawn_);
            xcb_xfixes_fetch_region_reply_t* drawn =
                xcb_xfixes_fetch_region_reply(c_, xcb_xfixes_fetch_region(c_, drawn_), nullptr);
            unchanged = drawn != nullptr && xcb_xfixes_fetch_region_rectangles_length(drawn) == 0;
            free(drawn);
        }
        drop_screen_grabbed_ahead();
        return unchanged ? kept : ShotBytes{};
    }

    void drop_screen_grabbed_ahead() {
        ahead_ = {};
        if (damage_ != 0) {
            xcb_damage_destroy(c_, damage_);
            damage_ = 0;
        }
    }

    // The whole area on the screen, grabbed into a pooled buffer behind a BMP header.
    ShotBytes grab_in_place(const QRect& area) {
        std::size_t pixels = static_cast<std::size_t>(area.width()) * area.height();
        std::size_t size = bmp_header_size + pixels * 4;
        ShotBufferPool::Buffer* buffer = pool_->take(size);
        if (buffer == nullptr) {
            return {};
        }
        // The server leaves the unused byte of each pixel 0; BMP readers and Qt's RGB32
        // both ignore it, so the pixels are used as they come.
        ShotBytes shot = pool_->shot_in(buffer, size);
        unsigned char* base = buffer->segment.address;
        ShotBytes::write_bmp_header(base, area.width(), area.height());
        xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
            c_,
            xcb_shm_get_image(c_, root_->root, static_cast<int16_t>(area.x()),
                              static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                              static_cast<uint16_t>(area.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                              buffer->segment.id, bmp_header_size),
            nullptr);
        if (reply == nullptr) {
            return {};
        }
        free(reply);
        return shot;
    }

    ShotBytes grab_area(const QRect& area) {
        if (area.isEmpty()) {
            return {};
        }
        if (c_ == nullptr) {
            return grab_through_qt(area);
        }
        if (!pixels_.problem.empty()) {
            // Said once; the shot stays empty rather than showing garbage.
            if (!pixels_problem_told_) {
                std::fprintf(stderr, "lanying: cannot grab the screen: %s\n",
                             pixels_.problem.c_str());
                pixels_problem_told_ = true;
            }
            return {};
        }
        QRect screen(0, 0, root_->width_in_pixels, root_->height_in_pixels);
        if (has_shm_ && screen.contains(area) && is_shot_pixel_layout(pixels_.layout)) {
            ShotBytes shot = grab_in_place(area);
            if (!shot.empty()) {
                return shot;
            }
        }
        // The part of the area off the screen stays black.
        QRect on_screen = area & screen;
        unsigned char* pixels = nullptr;
        ShotBytes shot = ShotBytes::make_bmp(area.width(), area.height(), &pixels);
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
        // Rows as the server sends them, in the screen's own pixel layout.
        std::size_t stride = pixels_.row_bytes(on_screen.width());
        std::size_t bytes = stride * on_screen.height();
        const unsigned char* source = nullptr;
        xcb_get_image_reply_t* plain = nullptr;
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
            if (plain == nullptr ||
                static_cast<std::size_t>(xcb_get_image_data_length(plain)) < bytes) {
                free(plain);
                return grab_through_qt(area);
            }
            source = xcb_get_image_data(plain);
        }
        if (pixels_.indexed) {
            read_colour_map(c_, root_, &pixels_);
        }
        int row = area.width() * 4;
        int dx = on_screen.x() - area.x();
        int dy = on_screen.y() - area.y();
        if (on_screen == area) {
            convert_screen_pixels(pixels_.layout, source, stride, pixels, area.width(),
                                  area.height());
        } else {
            for (int y = 0; y < on_screen.height(); ++y) {
                convert_screen_pixels(
                    pixels_.layout, source + y * stride, stride,
                    pixels + std::ptrdiff_t{y + dy} * row + std::ptrdiff_t{dx} * 4,
                    on_screen.width(), 1);
            }
        }
        free(plain);
        return shot;
    }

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
    X11ScreenPixels pixels_;
    bool pixels_problem_told_ = false;
    // How long the last grab of the whole screen took.
    std::chrono::steady_clock::duration screen_grab_time_{};
    bool has_damage_ = true;  // the DAMAGE and XFixes extensions, until found missing
    // The screen as grabbed at the end of a pause, and the server's note of what has
    // been drawn since (a DAMAGE object, with a region to fetch it into).
    ShotBytes ahead_;
    QRect ahead_area_;
    xcb_damage_damage_t damage_ = 0;
    xcb_xfixes_region_t drawn_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    ShmSegment shm_;
    std::shared_ptr<ShotBufferPool> pool_ = std::make_shared<ShotBufferPool>();
    std::unique_ptr<X11WindowTree> tree_;
    std::unique_ptr<EventOrder> order_;
};

// ---- always on top, through the window manager ----

// Windows that are to be kept above others: the window manager forgets it when a window
// is hidden, so it is asked again each time the window is mapped.
std::map<xcb_window_t, bool> kept_above;

void ask_window_manager(xcb_window_t window, bool above) {
    xcb_connection_t* c = qt_connection();
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        xcb_atom_t a = r != nullptr ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        free(r);
        return a;
    };
    static const xcb_atom_t state = atom("_NET_WM_STATE");
    static const xcb_atom_t above_atom = atom("_NET_WM_STATE_ABOVE");
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = state;
    event.data.data32[0] = above ? 1 : 0;  // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
    event.data.data32[1] = above_atom;
    event.data.data32[3] = 1;  // asked by an application
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

void window_mapped(xcb_window_t window) {
    auto it = kept_above.find(window);
    if (it != kept_above.end() && it->second) {
        ask_window_manager(window, true);
    }
}

void X11Desktop::keep_above(WindowHandle window, bool above) {
    if (c_ == nullptr || window <= 0) {
        return;
    }
    auto w = static_cast<xcb_window_t>(window);
    kept_above[w] = above;
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
    bool mapped = a != nullptr && a->map_state != XCB_MAP_STATE_UNMAPPED;
    free(a);
    if (mapped) {
        ask_window_manager(w, above);
    }
}

// ---- the input device: global pointer events from XInput 2 raw events ----

struct InputDevice {
    xcb_connection_t* c = nullptr;
    QSocketNotifier* notifier = nullptr;
    uint8_t xi_opcode = 0;
    void (*motion)() = nullptr;
    void (*button)(int) = nullptr;
    QTimer* poll = nullptr;
    xcb_window_t root = 0;
    int x = -1;
    int y = -1;
};

InputDevice input;

void read_input_events();

// A pointer moved by a program (a warp) makes no raw event: a moved pointer seen at a
// look counts as motion too.
void look_at_pointer() {
    xcb_query_pointer_reply_t* p =
        xcb_query_pointer_reply(input.c, xcb_query_pointer(input.c, input.root), nullptr);
    if (p == nullptr) {
        return;
    }
    bool moved = p->root_x != input.x || p->root_y != input.y;
    input.x = p->root_x;
    input.y = p->root_y;
    free(p);
    // Waiting for the reply may have queued events that the socket no longer signals.
    read_input_events();
    if (moved) {
        input.motion();
    }
}

void read_input_events() {
    if (input.c == nullptr) {
        return;
    }
    // Motion events that come in a row are raised as one: each asks for the window under
    // the pointer afresh, so only the last of them matters. A button event raises the
    // motion before it first, keeping the order.
    bool moved = false;
    auto raise_motion = [&] {
        if (moved) {
            moved = false;
            input.motion();
        }
    };
    while (xcb_generic_event_t* event = xcb_poll_for_event(input.c)) {
        if ((event->response_type & 0x7F) == XCB_GE_GENERIC) {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            if (ge->extension == input.xi_opcode) {
                auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
                switch (ge->event_type) {
                    case XCB_INPUT_RAW_MOTION:
                        moved = true;
                        break;
                    case XCB_INPUT_RAW_BUTTON_PRESS:
                        if (raw->detail == 1) {
                            raise_motion();
                            input.button(256);
                        }
                        break;
                    case XCB_INPUT_RAW_BUTTON_RELEASE:
                        // A left click is reported as press, release and click.
                        if (raw->detail == 1) {
                            raise_motion();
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
    raise_motion();
}

void X11Desktop::start_input_device(void (*motion)(), void (*button)(int code), int interval) {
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
    xcb_input_xi_query_version_reply_t* version =
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
    free(version);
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
    input.notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, qApp);
    QObject::connect(input.notifier, &QSocketNotifier::activated, [] { read_input_events(); });
    input.root = screen->root;
    input.poll = new QTimer(qApp);
    QObject::connect(input.poll, &QTimer::timeout, [] { look_at_pointer(); });
    input.poll->start(std::max(1, interval));
}

}  // namespace

std::unique_ptr<Desktop> make_x11_desktop() {
    return std::make_unique<X11Desktop>();
}
