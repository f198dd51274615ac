/*
 * Plays a WAV held in memory through Qt Multimedia. parse_wav turns the file into a QAudioFormat
 * and the sample bytes. play_wav_async then picks an output device and wraps the samples in a
 * QBuffer owned by a QAudioSink. It starts the sink, and the sink deletes itself once it goes idle
 * or stops. prepare_sound_output only asks for the default device early.
 */
#include "platform/sound_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <cstring>

namespace {

std::uint32_t le32(const char* p) {
    auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}
unsigned le16(const char* p) {
    auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8);
}

// Walks the chunks from offset 12, with the format from "fmt " and the samples from the first
// "data" chunk after it; non-PCM fails.
bool parse_wav(const ShotBytes& wav, QAudioFormat* format, QByteArray* samples) {
    const char* d = wav.data();
    std::size_t n = wav.size();
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        return false;
    }
    bool have_format = false;
    for (std::size_t at = 12; at + 8 <= n;) {
        std::uint32_t length = le32(d + at + 4);
        const char* body = d + at + 8;
        std::size_t available = n - at - 8;
        if (std::memcmp(d + at, "fmt ", 4) == 0 && length >= 16 && available >= 16) {
            if (le16(body) != 1) {
                return false;  // PCM only
            }
            format->setChannelCount(static_cast<int>(le16(body + 2)));
            format->setSampleRate(static_cast<int>(le32(body + 4)));
            unsigned bits = le16(body + 14);
            // Any width other than 8 or 16 is set as Int32; the device's isFormatSupported check
            // in play_wav_async then decides whether it plays.
            format->setSampleFormat(bits == 8    ? QAudioFormat::UInt8
                                    : bits == 16 ? QAudioFormat::Int16
                                                 : QAudioFormat::Int32);
            have_format = true;
        } else if (std::memcmp(d + at, "data", 4) == 0 && have_format) {
            *samples =
                QByteArray(body, static_cast<qsizetype>(std::min<std::size_t>(length, available)));
            return true;
        }
        // Skips the chunk plus its pad byte when the length is odd.
        at += 8 + length + (length & 1);
    }
    return false;
}

}  // namespace

void play_wav_async(const ShotBytes& wav) {
    QAudioFormat format;
    QByteArray samples;
    if (!parse_wav(wav, &format, &samples)) {
        return;
    }
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    // With no default output, the first listed one is used; with none at all, nothing plays.
    if (device.isNull() && !QMediaDevices::audioOutputs().isEmpty()) {
        device = QMediaDevices::audioOutputs().first();
    }
    if (device.isNull() || !device.isFormatSupported(format)) {
        return;
    }
    auto* sink = new QAudioSink(device, format);
    // The buffer is the sink's child, so it is deleted along with the sink.
    auto* buffer = new QBuffer(sink);
    buffer->setData(samples);
    buffer->open(QIODevice::ReadOnly);
    // The sink pulls from the buffer while it plays; both go once it has run dry.
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
        // Idle means the buffer has run dry. deleteLater defers the deletion to the event loop,
        // out of the sink's own signal.
        if (state == QAudio::IdleState || state == QAudio::StoppedState) {
            sink->stop();
            sink->deleteLater();
        }
    });
    sink->start(buffer);
}

void prepare_sound_output() {
    // The sound system tells its devices only a while after it is first asked; asking
    // once the program is up means the first capture finds the device there.
    QMediaDevices::defaultAudioOutput();
}
