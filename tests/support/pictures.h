#pragma once
// Pictures as a test reads them back.

#include <QImage>

#include "platform/runtime/shot_bytes.h"

// Decoded by Qt's own BMP reader, not by the program's: the bytes must be a real BMP file.
inline QImage decoded(const ShotBytes& shot) {
    return QImage::fromData(reinterpret_cast<const uchar*>(shot.data()),
                            static_cast<int>(shot.size()), "BMP")
        .convertToFormat(QImage::Format_RGB32);
}
