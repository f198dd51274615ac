#include "platform/services/jpeg_writer.h"

#include <turbojpeg.h>

#include <QImage>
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

WriteResult write_jpeg_file(const std::string& path, const ShotBytes& picture, int quality) {
    QImage image = picture.image();
    if (image.isNull()) {
        return {"没有可保存的图片"};
    }
    // Our own shots are RGB32 already and are encoded straight from their bytes.
    if (image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    tjhandle encoder = compressor();
    if (encoder == nullptr) {
        return {"无法把图片编码为 JPEG"};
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
        return {"无法把图片编码为 JPEG"};
    }
    return write_whole_file(path, std::string_view(reinterpret_cast<const char*>(buffer), size),
                            WriteTarget::chosen_file);
}
