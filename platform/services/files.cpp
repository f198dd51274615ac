// Files and picture files.

#include <QFile>
#include <QImageReader>
#include <cstdlib>

#include "platform/runtime/commands.h"

ShotBytes read_file_bytes(const std::string& path) {
    QFile in(QString::fromStdString(path));
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray bytes = in.readAll();
    return ShotBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

WriteResult write_file_bytes(const std::string& path, const ShotBytes& bytes) {
    return write_whole_file(path, std::string_view(bytes.data(), bytes.size()),
                            WriteTarget::program_file);
}

namespace {

QSize image_file_size(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        return {0, 0};
    }
    // Qt's BMP reader gives the height of a top-down picture, such as our own shots, as
    // a negative number.
    QSize size = reader.size();
    if (size.width() > 0 && size.height() != 0) {
        return QSize(size.width(), std::abs(size.height()));
    }
    // A reader that cannot tell the size without decoding reports none.
    return reader.read().size();
}

}  // namespace

int get_image_file_width(const std::string& path) {
    return image_file_size(path).width();
}

int get_image_file_height(const std::string& path) {
    return image_file_size(path).height();
}

ShotBytes load_resource_bytes(const char* path) {
    return read_file_bytes(path);
}
