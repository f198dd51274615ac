// The settings file as the program reads and writes it, including files it did not write.

#include <iconv.h>

#include <QDir>
#include <QFile>
#include <fstream>

#include "support/app_fixture.h"

using SettingsFileTest = AppTest;

namespace {

std::string to_gbk(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    char* o = out.data();
    std::size_t out_left = out.size();
    iconv(cd, &in, &in_left, &o, &out_left);
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

}  // namespace

TEST_F(SettingsFileTest, ItemsReadAsWrittenAndMissingOnesAsEmpty) {
    EXPECT_EQ(read_hide_while_capturing(), "");
    write_settings("真", "");
    EXPECT_EQ(read_hide_while_capturing(), "真");
    EXPECT_EQ(read_play_capture_sound(), "");
    write_settings_text("[截图时声音]\r\n是否播放 = 假 \r\n[other]\r\n是否播放=真\r\n");
    EXPECT_EQ(read_play_capture_sound(), "假");
}

TEST_F(SettingsFileTest, FileFromTheOriginalSystemInGbkReads) {
    write_settings_text(
        to_gbk("[截图时隐藏]\r\n是否隐藏本窗口=真\r\n[截图时声音]\r\n是否播放=假\r\n"));
    EXPECT_EQ(read_hide_while_capturing(), "真");
    EXPECT_EQ(read_play_capture_sound(), "假");
    // Writing one item keeps the other, now in UTF-8.
    write_ini_item(settings_path(), sound_section, sound_key, "真");
    EXPECT_EQ(read_hide_while_capturing(), "真");
    EXPECT_EQ(read_play_capture_sound(), "真");
}

TEST_F(SettingsFileTest, WritingCreatesWhatIsMissingAndReplacesOnlyItsItem) {
    EXPECT_TRUE(write_ini_item(settings_path(), sound_section, sound_key, "假"));
    EXPECT_EQ(read_play_capture_sound(), "假");
    EXPECT_EQ(read_hide_while_capturing(), "");
    write_ini_item(settings_path(), hide_section, hide_key, "真");
    write_ini_item(settings_path(), sound_section, sound_key, "真");
    EXPECT_EQ(read_play_capture_sound(), "真");
    EXPECT_EQ(read_hide_while_capturing(), "真");
    QFile file(QString::fromStdString(settings_path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("是否播放"), 1);
}

TEST_F(SettingsFileTest, BadFilesReadAsEmptyWithoutHarm) {
    // binary garbage
    std::string garbage;
    for (int i = 0; i < 100000; ++i) {
        garbage.push_back(static_cast<char>((i * 7919) % 256));
    }
    write_settings_text(garbage);
    EXPECT_EQ(read_hide_while_capturing(), "");

    // a huge file with the item after 100 MB of one endless line
    {
        std::ofstream out(settings_path(), std::ios::binary);
        std::string block(1 << 20, 'x');
        for (int i = 0; i < 100; ++i) {
            out << block;
        }
        out << "\n[截图时隐藏]\n是否隐藏本窗口=真\n";
    }
    EXPECT_EQ(read_hide_while_capturing(), "真");

    // a directory of that name
    QFile::remove(QString::fromStdString(settings_path()));
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(settings_path())));
    EXPECT_EQ(read_hide_while_capturing(), "");
    EXPECT_FALSE(write_ini_item(settings_path(), hide_section, hide_key, "真"));
}

TEST_F(SettingsFileTest, ReadOnlyProgramDirectoryLeavesCapturesWorking) {
    write_settings("假", "假");
    QFile::setPermissions(desk.directory.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    start();
    click(main_window::按钮_截取全屏);
    EXPECT_FALSE(current_shot.empty());
    EXPECT_TRUE(desk.sounds.empty());
    QFile::setPermissions(desk.directory.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
