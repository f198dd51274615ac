// Picture bytes from outside: a shot's bytes decoded in memory, and the same bytes as the
// scratch file that printing reads back by content (size and picture). Any bytes must read
// without fault, every row of a picture that reads must lie in memory it owns, and the
// file's size must be the size of the picture loaded from it.

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/runtime/commands.h"
#include "platform/runtime/shot_bytes.h"
#include "platform/services/output_commands.h"

namespace {

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "picture_fuzz: %s\n", what);
        std::abort();
    }
}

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
    static QTemporaryDir folder;
    static const std::string scratch = folder.filePath("temp.jpg").toStdString();

    ShotBytes shot(reinterpret_cast<const char*>(data), size);
    QImage image = shot.image();
    if (!image.isNull()) {
        volatile unsigned sum = read_row_ends(image);
        (void)sum;
    }

    require(static_cast<bool>(write_file_bytes(scratch, shot)), "the scratch file was not written");
    int width = get_image_file_width(scratch);
    int height = get_image_file_height(scratch);
    require(width >= 0 && height >= 0, "a negative file size");
    int number = load_picture_file(scratch);
    require((number != 0) == !image.isNull(), "the file and the bytes read differently");
    if (number != 0) {
        require(width == image.width() && height == image.height(),
                "the file's size is not the size of its picture");
        release_picture(number);
    }
    return 0;
}
