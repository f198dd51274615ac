/*
 * Checks a full-screen capture through the app fixture. The grabbed screen lands in current_shot,
 * the preview and the clipboard. The settings file, read at each capture, decides whether the main
 * window hides first and whether the sound plays. desk records window visibility at the moment of
 * the grab, waits, sounds and an ordered log, and the tests compare these.
 */
#include <QImage>

#include "support/app_fixture.h"
#include "support/case_names.h"
#include "support/pictures.h"
#include "support/settings_cases.h"

using namespace main_window;

using FullScreenCaptureTest = AppTest;

TEST_F(FullScreenCaptureTest, ShotGoesToCurrentShotPreviewAndClipboardAsABmpOfTheScreen) {
    start();
    click(按钮_截取全屏);

    ASSERT_FALSE(current_shot.empty());
    EXPECT_EQ(decoded(current_shot), desk.screen);
    EXPECT_EQ(read_control_property(截图效果图片框, picture), current_shot);
    EXPECT_EQ(desk.clipboard, current_shot);
    // Each capture changes the clipboard exactly once.
    EXPECT_EQ(desk.clipboard_changes, 1);
    EXPECT_EQ(read_control_property(MainWindow, visible), 1);
}

TEST_F(FullScreenCaptureTest, SecondCaptureReplacesTheFirstEverywhere) {
    start();
    click(按钮_截取全屏);
    ShotBytes first = current_shot;
    desk.screen = patterned_picture(640, 480);
    click(按钮_截取全屏);

    EXPECT_FALSE(current_shot == first);
    EXPECT_EQ(decoded(current_shot), desk.screen);
    EXPECT_EQ(read_control_property(截图效果图片框, picture), current_shot);
    EXPECT_EQ(desk.clipboard, current_shot);
}

TEST_F(FullScreenCaptureTest, AlwaysOnTopStateIsLeftAsItWas) {
    start();
    // Both states are tried, so a capture that forced either one would fail.
    for (int on_top : {1, 0}) {
        write_control_property(MainWindow, always_on_top, on_top);
        click(按钮_截取全屏);
        EXPECT_EQ(read_control_property(MainWindow, always_on_top), on_top);
    }
}

class CaptureSettingsTest : public AppTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(CaptureSettingsTest, HideAndSoundRulesReadTheFileAtEachCapture) {
    const SettingsCase& c = GetParam();
    write_settings(c.hide, c.sound);
    start();
    click(按钮_截取全屏);

    ASSERT_EQ(desk.main_window_visible_at_grab.size(), 1u);
    EXPECT_EQ(desk.main_window_visible_at_grab[0], !c.hides);
    if (c.hides) {
        // hidden, really off the screen, then 100 ms, then the snapshot
        std::vector<std::string> start_of_log(desk.log.begin(), desk.log.begin() + 3);
        EXPECT_EQ(start_of_log, (std::vector<std::string>{"hidden", "wait 100", "grab_screen"}));
    } else {
        EXPECT_TRUE(desk.waits.empty());
        EXPECT_EQ(desk.log.front(), "grab_screen");
    }
    ASSERT_EQ(desk.sounds.size(), c.plays ? 1u : 0u);
    if (c.plays) {
        EXPECT_EQ(desk.sounds[0], capture_sound);
        // The sound is checked both against capture_sound and by its fixed length.
        EXPECT_EQ(desk.sounds[0].size(), 3419u);
    }
    EXPECT_EQ(read_control_property(MainWindow, visible), 1);
}

INSTANTIATE_TEST_SUITE_P(Values, CaptureSettingsTest, ::testing::ValuesIn(settings_cases),
                         numbered_cases);

TEST_F(FullScreenCaptureTest, MissingSettingsFileIsNeverCreatedByACapture) {
    start();
    click(按钮_截取全屏);
    // Without a settings file a capture plays the sound and does not hide or wait. Reading the
    // settings during a capture never creates the file.
    EXPECT_FALSE(settings_file_exists());
    EXPECT_EQ(desk.sounds.size(), 1u);
    EXPECT_TRUE(desk.waits.empty());
}

TEST_F(FullScreenCaptureTest, SettingChangedBetweenCapturesCountsFromTheNext) {
    start();
    click(按钮_截取全屏);
    write_settings("真", "假");
    click(按钮_截取全屏);
    // The settings written after the first capture only affect the second. The window is visible
    // at the first grab and hidden at the second, and the second plays no sound.
    EXPECT_EQ(desk.main_window_visible_at_grab, (std::vector<bool>{true, false}));
    EXPECT_EQ(desk.sounds.size(), 1u);
}
