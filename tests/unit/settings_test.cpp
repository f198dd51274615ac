// The settings file as the program reads and writes it, including files it did not write.

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <fstream>
#include <functional>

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

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Empty when equal; else where they part, which tells more than two 70 kB texts would.
std::string difference(const std::string& got, const std::string& expected) {
    if (got == expected) {
        return {};
    }
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) {
        ++at;
    }
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(expected.size()) +
           ", first difference at byte " + std::to_string(at) + ": got \"" + got.substr(at, 40) +
           "\", expected \"" + expected.substr(at, 40) + "\"";
}

// Runs `step` in a child process and gives what it returned, or "(hung)" when it has not
// finished within `seconds`: a read that blocks for ever must fail the test, not stop it.
std::string in_child(const std::function<std::string()>& step, int seconds) {
    int out[2];
    if (pipe(out) != 0) {
        return "(no pipe)";
    }
    pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        std::string result = step();
        ssize_t ignored = write(out[1], result.data(), result.size());
        (void)ignored;
        _exit(0);
    }
    close(out[1]);
    std::string result;
    bool ended = false;
    pollfd wait_for{out[0], POLLIN, 0};
    while (poll(&wait_for, 1, seconds * 1000) > 0) {
        char chunk[256];
        ssize_t got = read(out[0], chunk, sizeof chunk);
        if (got <= 0) {
            ended = true;
            break;
        }
        result.append(chunk, static_cast<std::size_t>(got));
    }
    close(out[0]);
    if (!ended) {
        kill(child, SIGKILL);
        result = "(hung)";
    }
    waitpid(child, nullptr, 0);
    return result;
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
    EXPECT_TRUE(write_ini_item(settings_path(), sound_section, sound_key, "真"));
    EXPECT_EQ(read_hide_while_capturing(), "真");
    EXPECT_EQ(read_play_capture_sound(), "真");
}

TEST_F(SettingsFileTest, WritingCreatesWhatIsMissingAndReplacesOnlyItsItem) {
    EXPECT_TRUE(write_ini_item(settings_path(), sound_section, sound_key, "假"));
    EXPECT_EQ(read_play_capture_sound(), "假");
    EXPECT_EQ(read_hide_while_capturing(), "");
    EXPECT_TRUE(write_ini_item(settings_path(), hide_section, hide_key, "真"));
    EXPECT_TRUE(write_ini_item(settings_path(), sound_section, sound_key, "真"));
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

// Writing one item changes that item's line, or adds it (and its section), and leaves
// every other byte of the file as it was: lines of any length, bytes that are no text,
// GBK lines, the line ends and a byte-order mark.
TEST(SettingsItemWriteTest, EveryOtherByteOfTheFileStays) {
    const std::string long_line = ";" + std::string(70000, 'x');
    const std::string no_text = "; \xFF\xFE\x80\x81\xC0 \x98\x7F";
    const std::string gbk_hide = to_gbk("[截图时隐藏]\r\n是否隐藏本窗口=真\r\n");
    const std::string gbk_sound = to_gbk("[截图时声音]\r\n; 注释\r\n");
    struct Case {
        const char* name;
        std::string before;
        std::string after;  // once the sound item is "真"
    };
    const Case cases[] = {
        {"a line longer than 64 KiB", "[截图时声音]\r\n是否播放=假\r\n" + long_line + "\r\n",
         "[截图时声音]\r\n是否播放=真\r\n" + long_line + "\r\n"},
        {"bytes that are neither UTF-8 nor GBK", no_text + "\r\n[截图时声音]\r\n是否播放=假\r\n",
         no_text + "\r\n[截图时声音]\r\n是否播放=真\r\n"},
        {"GBK lines", gbk_hide + gbk_sound + to_gbk("是否播放=假\r\n"),
         gbk_hide + gbk_sound + "是否播放=真\r\n"},
        {"line ends without CR", "[截图时声音]\n是否播放=假\n; note\n",
         "[截图时声音]\n是否播放=真\n; note\n"},
        {"a new section after lines ending without CR", "[other]\nk=v\n",
         "[other]\nk=v\n\n[截图时声音]\n是否播放=真\n"},
        {"no line end at the end", "[other]\r\nk=v",
         "[other]\r\nk=v\r\n\r\n[截图时声音]\r\n是否播放=真\r\n"},
        {"a byte-order mark; the key missing from its section",
         "\xEF\xBB\xBF[截图时声音]\r\nother=1\r\n\r\n[next]\r\n",
         "\xEF\xBB\xBF[截图时声音]\r\nother=1\r\n是否播放=真\r\n\r\n[next]\r\n"},
        {"spaces around the item", "[截图时声音]\r\n  是否播放 = 假 \r\n[x]\r\n",
         "[截图时声音]\r\n是否播放=真\r\n[x]\r\n"},
        {"an empty file", "", "[截图时声音]\r\n是否播放=真\r\n"},
    };
    QTemporaryDir folder;
    const std::string path = folder.filePath("设置.ini").toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_file_text(path, c.before);
        EXPECT_TRUE(write_ini_item(path, sound_section, sound_key, "真"));
        EXPECT_EQ(difference(file_text(path), c.after), "");
        EXPECT_EQ(read_ini_item(path, sound_section, sound_key), "真");
        // Writing the value it holds changes nothing.
        EXPECT_TRUE(write_ini_item(path, sound_section, sound_key, "真"));
        EXPECT_EQ(difference(file_text(path), c.after), "");
    }
}

