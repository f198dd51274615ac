#include "platform/runtime/shot_bytes.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstring>
#include <mutex>

struct ShotBytes::Data {
    QByteArray bytes;  // owns its bytes, or points into `owner`'s
    std::shared_ptr<const void> owner;
    std::once_flag decoded;
    QImage image;
};

namespace {

void put16(unsigned char* p, unsigned v) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}
void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = (v >> (8 * i)) & 0xFF;
    }
}
std::uint32_t get32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

// BITMAPFILEHEADER + BITMAPINFOHEADER, 32 bits per pixel, no compression, negative
// height: rows top first, each pixel B, G, R, X, which is how X11 and QImage::Format_RGB32
// lay out pixels on a little-endian machine.
void ShotBytes::write_bmp_header(unsigned char* h, int width, int height) {
    std::uint32_t pixels = static_cast<std::uint32_t>(width) * height * 4;
    std::memset(h, 0, bmp_header_size);
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, bmp_header_size + pixels);
    put32(h + 10, bmp_header_size);
    put32(h + 14, 40);
    put32(h + 18, static_cast<std::uint32_t>(width));
    put32(h + 22, static_cast<std::uint32_t>(-height));
    put16(h + 26, 1);
    put16(h + 28, 32);
    put32(h + 34, pixels);
    put32(h + 38, 3780);  // 96 dpi
    put32(h + 42, 3780);
}

namespace {

// True when the bytes are exactly our own layout, so the pixels can be used in place.
bool is_own_layout(const QByteArray& b, int* width, int* height) {
    if (b.size() < bmp_header_size || b[0] != 'B' || b[1] != 'M') {
        return false;
    }
    auto* p = reinterpret_cast<const unsigned char*>(b.constData());
    // Every field a BMP reader checks, so that bytes which no reader takes are no picture
    // here either.
    if (get32(p + 10) != bmp_header_size || get32(p + 14) != 40 || p[26] != 1 || p[27] != 0 ||
        p[28] != 32 || p[29] != 0 || get32(p + 30) != 0) {
        return false;
    }
    auto w = static_cast<std::int32_t>(get32(p + 18));
    // Rows top first: a negative height, checked before it is negated, since the most
    // negative one has no positive counterpart.
    auto stored_height = static_cast<std::int32_t>(get32(p + 22));
    if (w <= 0 || w > 65535 || stored_height >= 0 || stored_height < -65535) {
        return false;
    }
    std::int32_t h = -stored_height;
    if (static_cast<qint64>(w) * h * 4 + bmp_header_size != b.size()) {
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

}  // namespace

ShotBytes::ShotBytes(const char* data, std::size_t size) {
    if (size > 0) {
        d_ = std::make_shared<Data>();
        d_->bytes = QByteArray(data, static_cast<qsizetype>(size));
    }
}

std::size_t ShotBytes::size() const {
    return d_ ? static_cast<std::size_t>(d_->bytes.size()) : 0;
}

const char* ShotBytes::data() const {
    return d_ ? d_->bytes.constData() : nullptr;
}

bool ShotBytes::operator==(const ShotBytes& other) const {
    if (d_ == other.d_) {
        return true;
    }
    return size() == other.size() &&
           (size() == 0 || std::memcmp(data(), other.data(), size()) == 0);
}

ShotBytes ShotBytes::make_bmp(int width, int height, unsigned char** pixels) {
    ShotBytes shot;
    shot.d_ = std::make_shared<Data>();
    qsizetype total = bmp_header_size + static_cast<qsizetype>(width) * height * 4;
    shot.d_->bytes = QByteArray(total, Qt::Uninitialized);
    auto* base = reinterpret_cast<unsigned char*>(shot.d_->bytes.data());
    write_bmp_header(base, width, height);
    *pixels = base + bmp_header_size;
    return shot;
}

ShotBytes ShotBytes::wrap(const char* data, std::size_t size, std::shared_ptr<const void> owner) {
    ShotBytes shot;
    if (size > 0) {
        shot.d_ = std::make_shared<Data>();
        shot.d_->bytes = QByteArray::fromRawData(data, static_cast<qsizetype>(size));
        shot.d_->owner = std::move(owner);
    }
    return shot;
}

ShotBytes ShotBytes::from_image(const QImage& source) {
    if (source.isNull() || source.width() == 0 || source.height() == 0) {
        return {};
    }
    QImage image = source.format() == QImage::Format_RGB32
                       ? source
                       : source.convertToFormat(QImage::Format_RGB32);
    unsigned char* pixels = nullptr;
    ShotBytes shot = make_bmp(image.width(), image.height(), &pixels);
    const qsizetype row = static_cast<qsizetype>(image.width()) * 4;
    if (image.bytesPerLine() == row) {
        std::memcpy(pixels, image.constBits(), row * image.height());
    } else {
        for (int y = 0; y < image.height(); ++y) {
            std::memcpy(pixels + row * y, image.constScanLine(y), row);
        }
    }
    return shot;
}

QImage ShotBytes::image() const {
    if (!d_) {
        return {};
    }
    std::call_once(d_->decoded, [d = d_.get()] {
        int w = 0;
        int h = 0;
        if (is_own_layout(d->bytes, &w, &h)) {
            // The QImage points into the buffer, which never changes; the image keeps the
            // buffer alive for as long as it, or a copy of it, lives.
            struct Keep {
                QByteArray bytes;
                std::shared_ptr<const void> owner;
            };
            auto* keep = new Keep{d->bytes, d->owner};
            d->image = QImage(
                reinterpret_cast<const uchar*>(keep->bytes.constData()) + bmp_header_size, w, h,
                qsizetype{w} * 4, QImage::Format_RGB32,
                [](void* p) { delete static_cast<Keep*>(p); }, keep);
        } else {
            QBuffer buffer(&d->bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            reader.setAutoTransform(false);
            d->image = reader.read();
        }
    });
    return d_->image;
}
