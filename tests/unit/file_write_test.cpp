#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fstream>
#include <functional>

#include "platform/services/failure_reason.h"
#include "platform/services/jpeg_writer.h"
#include "support/app_fixture.h"
#include "support/file_size_limit.h"

namespace {

const uid_t test_user = 65534;  // nobody

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Root writes through file modes, so permissions are tried as another user.
bool as_test_user(const std::function<void()>& step) {
    if (setegid(test_user) != 0 || seteuid(test_user) != 0) {
        return false;
    }
    step();
    return seteuid(0) == 0 && setegid(0) == 0;
}

// The three things the program writes, each with what it holds before and after.
struct Writer {
    const char* name;
    const char* file_name;
    std::string old_text;
    std::function<WriteResult(const std::string&)> write;
    std::function<bool(const std::string&)> holds_new;
};

std::vector<Writer> writers() {
    return {
        {"the scratch file", "temp.jpg", "old scratch",
         [](const std::string& p) { return write_file_bytes(p, ShotBytes("new scratch", 11)); },
         [](const std::string& p) { return file_text(p) == "new scratch"; }},
        {"the settings file", "设置.ini", "[截图时声音]\r\n是否播放=真\r\n",
         [](const std::string& p) { return write_ini_item(p, sound_section, sound_key, "假"); },
         [](const std::string& p) { return file_text(p) == "[截图时声音]\r\n是否播放=假\r\n"; }},
        {"a save", "shot.jpg", "old picture",
         [](const std::string& p) {
             return write_jpeg_file(p, ShotBytes::from_image(patterned_picture(8, 8)), 70);
         },
         [](const std::string& p) { return file_text(p).rfind("\xFF\xD8", 0) == 0; }},
    };
}

std::vector<std::string> entries(const std::string& folder) {
    QStringList names =
        QDir(QString::fromStdString(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    std::vector<std::string> out;
    for (const QString& name : names) {
        out.push_back(name.toStdString());
    }
    return out;
}

}  // namespace

// A file write that breaks off part way (here: files may not grow past 10 bytes) fails
// and leaves the earlier file as it was.
TEST(FileWriteTest, AWriteThatBreaksOffLeavesTheEarlierFile) {
    QTemporaryDir folder;
    std::string settings = folder.path().toStdString() + "/设置.ini";
    std::string data = folder.path().toStdString() + "/data";
    ASSERT_TRUE(write_ini_item(settings, "截图时声音", "是否播放", "真"));
    ASSERT_TRUE(write_file_bytes(data, ShotBytes("old", 3)));

    WriteResult ini_written;
    WriteResult data_written;
    {
        FileSizeLimit limit(10);
        ASSERT_TRUE(limit.in_force());
        ini_written = write_ini_item(settings, "截图时隐藏", "是否隐藏本窗口", "假");
        data_written = write_file_bytes(data, ShotBytes("a longer content", 16));
    }

    EXPECT_FALSE(ini_written);
    EXPECT_FALSE(data_written);
    EXPECT_EQ(read_ini_item(settings, "截图时声音", "是否播放"), "真");
    EXPECT_EQ(read_ini_item(settings, "截图时隐藏", "是否隐藏本窗口"), "");
    EXPECT_EQ(read_file_bytes(data), ShotBytes("old", 3));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A folder where no new file may be made while the file itself may be written (the
// program's folder shared read-only, its scratch file left writable): the file is written
// in place, and a write that cannot grow it (here: files may not grow past 10 bytes)
// fails before it touches the old content. Written as another user, since root may write
// in any folder.
TEST(FileWriteTest, AFileWrittenInPlaceIsNeverCutOff) {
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

    bool other_user = !root || (setegid(nobody) == 0 && seteuid(nobody) == 0);
    bool written = false;
    {
        FileSizeLimit limit(10);
        written = other_user && write_file_bytes(data, ShotBytes("a longer content", 16));
    }
    if (root) {
        ASSERT_EQ(seteuid(0), 0);
        ASSERT_EQ(setegid(0), 0);
    }
    chmod(folder_path.constData(), 0700);

    ASSERT_TRUE(other_user) << "could not write as another user";
    EXPECT_FALSE(written);
    EXPECT_EQ(read_file_bytes(data), ShotBytes("old", 3));
}

// Where the folder takes a new file and the file has one link, a write replaces the file
// whole (a new inode); otherwise it writes the file in place, keeping its hard links,
// and in both cases its owner and mode. Tried as another user for each of the three
// writes.
TEST(FileWriteTest, EachTargetIsWrittenTheWayItsFolderAndLinksAllow) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to try the writes as another user";
    }
    struct Case {
        const char* name;
        bool folder_takes_new_file;
        bool exists;
        bool users_own;  // else root's
        mode_t mode;
        bool second_link;
        bool written;
        bool in_place;
    };
    const Case cases[] = {
        {"a writable file in a folder that takes no new file", false, true, true, 0640, false, true,
         true},
        {"a file with one link in a folder that takes new files", true, true, true, 0604, false,
         true, false},
        {"a file with two links", true, true, true, 0644, true, true, true},
        {"another user's file that anyone may write", true, true, false, 0666, false, true, true},
        {"a file that may not be written, in a folder that takes no new file", false, true, true,
         0444, false, false, false},
        {"no file, in a folder that takes no new file", false, false, true, 0, false, false, false},
        {"no file, in a folder that takes new files", true, false, true, 0, false, true, false},
    };
    const mode_t mask = umask(0);
    umask(mask);
    for (const Writer& writer : writers()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + ": " + c.name);
            QTemporaryDir base;
            ASSERT_EQ(chmod(base.path().toLocal8Bit().constData(), 0755), 0);
            const std::string folder = base.path().toStdString() + "/program";
            const std::string path = folder + "/" + writer.file_name;
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
            if (c.exists) {
                put_file_text(path, writer.old_text);
                ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
                if (c.users_own) {
                    ASSERT_EQ(chown(path.c_str(), test_user, test_user), 0);
                }
                if (c.second_link) {
                    ASSERT_EQ(link(path.c_str(), (base.path().toStdString() + "/link").c_str()), 0);
                }
            }
            if (c.folder_takes_new_file) {
                ASSERT_EQ(chown(folder.c_str(), test_user, test_user), 0);
            }
            struct stat before {};
            lstat(path.c_str(), &before);
            const std::vector<std::string> entries_before = entries(folder);

            WriteResult written;
            ASSERT_TRUE(as_test_user([&] { written = writer.write(path); }));

            EXPECT_EQ(static_cast<bool>(written), c.written) << written.error;
            struct stat after {};
            const bool exists_after = lstat(path.c_str(), &after) == 0;
            if (!c.written) {
                EXPECT_EQ(written.error, failure_reason(EACCES));
                EXPECT_EQ(exists_after, c.exists);
                if (c.exists) {
                    EXPECT_EQ(file_text(path), writer.old_text);
                }
                EXPECT_EQ(entries(folder), entries_before) << "something was left behind";
                continue;
            }
            ASSERT_TRUE(exists_after);
            EXPECT_TRUE(writer.holds_new(path));
            EXPECT_EQ(after.st_mode & 07777, c.exists ? c.mode : (0666 & ~mask));
            EXPECT_EQ(after.st_uid, c.exists && !c.users_own ? 0 : test_user);
            EXPECT_EQ(after.st_nlink, c.second_link ? 2u : 1u);
            if (c.exists) {
                EXPECT_EQ(after.st_ino == before.st_ino, c.in_place);
            }
            if (c.second_link) {
                EXPECT_TRUE(writer.holds_new(base.path().toStdString() + "/link"));
            }
            EXPECT_EQ(entries(folder).size(), 1u) << "something was left behind";
        }
    }
}