// A settings file that is no plain small file reads as empty and never holds up a
// capture: only a regular file is read, opened without blocking, up to 1 MB. A click in
// the options window replaces what is no regular file, and leaves a file alone that is,
// or would then be, over that size, rather than cut it to one item.
TEST(SettingsSpecialFileTest, ReadsAsEmptyWithoutWaiting) {
    constexpr off_t limit = 1 << 20;
    const std::string hide_item = "[截图时隐藏]\n是否隐藏本窗口=真\n";
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* outcome;  // the hide item read, the write, the sound item read after it
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "|written|假"},
        {"a link to /dev/zero", [](const std::string& p) { symlink("/dev/zero", p.c_str()); },
         "|written|假"},
        {"a 2 GB sparse file with the item at its end",
         [&](const std::string& p) {
             put_file_text(p, "");
             ASSERT_EQ(truncate(p.c_str(), off_t{2} << 30), 0);
             std::ofstream(p, std::ios::binary | std::ios::app) << "\n" << hide_item;
         },
         "|refused|"},
        {"a file of 1 MB and a byte with the item at its start",
         [&](const std::string& p) {
             put_file_text(p, hide_item + std::string(limit + 1 - hide_item.size(), ';'));
         },
         "|refused|"},
        {"a file of 1 MB with the item at its end, which the sound item would make larger",
         [&](const std::string& p) {
             put_file_text(p, std::string(limit - hide_item.size() - 1, ';') + "\n" + hide_item);
         },
         "真|refused|"},
        {"a file a little under 1 MB with the item at its end",
         [&](const std::string& p) {
             put_file_text(p, std::string(limit - 100, ';') + "\n" + hide_item);
         },
         "真|written|假"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const std::string path = folder.filePath("设置.ini").toStdString();
        c.make(path);
        struct stat before {};
        lstat(path.c_str(), &before);
        std::string outcome = in_child(
            [&] {
                std::string hide = read_ini_item(path, hide_section, hide_key);
                bool written =
                    static_cast<bool>(write_ini_item(path, sound_section, sound_key, "假"));
                return hide + (written ? "|written|" : "|refused|") +
                       read_ini_item(path, sound_section, sound_key);
            },
            10);
        EXPECT_EQ(outcome, c.outcome);
        struct stat after {};
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        if (std::string(c.outcome).find("refused") != std::string::npos) {
            EXPECT_EQ(after.st_size, before.st_size);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        } else {
            EXPECT_TRUE(S_ISREG(after.st_mode));
        }
    }
}
