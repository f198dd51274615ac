#include "platform/services/png_writer.h"

#include <zlib.h>

#include <QImage>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// One stripe of rows, deflated on its own: every stripe but the last ends on a byte
// boundary without closing the stream (a sync flush), so the stripes simply follow one
// another, and their Adler-32 sums combine into the stream's.
struct Stripe {
    int first_row = 0;
    int rows = 0;
    QByteArray deflated;
    uLong adler = 1;
    uLong raw_size = 0;
    bool ok = false;
};

// Rows between two looks at the cancel flag: a few milliseconds of work at 4K.
constexpr int rows_per_look = 32;

// The Sub filter (each byte less the byte three to its left) costs one subtraction and
// shrinks photo-like pictures far better than no filter.
void filter_row(const QImage& picture, int y, unsigned char* out) {
    const auto* px = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    out[0] = 1;  // Sub
    unsigned char* o = out + 1;
    unsigned char r0 = 0, g0 = 0, b0 = 0;
    for (int x = 0; x < picture.width(); ++x) {
        QRgb p = px[x];
        auto r = static_cast<unsigned char>(qRed(p));
        auto g = static_cast<unsigned char>(qGreen(p));
        auto b = static_cast<unsigned char>(qBlue(p));
        o[0] = static_cast<unsigned char>(r - r0);
        o[1] = static_cast<unsigned char>(g - g0);
        o[2] = static_cast<unsigned char>(b - b0);
        o += 3;
        r0 = r;
        g0 = g;
        b0 = b;
    }
}

void deflate_stripe(const QImage& picture, Stripe* s, bool last, const std::atomic<bool>* stop) {
    if (stop->load()) {
        return;
    }
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 9, Z_RLE) != Z_OK) {
        return;
    }
    const auto row_size = static_cast<std::size_t>(picture.width()) * 3 + 1;
    std::vector<unsigned char> rows(row_size * rows_per_look);
    const uLong bound =
        deflateBound(&z, static_cast<uLong>(row_size * static_cast<std::size_t>(s->rows))) + 16;
    s->deflated.resize(static_cast<qsizetype>(bound));
    z.next_out = reinterpret_cast<Bytef*>(s->deflated.data());
    z.avail_out = static_cast<uInt>(s->deflated.size());
    bool ok = true;
    for (int done = 0; done < s->rows && ok; done += rows_per_look) {
        if (stop->load(std::memory_order_relaxed)) {
            ok = false;
            break;
        }
        int n = std::min(rows_per_look, s->rows - done);
        for (int i = 0; i < n; ++i) {
            filter_row(picture, s->first_row + done + i, rows.data() + row_size * i);
        }
        const auto bytes = static_cast<uInt>(row_size * static_cast<std::size_t>(n));
        s->adler = adler32(s->adler, rows.data(), bytes);
        s->raw_size += bytes;
        z.next_in = rows.data();
        z.avail_in = bytes;
        bool end = done + n == s->rows;
        int flush = !end ? Z_NO_FLUSH : (last ? Z_FINISH : Z_SYNC_FLUSH);
        int rc = deflate(&z, flush);
        ok = z.avail_in == 0 && (rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR);
        if (end && last) {
            ok = ok && rc == Z_STREAM_END;
        }
    }
    s->deflated.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    s->ok = ok;
}

void put_chunk(QByteArray* png, const char* type, const QByteArray& data) {
    char head[8];
    qToBigEndian(static_cast<quint32>(data.size()), head);
    std::copy(type, type + 4, head + 4);
    png->append(head, 8);
    png->append(data);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.constData()),
                static_cast<uInt>(data.size()));
    char tail[4];
    qToBigEndian(static_cast<quint32>(crc), tail);
    png->append(tail, 4);
}

}  // namespace

QByteArray encode_png(const QImage& source, const std::atomic<bool>* cancelled) {
    if (source.isNull()) {
        return {};
    }
    const QImage picture = source.format() == QImage::Format_RGB32
                               ? source
                               : source.convertToFormat(QImage::Format_RGB32);
    const int height = picture.height();
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    // Stripes of at least 64 rows: smaller ones gain nothing and cost compression.
    const int count = std::clamp(height / 64, 1, threads);
    std::vector<Stripe> stripes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        stripes[i].first_row = height * i / count;
        stripes[i].rows = height * (i + 1) / count - stripes[i].first_row;
    }
    std::atomic<bool> never{false};
    const std::atomic<bool>* stop = cancelled != nullptr ? cancelled : &never;
    std::vector<std::thread> workers;
    for (int i = 1; i < count; ++i) {
        workers.emplace_back(deflate_stripe, std::cref(picture), &stripes[i], i == count - 1, stop);
    }
    deflate_stripe(picture, &stripes[0], count == 1, stop);
    for (auto& w : workers) {
        w.join();
    }
    if (stop->load() ||
        !std::all_of(stripes.begin(), stripes.end(), [](const Stripe& s) { return s.ok; })) {
        return {};
    }

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian(static_cast<quint32>(picture.width()), header.data());
    qToBigEndian(static_cast<quint32>(height), header.data() + 4);
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    put_chunk(&png, "IHDR", header);
    // zlib header: deflate with a 32 KiB window, the fastest level; a multiple of 31.
    uLong adler = 1;
    put_chunk(&png, "IDAT", QByteArray("\x78\x01", 2));
    for (const Stripe& s : stripes) {
        adler = adler32_combine(adler, s.adler, static_cast<z_off_t>(s.raw_size));
        put_chunk(&png, "IDAT", s.deflated);
    }
    char sum[4];
    qToBigEndian(static_cast<quint32>(adler), sum);
    put_chunk(&png, "IDAT", QByteArray(sum, 4));
    put_chunk(&png, "IEND", {});
    return png;
}
