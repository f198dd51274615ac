#pragma once
#include <QImage>

// The picture on the X11 clipboard (the CLIPBOARD selection), owned by a window of our own
// on a connection of our own. It is offered as image/png, encoded on other threads as soon
// as it is offered, so that a paste right after a capture finds it ready or nearly so.

// Takes the clipboard with the picture; a null picture empties the clipboard.
void offer_clipboard_picture(const QImage& picture);

// Before the program ends: hands the picture to the clipboard manager, where one runs, so
// that it can still be pasted afterwards. Returns at once without a manager, and within a
// second with one that does not answer.
void hand_over_clipboard_picture();
