// On a display that Qt scales (run by ctest with QT_SCALE_FACTOR 2 and 1.5; left out of
// the unscaled run): the editor lays itself out in logical pixels around a picture in
// device pixels, and the region overlay works in device pixels.

#include <QGuiApplication>
#include <QScreen>

#include "editor_fixture.h"
#include "platform/runtime/pixel_units.h"

namespace {

double scale() {
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}
int device(int logical) {
    return pixel_units::to_device(logical, scale());
}

}  // namespace

class ScaledDisplayTest : public EditorTest {
   protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_GT(scale(), 1.0) << "run with QT_SCALE_FACTOR set";
        // 800 x 600 in logical pixels, the screen of the unscaled layout table.
        desk.screen = patterned_picture(device(800), device(600));
    }
};

// The layout of an 800 x 600 screen, in logical pixels, whatever the scale: a full-screen
// shot is shrunk once, and the finished picture has the canvas's size in device pixels.
TEST_F(ScaledDisplayTest, TheEditorLaysOutAFullScreenShotInLogicalPixels) {
    start_with_shot(desk.screen);
    in_editor([&] {
        EXPECT_EQ(read_control_property(画板_前台, width), 720);
        EXPECT_EQ(read_control_property(画板_前台, height), 540);
        EXPECT_EQ(read_control_property(EditorWindow, width), 756);
        EXPECT_EQ(read_control_property(EditorWindow, height), 632);
        EXPECT_EQ(read_control_property(EditorWindow, left), 22);
        EXPECT_EQ(read_control_property(EditorWindow, top), -31);
        click(超级按钮3);
    });
    EXPECT_EQ(displayed().size(), QSize(device(720), device(540)));
}

// A picture of a size that no whole number of logical pixels gives: the canvas holds it
// whole, and finishing gives it back pixel for pixel, with no seam of background.
TEST_F(ScaledDisplayTest, APictureOfAnOddSizeComesBackWhole) {
    QImage picture = patterned_picture(451, 301);
    start_with_shot(picture);
    in_editor([&] {
        EXPECT_EQ(read_control_property(画板_前台, width), pixel_units::to_logical(451, scale()));
        click(超级按钮3);
    });
    EXPECT_EQ(displayed().convertToFormat(QImage::Format_RGB32),
              picture.convertToFormat(QImage::Format_RGB32));
}

// Drawn in logical pixels, a rectangle lands on the device pixels its corners map to,
// with a pen as wide as the scale makes it.
TEST_F(ScaledDisplayTest, ShapesAreDrawnInLogicalPixelsAtTheScreensResolution) {
    start_with_shot(patterned_picture(device(300), device(200)));
    in_editor([&] {
        press_label(标签4);  // the rectangle tool
        write_control_property(编辑框1, content, "2");
        raise_control_event(画板_前台, Event::left_button_down, 10, 20, 1);
        raise_control_event(画板_前台, Event::mouse_moved, 110, 120, 1);
        raise_control_event(画板_前台, Event::left_button_up, 110, 120, 0);
        click(超级按钮3);
    });
    QImage finished = displayed();
    int pen = device(2);
    // Just inside the left edge's stroke, and just outside it.
    EXPECT_EQ(finished.pixel(device(10) + pen / 2 - 1, device(70)), qRgb(0, 0, 0));
    EXPECT_NE(finished.pixel(device(10) + pen / 2 + 1, device(70)), qRgb(0, 0, 0));
    EXPECT_EQ(finished.pixel(device(110) - pen / 2, device(70)), qRgb(0, 0, 0));
}

// The overlay covers the screen in device pixels, and a drag over device pixels cuts out
// exactly those pixels, also at odd places.
TEST_F(ScaledDisplayTest, TheRegionOverlayWorksInDevicePixels) {
    start();
    click(main_window::按钮_截取区域);
    EXPECT_EQ(read_control_property(RegionWindow, width), desk.screen.width());
    EXPECT_EQ(read_control_property(RegionWindow, height), desk.screen.height());
    EXPECT_EQ(read_control_property(region_window::画板, width), desk.screen.width());
    raise_control_event(region_window::画板, Event::left_button_down, 251, 101, 1);
    raise_control_event(region_window::画板, Event::mouse_moved, 400, 300, 1);
    raise_control_event(region_window::画板, Event::left_button_up, 551, 301, 0);
    QImage shot = displayed().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot, desk.screen.copy(251, 101, 300, 200).convertToFormat(QImage::Format_RGB32));
}

// The area a preview frame changes is worked out in the canvas's logical pixels and
// covered in device pixels: at this scale too, nothing of one frame stays in the next.
TEST_F(ScaledDisplayTest, EveryPreviewFrameIsTheShapeDrawnFreshOverThePictureAtThePress) {
    // The fresh canvas's 600 x 400 logical pixels.
    start_with_shot(uniform(device(600), device(400), grey));
    in_editor([&] {
        choose_colour(0x000000FF);
        drag_shapes_around(300, 200);
    });
}
