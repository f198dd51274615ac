#include "platform/services/output_commands.h"
#include "support/app_fixture.h"

using ImageFileSizeTest = AppTest;

TEST_F(ImageFileSizeTest, SizeOfOurOwnBmpComesFromItsContentWhateverItsName) {
    std::string path = desk.directory.filePath("temp.jpg").toStdString();
    ASSERT_TRUE(write_file_bytes(path, ShotBytes::from_image(patterned_picture(320, 200))));
    EXPECT_EQ(get_image_file_width(path), 320);
    EXPECT_EQ(get_image_file_height(path), 200);
    std::string missing = desk.directory.filePath("none.bmp").toStdString();
    EXPECT_EQ(get_image_file_width(missing), 0);
    EXPECT_EQ(get_image_file_height(missing), 0);
}

// Bytes that look like our own picture layout but that a BMP reader refuses are no picture
// in memory either: what the preview shows is what the printer gets from the scratch file.
TEST_F(ImageFileSizeTest, BrokenHeadersOfOurOwnLayoutAreNoPictureInMemoryNorInTheFile) {
    const struct {
        const char* what;
        int offset;
        std::string bytes;
    } cases[] = {
        {"181 colour planes", 26, std::string("\xB5\x00", 2)},
        {"the most negative height", 22, std::string("\x00\x00\x00\x80", 4)},
    };
    std::string path = desk.directory.filePath("temp.jpg").toStdString();
    ShotBytes good = ShotBytes::from_image(patterned_picture(4, 3));
    for (const auto& c : cases) {
        std::string header(good.data(), good.size());
        header.replace(c.offset, c.bytes.size(), c.bytes);
        ShotBytes broken(header.data(), header.size());
        EXPECT_TRUE(broken.image().isNull()) << c.what;
        ASSERT_TRUE(write_file_bytes(path, broken));
        EXPECT_EQ(get_image_file_width(path), 0) << c.what;
        EXPECT_EQ(load_picture_file(path), 0) << c.what;
    }
}
