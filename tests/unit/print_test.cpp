
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/services/dialogs.h"
#include "support/app_fixture.h"
#include "support/file_size_limit.h"

using namespace main_window;

class PrintTest : public AppTest {
   protected:
    std::string scratch_path() const { return desk.directory.path().toStdString() + "/temp.jpg"; }
    ShotBytes scratch() const { return read_file_bytes(scratch_path()); }
    // What the editor may have left in the scratch file.
    void leave_in_scratch(const ShotBytes& bytes) const {
        EXPECT_TRUE(write_file_bytes(scratch_path(), bytes));
    }
};

TEST_F(PrintTest, WithoutAShotOnlyTheMessageShowsAndTheScratchFileStays) {
    ShotBytes earlier = ShotBytes::from_image(patterned_picture(5, 5));
    leave_in_scratch(earlier);
    start();
    click(按钮_打印);
    ASSERT_EQ(desk.messages.size(), 1u);
    EXPECT_EQ(desk.messages[0].text, "您还没有截图呢!");
    EXPECT_EQ(desk.messages[0].title, "");
    EXPECT_TRUE(desk.printed.empty());
    EXPECT_EQ(scratch(), earlier);
}

TEST_F(PrintTest, TheShownPictureGoesOutAtThePageOriginAtItsPixelSizeAndLandsInTheScratchFile) {
    leave_in_scratch(ShotBytes::from_image(patterned_picture(5, 5)));
    start();
    click(按钮_截取全屏);  // 800 x 600
    QImage edited = read_control_property(截图效果图片框, picture).image().copy();
    for (int x = 100; x < 700; ++x) {
        edited.setPixel(x, 300, qRgb(255, 0, 0));  // a drawn line
    }
    ShotBytes shown = ShotBytes::from_image(edited);
    write_control_property(截图效果图片框, picture, shown);

    click(按钮_打印);
    EXPECT_TRUE(desk.messages.empty());
    ASSERT_EQ(desk.printed.size(), 1u);
    const ScriptedDesktop::PrintedPage& page = desk.printed[0];
    EXPECT_EQ(page.left, 0);
    EXPECT_EQ(page.top, 0);
    EXPECT_EQ(page.width, 800);
    EXPECT_EQ(page.height, 600);
    EXPECT_EQ(page.picture.image(), edited);
    EXPECT_EQ(scratch(), shown);  // the shot's BMP bytes, unchanged

    click(按钮_打印);  // every print is one job of its own
    EXPECT_EQ(desk.printed.size(), 2u);
}

TEST_F(PrintTest, APrinterThatTakesNoJobIsReportedInOneMessage) {
    start();
    click(按钮_截取全屏);
    desk.print_problem = "打印机 PDF 没有接受打印任务。";
    click(按钮_打印);
    EXPECT_TRUE(desk.printed.empty());
    ASSERT_EQ(desk.messages.size(), 1u);
    EXPECT_EQ(desk.messages[0].text, "打印机 PDF 没有接受打印任务。");
    EXPECT_EQ(desk.messages[0].title, "");

    desk.print_problem.clear();  // the next job goes out, without a word
    click(按钮_打印);
    EXPECT_EQ(desk.printed.size(), 1u);
    EXPECT_EQ(desk.messages.size(), 1u);
}

TEST_F(PrintTest, AScratchFileThatCannotBeRewrittenStillPrintsTheShownShotAndStaysWhole) {
    ShotBytes earlier = ShotBytes::from_image(patterned_picture(20, 20));
    leave_in_scratch(earlier);
    start();
    click(按钮_截取全屏);
    ShotBytes shown = read_control_property(截图效果图片框, picture);

    // Files may not grow past 100 kB: the 800 x 600 shot cannot be written.
    {
        FileSizeLimit limit(100000);
        ASSERT_TRUE(limit.in_force());
        click(按钮_打印);
    }

    EXPECT_TRUE(desk.messages.empty());
    ASSERT_EQ(desk.printed.size(), 1u);
    EXPECT_EQ(desk.printed[0].picture.image(), shown.image());
    EXPECT_EQ(desk.printed[0].width, 800);
    EXPECT_EQ(desk.printed[0].height, 600);
    EXPECT_EQ(scratch(), earlier);
}

TEST(PrinterTest, WithNoPrinterTheUserIsToldSo) {
    // A print server that is not there: no printer at all.
    setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
    ServiceResult printed = print_picture_on_default_printer(
        ShotBytes::from_image(patterned_picture(10, 10)), 0, 0, 10, 10);
    unsetenv("CUPS_SERVER");
    EXPECT_EQ(printed.error, "没有找到打印机,无法打印。");
}

// The picture's corner belongs at the page origin: the page's margins are the device's
// least (none on a PDF printer), not Qt's default of 10 pt, which put a shot 13 px in at
// 96 dpi. Within one pixel at 96 dpi, as the margins are kept in points.
TEST(PrinterTest, ThePageMarginsAreTheDevicesLeast) {
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath("page.pdf"));
    ServiceResult printed = draw_picture_on_printer(
        printer, ShotBytes::from_image(patterned_picture(40, 30)), 0, 0, 40, 30);
    EXPECT_EQ(printed.error, "");
    QPageLayout layout = printer.pageLayout();
    QRect paper = layout.fullRectPixels(96);
    QRect paint = layout.paintRectPixels(96);
    QMarginsF least = layout.minimumMargins();
    double to_pixels = 96.0 / 72.0;  // the layout's units are points here
    ASSERT_EQ(layout.units(), QPageLayout::Point);
    EXPECT_NEAR(paint.left() - paper.left(), least.left() * to_pixels, 1.0);
    EXPECT_NEAR(paint.top() - paper.top(), least.top() * to_pixels, 1.0);
}