// A symbolic link in the program folder never makes the program write where it points:
// the scratch file and the settings file replace the link with a file of their own (or,
// where the folder takes no new file, are not written). A save follows the link: the name
// was the user's own choice.
TEST(FileWriteTest, WritesToTheProgramsOwnFilesNeverFollowALink) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to try a write as another user";
    }
    for (const Writer& writer : writers()) {
        const bool users_choice = std::string(writer.file_name) == "shot.jpg";
        for (bool dangling : {false, true}) {
            for (bool folder_takes_new_file : {true, false}) {
                SCOPED_TRACE(std::string(writer.name) +
                             (dangling ? ", a dangling link" : ", a link") +
                             (folder_takes_new_file ? "" : ", in a folder that takes no new file"));
                QTemporaryDir base;
                ASSERT_EQ(chmod(base.path().toLocal8Bit().constData(), 0755), 0);
                const std::string folder = base.path().toStdString() + "/program";
                const std::string elsewhere = base.path().toStdString() + "/elsewhere";
                ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
                ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
                ASSERT_EQ(chown(elsewhere.c_str(), test_user, test_user), 0);
                if (folder_takes_new_file) {
                    ASSERT_EQ(chown(folder.c_str(), test_user, test_user), 0);
                }
                const std::string path = folder + "/" + writer.file_name;
                const std::string target = elsewhere + "/precious";
                if (!dangling) {
                    put_file_text(target, writer.old_text);
                    ASSERT_EQ(chown(target.c_str(), test_user, test_user), 0);
                }
                ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);

                WriteResult written;
                ASSERT_TRUE(as_test_user([&] { written = writer.write(path); }));

                struct stat entry {};
                ASSERT_EQ(lstat(path.c_str(), &entry), 0);
                if (users_choice) {
                    EXPECT_TRUE(written) << written.error;
                    EXPECT_TRUE(S_ISLNK(entry.st_mode));
                    EXPECT_TRUE(writer.holds_new(target));
                    EXPECT_EQ(entries(folder).size(), 1u);
                    continue;
                }
                if (dangling) {
                    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(target)));
                } else {
                    EXPECT_EQ(file_text(target), writer.old_text);
                }
                EXPECT_EQ(static_cast<bool>(written), folder_takes_new_file) << written.error;
                if (folder_takes_new_file) {
                    EXPECT_TRUE(S_ISREG(entry.st_mode));
                    EXPECT_TRUE(writer.holds_new(path));
                } else {
                    EXPECT_TRUE(S_ISLNK(entry.st_mode));
                }
                EXPECT_EQ(entries(folder).size(), 1u);
            }
        }
    }
}

