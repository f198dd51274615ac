// The capture sound goes straight to the PulseAudio server (PipeWire serves the same
// protocol). All talk with the server runs on the client library's own thread; the
// caller only takes that thread's lock, which is never held while the server is waited
// for, so a stalled server cannot hold up the UI thread.

#include "platform/services/sound_player.h"

#include <pulse/context.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <list>
#include <memory>
#include <vector>

#include "platform/services/wav_sound.h"

namespace {

// A server that has not taken a sound this long after it was asked for is not answering.
constexpr pa_usec_t answer_within = 1000 * PA_USEC_PER_MSEC;
// Once the sound is with the server, how much longer than the sound itself it may take
// to say that it has played it.
constexpr pa_usec_t play_margin = 2000 * PA_USEC_PER_MSEC;

class SoundOutput {
   public:
    SoundOutput() : loop_(pa_threaded_mainloop_new()) {
        if (loop_ != nullptr && pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
        }
    }
    ~SoundOutput() {
        if (loop_ == nullptr) {
            return;
        }
        pa_threaded_mainloop_lock(loop_);
        drop_context();
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    void connect() {
        if (loop_ == nullptr) {
            return;
        }
        pa_threaded_mainloop_lock(loop_);
        ensure_context();
        pa_threaded_mainloop_unlock(loop_);
    }

    void play(WavSound sound) {
        if (loop_ == nullptr) {
            return;
        }
        pa_threaded_mainloop_lock(loop_);
        if (ensure_context()) {
            auto& playback = playbacks_.emplace_back(std::make_unique<Playback>());
            playback->owner = this;
            playback->sound = std::move(sound);
            set_deadline(playback.get(), answer_within);
            if (pa_context_get_state(context_) == PA_CONTEXT_READY) {
                start_stream(playback.get());
            }
        }
        pa_threaded_mainloop_unlock(loop_);
    }

   private:
    // One sound on its way: waiting for the connection, then for its stream, then for
    // the server to have played it.
    struct Playback {
        SoundOutput* owner = nullptr;
        WavSound sound;
        pa_stream* stream = nullptr;
        pa_operation* drain = nullptr;
        pa_time_event* deadline = nullptr;
    };

    // Everything below runs with the loop's lock held: on the loop's thread in its
    // callbacks, or under play() and connect().

    bool ensure_context() {
        if (context_ != nullptr) {
            return true;
        }
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "lanying");
        if (context_ == nullptr) {
            return false;
        }
        pa_context_set_state_callback(context_, on_context_state, this);
        // A screenshot tool has no business starting a sound server where none runs.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            drop_context();
            return false;
        }
        return true;
    }

    // Closing the connection also makes a server that runs again later forget what it
    // had of ours, so no sound of the past plays late.
    void drop_context() {
        while (!playbacks_.empty()) {
            finish(playbacks_.front().get());
        }
        if (context_ != nullptr) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
    }

    void start_stream(Playback* playback) {
        playback->stream = pa_stream_new(context_, "capture sound", &playback->sound.spec, nullptr);
        if (playback->stream == nullptr) {
            finish(playback);
            return;
        }
        pa_stream_set_state_callback(playback->stream, on_stream_state, playback);
        if (pa_stream_connect_playback(playback->stream, nullptr, nullptr, PA_STREAM_NOFLAGS,
                                       nullptr, nullptr) < 0) {
            finish(playback);
        }
    }

    // The whole sound goes to the server at once; the drain reports back once the server
    // has played the last sample, and only then does the stream end.
    void send_sound(Playback* playback) {
        const std::string& samples = playback->sound.samples;
        if (pa_stream_write(playback->stream, samples.data(), samples.size(), nullptr, 0,
                            PA_SEEK_RELATIVE) < 0) {
            finish(playback);
            return;
        }
        playback->drain = pa_stream_drain(playback->stream, on_drained, playback);
        if (playback->drain == nullptr) {
            finish(playback);
            return;
        }
        set_deadline(playback,
                     pa_bytes_to_usec(samples.size(), &playback->sound.spec) + play_margin);
    }

    void set_deadline(Playback* playback, pa_usec_t from_now) {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
        if (playback->deadline != nullptr) {
            api->time_free(playback->deadline);
        }
        playback->deadline =
            pa_context_rttime_new(context_, pa_rtclock_now() + from_now, on_deadline, playback);
    }

    void finish(Playback* playback) {
        if (playback->deadline != nullptr) {
            pa_threaded_mainloop_get_api(loop_)->time_free(playback->deadline);
        }
        // A drain still under way would call back into the playback once it is gone.
        if (playback->drain != nullptr) {
            if (pa_operation_get_state(playback->drain) == PA_OPERATION_RUNNING) {
                pa_operation_cancel(playback->drain);
            }
            pa_operation_unref(playback->drain);
        }
        if (playback->stream != nullptr) {
            pa_stream_set_state_callback(playback->stream, nullptr, nullptr);
            pa_stream_disconnect(playback->stream);
            pa_stream_unref(playback->stream);
        }
        std::erase_if(playbacks_, [playback](const auto& p) { return p.get() == playback; });
    }

    static void on_context_state(pa_context* context, void* self) {
        auto* output = static_cast<SoundOutput*>(self);
        switch (pa_context_get_state(context)) {
            case PA_CONTEXT_READY: {
                // A stream that cannot start ends its playback, which leaves the list.
                std::vector<Playback*> waiting;
                for (auto& playback : output->playbacks_) {
                    if (playback->stream == nullptr) {
                        waiting.push_back(playback.get());
                    }
                }
                for (Playback* playback : waiting) {
                    output->start_stream(playback);
                }
                break;
            }
            case PA_CONTEXT_FAILED:
            case PA_CONTEXT_TERMINATED:
                output->drop_context();
                break;
            default:
                break;
        }
    }

    static void on_stream_state(pa_stream* stream, void* data) {
        auto* playback = static_cast<Playback*>(data);
        switch (pa_stream_get_state(stream)) {
            case PA_STREAM_READY:
                playback->owner->send_sound(playback);
                break;
            case PA_STREAM_FAILED:
            case PA_STREAM_TERMINATED:
                playback->owner->finish(playback);
                break;
            default:
                break;
        }
    }

    static void on_drained(pa_stream* /*stream*/, int /*success*/, void* data) {
        auto* playback = static_cast<Playback*>(data);
        playback->owner->finish(playback);
    }

    static void on_deadline(pa_mainloop_api* /*api*/, pa_time_event* /*event*/,
                            const struct timeval* /*when*/, void* data) {
        static_cast<Playback*>(data)->owner->drop_context();
    }

    pa_threaded_mainloop* loop_;
    pa_context* context_ = nullptr;
    std::list<std::unique_ptr<Playback>> playbacks_;
};

SoundOutput& sound_output() {
    static SoundOutput output;
    return output;
}

}  // namespace

void play_wav_async(const ShotBytes& wav) {
    WavSound sound;
    if (read_wav_sound(wav, &sound) && !sound.samples.empty()) {
        sound_output().play(std::move(sound));
    }
}

void prepare_sound_output() {
    sound_output().connect();
}
