#include "platform/jpeg_writer.h"

#include <turbojpeg.h>

#include <QImage>
#include <QSaveFile>
#include <memory>

namespace {

struct CompressorDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// One compressor for the life of the program: setting one up costs more than a small
// picture's encoding.
tjhandle compressor() {
    static std::unique_ptr<void, CompressorDeleter> handle(tjInitCompress());
    return handle.get();
}

}  // namespace

bool write_jpeg_file(const std::string& path, const ShotBytes& picture, int quality,
                     std::string* error) {
    QImage image = picture.image();
    if (image.isNull()) {
        *error = "没有可保存的图片";
        return false;
    }
    // Our own shots are RGB32 already and are encoded straight from their bytes.
    if (image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    tjhandle encoder = compressor();
    if (encoder == nullptr) {
        *error = tjGetErrorStr();
        return false;
    }
    // A buffer of the worst-case size: the encoder never has to grow it while it works.
    unsigned long size = tjBufSize(image.width(), image.height(), TJSAMP_420);
    std::unique_ptr<unsigned char, decltype(&tjFree)> jpeg(tjAlloc(static_cast<int>(size)),
                                                           &tjFree);
    unsigned char* buffer = jpeg.get();
    if (buffer == nullptr ||
        tjCompress2(encoder, image.constBits(), image.width(),
                    static_cast<int>(image.bytesPerLine()), image.height(), TJPF_BGRX, &buffer,
                    &size, TJSAMP_420, quality, TJFLAG_NOREALLOC) != 0) {
        *error = tjGetErrorStr2(encoder);
        return false;
    }

    QSaveFile out(QString::fromStdString(path));
    // Unbuffered: QSaveFile notices a failed write, but not a failed flush of its buffer,
    // and would then put a cut-off file in place.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = out.errorString().toStdString();
        return false;
    }
    // A short write is followed by another, which fails with the reason.
    const char* rest = reinterpret_cast<const char*>(buffer);
    auto left = static_cast<qint64>(size);
    while (left > 0) {
        qint64 written = out.write(rest, left);
        if (written <= 0) {
            *error = out.errorString().toStdString();
            out.cancelWriting();
            return false;
        }
        rest += written;
        left -= written;
    }
    if (!out.commit()) {
        *error = out.errorString().toStdString();
        return false;
    }
    return true;
}
