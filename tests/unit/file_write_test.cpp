#include <sys/resource.h>

#include <csignal>

#include "support/app_fixture.h"

// A file write that breaks off part way (here: files may not grow past 10 bytes) fails
// and leaves the earlier file as it was.
TEST(FileWriteTest, AWriteThatBreaksOffLeavesTheEarlierFile) {
    QTemporaryDir folder;
    std::string settings = folder.path().toStdString() + "/设置.ini";
    std::string data = folder.path().toStdString() + "/data";
    ASSERT_TRUE(write_ini_item(settings, "截图时声音", "是否播放", "真"));
    ASSERT_TRUE(write_file_bytes(data, ShotBytes("old", 3)));

    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 10;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ini_written = write_ini_item(settings, "截图时隐藏", "是否隐藏本窗口", "假");
    bool data_written = write_file_bytes(data, ShotBytes("a longer content", 16));
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(ini_written);
    EXPECT_FALSE(data_written);
    EXPECT_EQ(read_ini_item(settings, "截图时声音", "是否播放"), "真");
    EXPECT_EQ(read_ini_item(settings, "截图时隐藏", "是否隐藏本窗口"), "");
    EXPECT_EQ(read_file_bytes(data), ShotBytes("old", 3));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}
