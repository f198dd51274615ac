#pragma once
// Qt's own texts (dialog buttons, the file and colour dialogs, file error reasons) in the
// program's language, whatever the user's locale.

// Call once, after the application object is made. False when Qt's Chinese texts are not
// installed; Qt's English ones then show.
bool use_chinese_qt_texts();

// Texts handed to X11 (window titles in WM_NAME) are read as UTF-8 also when the user's
// locale has another character set (LANG=C). Call after the application object is made.
void use_utf8_character_set();
