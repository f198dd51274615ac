#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A folder where no new file may be made while the file itself may be written (the
// program's folder shared read-only, its scratch file left writable): the write fails
// rather than writing over the file in place, where breaking off part way would leave
// it cut off. Written as another user, since root may write in any folder.
TEST(FileWriteTest, AFileInAFolderThatTakesNoNewFileIsNeverCutOff) {
    QTemporaryDir folder;
    std::string data = folder.path().toStdString() + "/temp.jpg";
    ASSERT_TRUE(write_file_bytes(data, ShotBytes("old", 3)));
    const bool root = geteuid() == 0;
    const uid_t nobody = 65534;
    if (root) {
        ASSERT_EQ(chown(data.c_str(), nobody, nobody), 0);
    }
    const QByteArray folder_path = folder.path().toLocal8Bit();
    ASSERT_EQ(chmod(folder_path.constData(), 0555), 0);

    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 10;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    bool other_user = !root || (setegid(nobody) == 0 && seteuid(nobody) == 0);
    setrlimit(RLIMIT_FSIZE, &small);
    bool written = other_user && write_file_bytes(data, ShotBytes("a longer content", 16));
    setrlimit(RLIMIT_FSIZE, &before);
    if (root) {
        ASSERT_EQ(seteuid(0), 0);
        ASSERT_EQ(setegid(0), 0);
    }
    std::signal(SIGXFSZ, old_handler);
    chmod(folder_path.constData(), 0700);

    ASSERT_TRUE(other_user) << "could not write as another user";
    EXPECT_FALSE(written);
    EXPECT_EQ(read_file_bytes(data), ShotBytes("old", 3));
}
