#include "platform/x11/screen_grabber.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/runtime/numbers.h"
#include "platform/x11/xcb_reply.h"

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
struct ScreenGrabber::Pool : std::enable_shared_from_this<ScreenGrabber::Pool> {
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
        std::weak_ptr<Pool> pool = weak_from_this();
        std::shared_ptr<const void> owner(buffer, [pool](const void* b) {
            if (auto alive = pool.lock()) {
                const_cast<Buffer*>(static_cast<const Buffer*>(b))->busy = false;
            }
        });
        return ShotBytes::wrap(reinterpret_cast<const char*>(buffer->segment.address), size,
                               std::move(owner));
    }
};

QRect primary_screen_area() {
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

ScreenGrabber::ScreenGrabber(xcb_connection_t* c)
    : c_(c), shm_(std::make_unique<ShmSegment>()), pool_(std::make_shared<Pool>()) {
    if (c_ != nullptr) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c_, &xcb_shm_id);
        has_shm_ = shm != nullptr && shm->present;
        pixels_ = read_screen_pixels(c_, root_);
        pool_->c = c_;
    }
}

ScreenGrabber::~ScreenGrabber() = default;

// The whole area on the screen, grabbed into a pooled buffer behind a BMP header.
ShotBytes ScreenGrabber::grab_in_place(const QRect& area) {
    std::size_t pixels = static_cast<std::size_t>(area.width()) * area.height();
    std::size_t size = bmp_header_size + pixels * 4;
    Pool::Buffer* buffer = pool_->take(size);
    if (buffer == nullptr) {
        return {};
    }
    // The server leaves the unused byte of each pixel 0; BMP readers and Qt's RGB32
    // both ignore it, so the pixels are used as they come.
    ShotBytes shot = pool_->shot_in(buffer, size);
    unsigned char* base = buffer->segment.address;
    ShotBytes::write_bmp_header(base, area.width(), area.height());
    Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        c_,
        xcb_shm_get_image(c_, root_->root, static_cast<int16_t>(area.x()),
                          static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                          static_cast<uint16_t>(area.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          buffer->segment.id, bmp_header_size),
        nullptr));
    return reply ? shot : ShotBytes{};
}

ShotBytes ScreenGrabber::grab(const QRect& area) {
    if (area.isEmpty()) {
        return {};
    }
    if (c_ == nullptr) {
        return grab_through_qt(area);
    }
    if (!pixels_.problem.empty()) {
        // Said once; the shot stays empty rather than showing garbage.
        if (!pixels_problem_told_) {
            std::fprintf(stderr, "lanying: cannot grab the screen: %s\n", pixels_.problem.c_str());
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
        for (std::size_t i = 0; i < static_cast<std::size_t>(area.width()) * area.height(); ++i) {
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
    Reply<xcb_get_image_reply_t> plain;
    if (has_shm_ && shm_->ensure(c_, bytes)) {
        Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
            c_,
            xcb_shm_get_image(c_, root_->root, static_cast<int16_t>(on_screen.x()),
                              static_cast<int16_t>(on_screen.y()),
                              static_cast<uint16_t>(on_screen.width()),
                              static_cast<uint16_t>(on_screen.height()), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, shm_->id, 0),
            nullptr));
        if (reply) {
            source = shm_->address;
        }
    }
    if (source == nullptr) {
        plain.reset(xcb_get_image_reply(
            c_,
            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_->root,
                          static_cast<int16_t>(on_screen.x()), static_cast<int16_t>(on_screen.y()),
                          static_cast<uint16_t>(on_screen.width()),
                          static_cast<uint16_t>(on_screen.height()), ~0u),
            nullptr));
        if (!plain || static_cast<std::size_t>(xcb_get_image_data_length(plain.get())) < bytes) {
            return grab_through_qt(area);
        }
        source = xcb_get_image_data(plain.get());
    }
    if (pixels_.indexed) {
        read_colour_map(c_, root_, &pixels_);
    }
    int row = area.width() * 4;
    int dx = on_screen.x() - area.x();
    int dy = on_screen.y() - area.y();
    if (on_screen == area) {
        convert_screen_pixels(pixels_.layout, source, stride, pixels, area.width(), area.height());
    } else {
        for (int y = 0; y < on_screen.height(); ++y) {
            convert_screen_pixels(pixels_.layout, source + y * stride, stride,
                                  pixels + std::ptrdiff_t{y + dy} * row + std::ptrdiff_t{dx} * 4,
                                  on_screen.width(), 1);
        }
    }
    return shot;
}

ShotBytes ScreenGrabber::grab_through_qt(const QRect& area) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    qreal ratio = screen->devicePixelRatio();
    QImage image =
        screen
            ->grabWindow(0, num::truncate(area.x() / ratio), num::truncate(area.y() / ratio),
                         num::truncate(area.width() / ratio), num::truncate(area.height() / ratio))
            .toImage();
    return ShotBytes::from_image(image);
}
