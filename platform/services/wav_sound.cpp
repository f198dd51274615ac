/*
 * Reads a RIFF WAVE held in memory into a PulseAudio sample spec and the sample bytes. It walks
 * the chunks from offset 12, takes the format from a "fmt " chunk and the samples from the first
 * "data" chunk after it. A "data" chunk met before any format is skipped like any other chunk.
 */
#include "platform/services/wav_sound.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The top byte is widened before its shift so that a byte of 0x80 or more cannot shift into the
// sign bit of an int.
std::uint32_t le32(const char* p) {
    auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}
unsigned le16(const char* p) {
    auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8);
}

// Any other width gives PA_SAMPLE_INVALID, which pa_sample_spec_valid below rejects.
pa_sample_format_t sample_format(unsigned bits) {
    switch (bits) {
        case 8:
            return PA_SAMPLE_U8;
        case 16:
            return PA_SAMPLE_S16LE;
        case 32:
            return PA_SAMPLE_S32LE;
        default:
            return PA_SAMPLE_INVALID;
    }
}

}  // namespace

bool read_wav_sound(const ShotBytes& wav, WavSound* sound) {
    const char* d = wav.data();
    std::size_t n = wav.size();
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        return false;
    }
    bool have_format = false;
    // A chunk header needs 8 bytes, but its stated length may run past the end, so `available`
    // caps what is read.
    for (std::size_t at = 12; at + 8 <= n;) {
        std::uint32_t length = le32(d + at + 4);
        const char* body = d + at + 8;
        std::size_t available = n - at - 8;
        if (std::memcmp(d + at, "fmt ", 4) == 0 && length >= 16 && available >= 16) {
            if (le16(body) != 1) {
                return false;  // PCM only
            }
            sound->spec.format = sample_format(le16(body + 14));
            // Clamped because the spec's field is 8 bits: 258 channels would otherwise wrap to 2
            // and pass the check.
            sound->spec.channels = static_cast<std::uint8_t>(std::min(le16(body + 2), 255U));
            sound->spec.rate = le32(body + 4);
            if (pa_sample_spec_valid(&sound->spec) == 0) {
                return false;
            }
            have_format = true;
        } else if (std::memcmp(d + at, "data", 4) == 0 && have_format) {
            // The server takes whole frames only.
            std::size_t frame = pa_frame_size(&sound->spec);
            std::size_t size = std::min<std::size_t>(length, available);
            // A trailing partial frame is dropped: 16-bit stereo has 4-byte frames, so 1001 bytes
            // keep 1000.
            sound->samples.assign(body, size - size % frame);
            return true;
        }
        // Odd-length chunks carry a pad byte: a length of 7 puts the next header 16 bytes on.
        at += 8 + static_cast<std::size_t>(length) + (length & 1);
    }
    return false;
}
