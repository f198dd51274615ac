#pragma once
#include <QImage>

// Offers a picture on the system clipboard as PNG, encoded only when another program
// asks for it, so a capture does not wait for an encoder.
void offer_clipboard_picture(const QImage& picture);