// Printing with the scratch file a link to another file leaves that file alone.
TEST_F(AppTest, PrintingThroughAScratchFileLinkLeavesItsTargetAlone) {
    QTemporaryDir elsewhere;
    const std::string target = elsewhere.filePath("precious").toStdString();
    put_file_text(target, "precious");
    const std::string scratch = desk.directory.filePath("temp.jpg").toStdString();
    ASSERT_EQ(symlink(target.c_str(), scratch.c_str()), 0);
    start();
    click(main_window::按钮_截取全屏);
    click(main_window::按钮_打印);
    // Compared as truths: a failure would print the whole shot.
    EXPECT_TRUE(file_text(target) == "precious") << "the link's target was written";
    EXPECT_TRUE(read_file_bytes(scratch) ==
                read_control_property(main_window::截图效果图片框, picture));
}

// How each kind of target is written, from what stands at the path.
TEST(FileWriteTest, TheWayOfAWriteFollowsFromItsTarget) {
    struct Case {
        const char* name;
        WriteTarget target;
        TargetFacts facts;
        WriteWay way;
    };
    auto regular = [](nlink_t links, bool folder_takes_new_file, bool owner_kept) {
        return TargetFacts{.exists = true,
                           .is_regular = true,
                           .links = links,
                           .folder_takes_new_file = folder_takes_new_file,
                           .owner_kept = owner_kept};
    };
    const TargetFacts link{.exists = true, .is_link = true, .links = 1};
    const TargetFacts device{.exists = true, .links = 1};  // a pipe, a device or a socket
    const TargetFacts folder{.exists = true, .is_directory = true, .links = 2};
    auto in_open_folder = [](TargetFacts facts) {
        facts.folder_takes_new_file = true;
        return facts;
    };
    const auto program = WriteTarget::program_file;
    const auto chosen = WriteTarget::chosen_file;
    const Case cases[] = {
        {"no file yet", program, in_open_folder({}), WriteWay::replace},
        // made under a temporary name too, so the failure says why
        {"no file, in a folder that takes no new file", chosen, {}, WriteWay::replace},
        {"one link, the folder takes a new file", program, regular(1, true, true),
         WriteWay::replace},
        {"one link, the folder takes a new file (a save)", chosen, regular(1, true, true),
         WriteWay::replace},
        {"the folder takes no new file", program, regular(1, false, true), WriteWay::in_place},
        {"the folder takes no new file (a save)", chosen, regular(1, false, true),
         WriteWay::in_place},
        {"two hard links", chosen, regular(2, true, true), WriteWay::in_place},
        {"an owner a new file cannot have", program, regular(1, true, false), WriteWay::in_place},
        {"a symbolic link", program, in_open_folder(link), WriteWay::replace},
        {"a symbolic link, the folder takes no new file", program, link, WriteWay::refuse},
        {"a pipe or a device", program, in_open_folder(device), WriteWay::replace},
        {"a pipe or a device, the folder takes no new file", program, device, WriteWay::refuse},
        {"a pipe or a device (a save)", chosen, in_open_folder(device), WriteWay::refuse},
        {"a folder", program, in_open_folder(folder), WriteWay::refuse},
        {"a folder (a save)", chosen, in_open_folder(folder), WriteWay::refuse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WritePlan plan = plan_write(c.target, c.facts);
        EXPECT_EQ(plan.way, c.way);
        EXPECT_EQ(plan.reason.empty(), c.way != WriteWay::refuse) << plan.reason;
    }
}
