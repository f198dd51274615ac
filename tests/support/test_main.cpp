#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

#include "platform/services/qt_texts.h"

int main(int argc, char** argv) {
    // Unit tests never touch the user's display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt's own texts as the program shows them.
    if (!use_chinese_qt_texts()) {
        fprintf(stderr, "Qt's Chinese translations are missing (run scripts/setup.sh)\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
