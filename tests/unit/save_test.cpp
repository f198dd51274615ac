/*
 * Tests saving the shot in the preview: with no shot only a message shows, and each typed name is
 * saved as a JPEG of quality 70 whose name ends in ".jpg". Cancelled dialogs, targets that cannot
 * be written and writes that fail part way are also covered. SaveTest makes an empty "pictures"
 * folder for each test, and start_with_edited_shot puts a known picture in the preview. The
 * helpers then read the saved file back and compare its quantisation tables and pixels with that
 * picture.
 */
#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QImage>

#include "support/app_fixture.h"
#include "support/file_size_limit.h"
#include "support/other_user.h"

using namespace main_window;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file fails the comparisons
// rather than the test run.
QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The quantisation tables: what the quality setting of a JPEG encoder decides.
QByteArray quantisation_tables(const QByteArray& jpeg) {
    QByteArray tables;
    // Starting at 2 skips the start-of-image marker, so the first byte read should be the 0xFF of
    // the next segment.
    int i = 2;
    // Stops when fewer than 4 bytes remain or the byte at i is not 0xFF, so a cut-off or malformed
    // file yields whatever tables were already found.
    while (i + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[i]) == 0xFF) {
        auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        // The big-endian length counts its own two bytes but not the marker, so a segment with
        // length 67 spans 69 bytes from its marker and holds 65 bytes of payload at i + 4.
        int length = (static_cast<unsigned char>(jpeg[i + 2]) << 8) |
                     static_cast<unsigned char>(jpeg[i + 3]);
        if (marker == 0xDA) {
            break;  // the picture data starts
        }
        if (marker == 0xDB) {
            tables += jpeg.mid(i + 4, length - 2);
        }
        i += 2 + length;
    }
    return tables;
}

// Encodes a small picture in memory at the given quality and keeps only its tables, so a saved
// file of another picture can be matched on quality alone.
QByteArray tables_of_quality(int quality) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    patterned_picture(16, 16).save(&buffer, "JPEG", quality);
    return quantisation_tables(jpeg);
}

// Peak signal-to-noise ratio over the colour channels, in dB.
double psnr(const QImage& a, const QImage& b) {
    // Squared differences are summed over red, green and blue, then divided by 3·w·h; b must be at
    // least as large as a. Example: every channel off by 5 gives mse 25 and 10·log10(65025/25) ≈
    // 34.2 dB.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            QRgb p = a.pixel(x, y);
            QRgb q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                sum += d * d;
            }
        }
    }
    double mse = sum / (3.0 * a.width() * a.height());
    // Identical pictures would divide by zero, so they return 99 instead.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

class SaveTest : public AppTest {
   protected:
    QString folder;
    QImage shown;

    void SetUp() override {
        AppTest::SetUp();
        folder = desk.directory.path() + "/pictures";
        QDir().mkpath(folder);
    }

    // A capture, then an edited picture in the preview: what is saved is what is shown.
    void start_with_edited_shot() {
        start();
        click(按钮_截取全屏);
        // The preview gets a patterned picture with a red line across row 100, which the captured
        // screen does not have, so a match proves the preview was saved. The log is then cleared
        // so that later checks see only what the save did.
        shown = patterned_picture(300, 200);
        for (int x = 20; x < 280; ++x) {
            shown.setPixel(x, 100, qRgb(255, 0, 0));  // a drawn line
        }
        write_control_property(截图效果图片框, picture, ShotBytes::from_image(shown));
        desk.log.clear();
    }

