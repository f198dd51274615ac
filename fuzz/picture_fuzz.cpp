// Picture bytes from outside: a shot's bytes decoded in memory. Any bytes must read
// without fault, and every row of a picture that reads must lie in memory it owns.

#include <QGuiApplication>
#include <QImage>
#include <cstdint>

#include "platform/runtime/shot_bytes.h"

namespace {

// Touches both ends of every row, so that a picture reaching past its buffer shows.
unsigned read_row_ends(const QImage& image) {
    unsigned sum = 0;
    const qsizetype row_bytes = (static_cast<qsizetype>(image.width()) * image.depth() + 7) / 8;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        sum += row[0] + row[row_bytes - 1];
    }
    return sum;
}

void drop_message(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Decoders may need fonts and the like, as they have in the program.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // Every broken picture makes a decoder complain; a fatal message still aborts.
    qInstallMessageHandler(drop_message);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ShotBytes shot(reinterpret_cast<const char*>(data), size);
    QImage image = shot.image();
    if (!image.isNull()) {
        volatile unsigned sum = read_row_ends(image);
        (void)sum;
    }
    return 0;
}
