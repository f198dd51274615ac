#pragma once
// A picture as the bytes of a whole image file (BMP for everything the program makes).
// Copies share one immutable buffer, so passing a screen-sized shot around costs nothing;
// the decoded pixels are kept beside the bytes so that a picture is decoded once at most,
// and not at all when the bytes are our own top-down 32-bit BMP layout.

#include <cstddef>
#include <memory>

class QImage;

class ShotBytes {
   public:
    ShotBytes() = default;
    ShotBytes(const char* data, std::size_t size);

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    const char* data() const;

    bool operator==(const ShotBytes& other) const;

    // Platform side: building from pixels, reading the pixels back.
    static ShotBytes from_image(const QImage& image);
    QImage image() const;  // null image when the bytes are no picture
    // A writable buffer of `bmp_header_size` header bytes followed by width x height
    // 32-bit pixels, top row first, for grabbing straight into.
    static ShotBytes make_bmp(int width, int height, unsigned char** pixels);
    // Bytes that live in memory of someone else's, kept alive by `owner`.
    static ShotBytes wrap(const char* data, std::size_t size, std::shared_ptr<const void> owner);
    // Writes our BMP header for a picture of that size; the pixels follow it.
    static void write_bmp_header(unsigned char* header, int width, int height);

    struct Data;

   private:
    std::shared_ptr<Data> d_;
};

// The size of the 32-bit BMP header we write in front of the pixel rows: the file and
// info headers (54 bytes) padded so that the rows start 16-byte aligned.
inline constexpr int bmp_header_size = 64;
