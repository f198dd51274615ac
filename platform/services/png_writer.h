#pragma once
// PNG encoding of a picture, for the clipboard.

#include <QByteArray>
#include <atomic>

class QImage;

// A whole PNG file of an opaque picture (8-bit RGB, every row Sub-filtered, zlib level 1),
// compressed in horizontal stripes on several threads so that a screen-sized picture is
// ready in a fraction of the time one thread needs. `cancelled`, when given, is polled
// between blocks of rows; once it reads true the result is an empty array.
QByteArray encode_png(const QImage& picture, const std::atomic<bool>* cancelled = nullptr);