    std::string in_folder(const char* name) const { return (folder + "/" + name).toStdString(); }
    // Hidden entries are listed too, so a leftover file from a save would show.
    QStringList folder_entries() const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(SaveTest, WithoutAShotOnlyTheMessageShows) {
    start();
    // An answer is queued but no dialog may open, so the answer is never used.
    desk.save_answers = {in_folder("shot")};
    click(按钮_保存);
    ASSERT_EQ(desk.messages.size(), 1u);
    EXPECT_EQ(desk.messages[0].text, "您还没有截图呢!");
    EXPECT_EQ(desk.messages[0].title, "");
    EXPECT_TRUE(desk.save_dialogs.empty());
    EXPECT_TRUE(folder_entries().isEmpty());
}

TEST_F(SaveTest, EveryNameEndsInDotJpgAndHoldsTheShownPictureAsJpegOfQuality70) {
    // ".jpg" is added unless the name already ends in lowercase ".jpg"; "shot.JPG" gets the
    // suffix, so the check is case sensitive.
    const std::pair<const char*, const char*> names[] = {
        {"shot", "shot.jpg"},         {"shot.jpg", "shot.jpg"},       {"shot.JPG", "shot.JPG.jpg"},
        {"shot.bmp", "shot.bmp.jpg"}, {"shot.jpeg", "shot.jpeg.jpg"}, {"截图", "截图.jpg"},
    };
    start_with_edited_shot();
    const QByteArray quality_70 = tables_of_quality(70);
    // If qualities 70 and 75 gave the same tables, the table check below could not tell them
    // apart.
    ASSERT_NE(quality_70, tables_of_quality(75));
    for (const auto& [typed, saved] : names) {
        SCOPED_TRACE(typed);
        // The folder is emptied each round so that the single-entry check sees only this name.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        desk.save_answers = {in_folder(typed)};
        click(按钮_保存);

        EXPECT_TRUE(desk.messages.empty());
        EXPECT_EQ(folder_entries(), QStringList{QString::fromUtf8(saved)});
        EXPECT_EQ(read_control_property(通用对话框1, file_name), in_folder(saved));
        QByteArray jpeg = file_bytes(QString::fromStdString(in_folder(saved)));
        ASSERT_TRUE(jpeg.startsWith("\xFF\xD8\xFF")) << "not a JPEG file";
        EXPECT_EQ(quantisation_tables(jpeg), quality_70);
        QImage back = QImage::fromData(jpeg, "JPEG").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(back.size(), shown.size());
        // JPEG loses detail, so the picture must be close (over 30 dB) rather than equal.
        EXPECT_GT(psnr(back, shown), 30.0);
    }
    ASSERT_EQ(desk.save_dialogs.size(), std::size(names));
    EXPECT_EQ(desk.save_dialogs[0].filter, "*.jpg|*.jpg|*.bmp|*.bmp");
}

TEST_F(SaveTest, CancelWritesNothingAndTheNextDialogStartsFromTheLastSavedPath) {
    start_with_edited_shot();
    click(按钮_保存);  // no answer: cancelled
    EXPECT_TRUE(folder_entries().isEmpty());
    EXPECT_TRUE(desk.messages.empty());
    EXPECT_EQ(read_control_property(截图效果图片框, picture).image(), shown);

    desk.save_answers = {in_folder("first")};
    click(按钮_保存);
    desk.save_answers = {in_folder("second.jpg")};
    click(按钮_保存);
    ASSERT_EQ(desk.save_dialogs.size(), 3u);
    // The dialog opened after a cancel starts with no path, while after a save it starts from the
    // saved name with its suffix.
    EXPECT_EQ(desk.save_dialogs[1].preset, "");
    EXPECT_EQ(desk.save_dialogs[2].preset, in_folder("first.jpg"));
    EXPECT_EQ(read_control_property(通用对话框1, file_name), in_folder("second.jpg"));

    click(按钮_保存);  // cancelled again: the name is given up, the files stay
    EXPECT_EQ(desk.save_dialogs[3].preset, in_folder("second.jpg"));
    EXPECT_EQ(folder_entries(), (QStringList{"first.jpg", "second.jpg"}));
}

TEST_F(SaveTest, ATargetThatCannotBeWrittenShowsTheFileAndTheReasonInChinese) {
    start_with_edited_shot();
    QFile plain(folder + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A folder named "taken.jpg" blocks the name that "taken" becomes.
    ASSERT_TRUE(QDir(folder).mkdir("taken.jpg"));
    // 300 bytes is more than the 255 bytes that common Linux file systems allow for one name.
    const std::string too_long(300, 'n');
    const std::pair<std::string, const char*> cases[] = {
        {"missing/shot", "文件夹不存在"},
        {"plain/shot", "路径中有一项不是文件夹"},
        {"taken", "已有同名的文件夹"},
        {too_long, "文件名太长"},
    };
    for (const auto& [typed, reason] : cases) {
        SCOPED_TRACE(typed);
        desk.messages.clear();
        desk.save_answers = {in_folder(typed.c_str())};
        click(按钮_保存);
        ASSERT_EQ(desk.messages.size(), 1u);
        EXPECT_EQ(desk.messages[0].text,
                  "无法保存文件 " + in_folder(typed.c_str()) + ".jpg\n" + reason);
    }
    EXPECT_EQ(folder_entries(), (QStringList{"plain", "taken.jpg"}));
    EXPECT_TRUE(QDir(folder + "/taken.jpg").isEmpty());
}

TEST_F(SaveTest, AFolderTheUserMayNotWriteSaysSo) {
    start_with_edited_shot();
    const QByteArray path = folder.toLocal8Bit();
    ASSERT_EQ(chmod(path.constData(), 0555), 0);
    desk.save_answers = {in_folder("shot")};
    bool saved_as_other_user = run_as_other_user([] { click(按钮_保存); });
    // Write permission is restored before any assertion, so a failure does not leave the folder
    // locked for cleanup.
    chmod(path.constData(), 0755);
    ASSERT_TRUE(saved_as_other_user) << "could not save as another user";
    ASSERT_EQ(desk.messages.size(), 1u);
    EXPECT_EQ(desk.messages[0].text, "无法保存文件 " + in_folder("shot.jpg") + "\n没有写入权限");
    EXPECT_TRUE(folder_entries().isEmpty());
}

TEST_F(SaveTest, AWriteThatFailsHalfwayLeavesTheEarlierFileWhole) {
    start_with_edited_shot();
    const QByteArray earlier(4000, 'e');
    QFile existing(folder + "/shot.jpg");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write(earlier);
    existing.close();

    // Files may not grow past 1000 bytes: the new picture's write breaks off part way.
    desk.save_answers = {in_folder("shot")};
    {
        FileSizeLimit limit(1000);
        // Asserted so that the test cannot pass merely because no limit was set.
        ASSERT_TRUE(limit.in_force());
        click(按钮_保存);
    }

    // The earlier file must survive whole, and the folder may hold nothing else, so no partial or
    // hidden file is left behind.
    EXPECT_EQ(file_bytes(folder + "/shot.jpg"), earlier);
    EXPECT_EQ(folder_entries(), QStringList{"shot.jpg"});
    ASSERT_EQ(desk.messages.size(), 1u);
    EXPECT_EQ(desk.messages[0].text,
              "无法保存文件 " + in_folder("shot.jpg") + "\n文件超过了允许的大小");
}
