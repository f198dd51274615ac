#include "platform/services/qt_texts.h"

#include <langinfo.h>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <cstring>

bool use_chinese_qt_texts() {
    // Every caption of the program is Chinese: Qt's dialogs follow it, not the locale,
    // and so do the dates and sizes they show.
    QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(chinese, "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void use_utf8_character_set() {
    // Xlib converts a window title to the locale's character set for WM_NAME; under a
    // locale without Chinese (LANG=C) the title there is garbled, and clients that read
    // WM_NAME, as xdotool and older taskbars, see no "览影截图工具V5.0". Our texts are UTF-8
    // whatever the locale.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}
