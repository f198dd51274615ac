// The runtime's own pieces that the handlers rely on.

#include <QBuffer>
#include <QImage>
#include <cstring>
#include <memory>
#include <vector>

#include "support/app_fixture.h"

TEST(ShotBytesTest, OwnBmpLayoutIsARealBmpAndReadsBackWithoutDecoding) {
    QImage picture = patterned_picture(37, 21);  // odd sizes: no row padding tricks
    ShotBytes shot = ShotBytes::from_image(picture);
    // The layout is the fixed header and then 4 bytes per pixel, unpadded: 37 × 21 × 4 = 3108
    // pixel bytes.
    ASSERT_EQ(shot.size(), std::size_t(bmp_header_size) + 37 * 21 * 4);
    QImage by_qt = QImage::fromData(reinterpret_cast<const uchar*>(shot.data()),
                                    static_cast<int>(shot.size()), "BMP");
    // Qt's BMP reader must accept the bytes, and its picture, brought to RGB32, must equal the
    // source.
    EXPECT_EQ(by_qt.convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_EQ(shot.image(), picture);
    // The pixels are read in place from the bytes.
    EXPECT_EQ(shot.image().constBits(),
              reinterpret_cast<const uchar*>(shot.data()) + bmp_header_size);
}

TEST(ShotBytesTest, OtherFilesAreDecodedAndEmptyPicturesStayEmpty) {
    QImage picture = patterned_picture(10, 8);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Bytes that are not this BMP layout, here a PNG, are decoded into a picture.
    ShotBytes shot(png.constData(), static_cast<std::size_t>(png.size()));
    EXPECT_EQ(shot.image().convertToFormat(QImage::Format_RGB32), picture);

    EXPECT_TRUE(ShotBytes::from_image(QImage()).empty());
    // A picture with no pixels, here zero wide, yields no bytes rather than a bare header.
    EXPECT_TRUE(ShotBytes::from_image(QImage(0, 5, QImage::Format_RGB32)).empty());
    EXPECT_TRUE(ShotBytes().image().isNull());
    // A BMP signature with nothing usable after it gives a null picture.
    ShotBytes junk("BM\x01\x02", 4);
    EXPECT_TRUE(junk.image().isNull());
}

TEST(ShotBytesTest, WrappedMemoryIsABmpAndLivesAsLongAsAnyPictureOfIt) {
    QImage picture = patterned_picture(23, 11);
    // Header plus 23 × 11 × 4 = 1012 pixel bytes, the same layout from_image builds.
    const std::size_t size = bmp_header_size + 23 * 11 * 4;
    auto memory = std::make_shared<std::vector<unsigned char>>(size);
    ShotBytes::write_bmp_header(memory->data(), 23, 11);
    std::memcpy(memory->data() + bmp_header_size, picture.constBits(), 23 * 11 * 4);
    std::weak_ptr<std::vector<unsigned char>> alive = memory;
    QImage image;
    {
        ShotBytes shot =
            ShotBytes::wrap(reinterpret_cast<const char*>(memory->data()), size, memory);
        // From here the shot's shared owner is all that keeps the memory.
        memory.reset();
        QImage by_qt = QImage::fromData(reinterpret_cast<const uchar*>(shot.data()),
                                        static_cast<int>(shot.size()), "BMP");
        EXPECT_EQ(by_qt.convertToFormat(QImage::Format_RGB32), picture);
        image = shot.image();
        EXPECT_EQ(image.constBits(), reinterpret_cast<const uchar*>(shot.data()) + bmp_header_size);
    }
    // The shot is gone, yet the picture read in place from it still holds the memory.
    EXPECT_FALSE(alive.expired()) << "the picture still shows the memory";
    EXPECT_EQ(image, picture);
    image = QImage();
    EXPECT_TRUE(alive.expired());
}

TEST(TextCommandsTest, ToIntegerReadsLeadingDecimalsOnly) {
    // Leading spaces and a sign are taken, reading stops at the first non-digit, no digits give 0,
    // and a value past int gives the int maximum.
    const std::pair<const char*, int> table[] = {
        {"", 0},      {"abc", 0},  {"3", 3},
        {"16", 16},   {" 24", 24}, {"-5", -5},
        {"12ab", 12}, {"+7", 7},   {"99999999999", 2147483647},
    };
    for (const auto& [text, value] : table) {
        EXPECT_EQ(to_integer(text), value) << text;
    }
}

TEST(TextCommandsTest, ReplaceAndRightPartCountCharacters) {
    EXPECT_EQ(replace_text("exeshot.exe", "exe", "EXE"), "EXEshot.EXE");
    // The match is case-sensitive, so a mixed-case extension stays.
    EXPECT_EQ(replace_text("Shot.Exe", "exe", "EXE"), "Shot.Exe");
    EXPECT_EQ(text_right("shot.jpg", 4), ".jpg");
    // Counts are in characters, not UTF-8 bytes, so the Chinese characters are not cut.
    EXPECT_EQ(text_right("截图.jpg", 4), ".jpg");
    EXPECT_EQ(text_right("截图文件", 2), "文件");
    EXPECT_EQ(text_right("ab", 4), "ab");
}

TEST(NumbersTest, ToleranceAndTruncation) {
    // The tolerance lies between 5e-8 and 2e-7.
    EXPECT_TRUE(num::equal(1.0, 1.0 + 5e-8));
    EXPECT_FALSE(num::equal(1.0, 1.0 + 2e-7));
    EXPECT_TRUE(num::at_least(1.0 - 5e-8, 1.0));
    // Truncation goes toward zero for both signs: -7.5 gives -7, not -8.
    EXPECT_EQ(num::truncate(-7.5), -7);
    EXPECT_EQ(num::truncate(22.5), 22);
    EXPECT_EQ(num::truncate(-30.5), -30);
}
