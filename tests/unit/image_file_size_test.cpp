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
