/*
 * Checks the PNG encoder by reading its output two ways: strict_check walks the chunks and zlib
 * stream itself, and Qt's PNG reader must give back every pixel. noise makes repeatable random
 * pictures, and strict_check returns an empty string on success or a description of the first
 * problem it finds.
 */
#include "platform/services/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <random>

namespace {

// The seed depends only on the size, so each case is the same on every run; pixels are opaque with
// random colour, then converted to the requested format.
QImage noise(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage picture(width, height, QImage::Format_RGB32);
    std::mt19937 random(static_cast<unsigned>(width * 7919 + height));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = 0xFF000000u | (random() & 0xFFFFFFu);
        }
    }
    return picture.convertToFormat(format);
}

QImage decode(const QByteArray& png, QString* error) {
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QImage picture = reader.read();
    *error = reader.errorString();
    return picture;
}

// What a strict reader checks and libpng lets pass: every chunk's CRC, and the whole
// compressed stream, Adler-32 included, inflating to exactly the filtered rows.
std::string strict_check(const QByteArray& png, int width, int height) {
    QByteArray stream;
    // Chunks start after the 8-byte signature; each is a 4-byte length, a 4-byte type, the data
    // and a 4-byte CRC, hence 12 + length.
    for (qsizetype at = 8; at < png.size();) {
        if (at + 12 > png.size()) {
            return "a chunk runs past the end";
        }
        auto length = qFromBigEndian<quint32>(png.constData() + at);
        // The sum is taken in 64 bits so that a huge length cannot wrap around and pass the check.
        if (static_cast<quint64>(at) + 12 + length > static_cast<quint64>(png.size())) {
            return "a chunk runs past the end";
        }
        const char* type = png.constData() + at + 4;
        // The CRC covers the type and the data, not the length field.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4 + length);
        if (crc != qFromBigEndian<quint32>(type + 4 + length)) {
            return "wrong CRC in " + std::string(type, 4);
        }
        if (std::string(type, 4) == "IDAT") {
            stream.append(type + 4, length);
        }
        at += 12 + length;
    }
    // Each row is one filter byte plus 3 bytes per RGB pixel: for 3 × 2 that is 2 × (1 + 9) = 20
    // bytes.
    uLongf size = static_cast<uLongf>(height) * (1 + 3 * static_cast<uLongf>(width));
    // One spare byte means an overlong stream is caught, either as a zlib buffer error or as a
    // count one too big.
    std::vector<Bytef> rows(size + 1);
    uLongf got = size + 1;
    int rc = uncompress(rows.data(), &got, reinterpret_cast<const Bytef*>(stream.constData()),
                        static_cast<uLong>(stream.size()));
    if (rc != Z_OK) {
        return "the compressed stream does not inflate: zlib error " + std::to_string(rc);
    }
    return got == size ? "" : "the stream inflates to " + std::to_string(got) + " bytes";
}

}  // namespace

// A strict reading of the file passes, and another PNG reader (libpng through Qt) gives
// back every pixel, whatever the size: one row, fewer rows than one
// stripe, odd widths, many stripes of noise, one flat colour, another pixel format.
TEST(PngWriterTest, EveryPixelComesBackFromAnotherReader) {
    QImage flat(640, 480, QImage::Format_RGB32);
    flat.fill(QColor(12, 200, 77));
    const struct {
        const char* what;
        QImage picture;
    } cases[] = {
        {"one pixel", noise(1, 1)},
        {"odd width, two rows", noise(3, 2)},
        {"fewer rows than a stripe", noise(7, 63)},
        {"many stripes of noise", noise(257, 1031)},
        {"one flat colour", flat},
        {"24-bit source", noise(33, 130, QImage::Format_RGB888)},
    };
    for (const auto& c : cases) {
        QByteArray png = encode_png(c.picture);
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n")) << c.what;
        EXPECT_EQ(strict_check(png, c.picture.width(), c.picture.height()), "") << c.what;
        QString error;
        QImage back = decode(png, &error);
        ASSERT_FALSE(back.isNull()) << c.what << ": " << error.toStdString();
        // The rows strict_check counts hold 3 bytes per pixel with no alpha, so the reader must
        // see none.
        EXPECT_FALSE(back.hasAlphaChannel()) << c.what;
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32),
                  c.picture.convertToFormat(QImage::Format_RGB32))
            << c.what;
    }
}

TEST(PngWriterTest, NullPictureAndCancelledEncodingGiveNothing) {
    EXPECT_TRUE(encode_png(QImage()).isEmpty());
    std::atomic<bool> cancelled{true};
    EXPECT_TRUE(encode_png(noise(300, 400), &cancelled).isEmpty());
}
