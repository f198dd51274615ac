/*
 * Reads whole files through QFile; writes go to write_whole_file as program files, and resources
 * are read like any other file.
 */
#include "platform/services/files.h"

#include <QFile>

ShotBytes read_file_bytes(const std::string& path) {
    QFile in(QString::fromStdString(path));
    if (!in.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened gives empty bytes, just as an empty file does.
        return {};
    }
    QByteArray bytes = in.readAll();
    return ShotBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

WriteResult write_file_bytes(const std::string& path, const ShotBytes& bytes) {
    return write_whole_file(path, std::string_view(bytes.data(), bytes.size()),
                            WriteTarget::program_file);
}

ShotBytes load_resource_bytes(const char* path) {
    return read_file_bytes(path);
}
