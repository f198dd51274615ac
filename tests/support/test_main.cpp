#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/runtime/checked_names.h"
#include "platform/services/qt_texts.h"

namespace {

QtMessageHandler qt_handler = nullptr;

// A wrong window, control or property name stops the test at once, as a debug build
// stops; the rest of Qt's messages go their usual way.
void stop_on_wrong_names(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    qt_handler(type, context, message);
    if (context.category != nullptr && std::strcmp(context.category, wrong_name_category) == 0) {
        std::abort();
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Unit tests never touch the user's display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qt_handler = qInstallMessageHandler(stop_on_wrong_names);
    QApplication app(argc, argv);
    // Qt's own texts as the program shows them.
    if (!use_chinese_qt_texts()) {
        fprintf(stderr, "Qt's Chinese translations are missing (run scripts/setup.sh)\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
