// SDL audio output for the performance.
#include "player/music/sdl_audio_driver.h"

#include <SDL.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/message_box.h"
#include "player/music/fluid_synth_output.h"

namespace {

// The SoundFont loader's niceness (the thread's own; FluidSynth's helper threads inherit it).
constexpr int kLoaderNice = 10;

class SdlAudioDriver final : public AudioDriver {
public:
    SdlAudioDriver(std::string soundFont, int bufferFrames)
        : soundFont_(std::move(soundFont)), bufferFrames_(bufferFrames) {}
    ~SdlAudioDriver() override { close(); }

    // The device starts at once, silent; the SoundFont loads on a thread of its own meanwhile
    // (a large one takes longer than the rest of the start-up), and the synthesizer joins the
    // performance when it is ready. A song waits for it in waitUntilReady().
    bool open(Performance& performance, std::string& warning) override {
        performance_ = &performance;
        performance.setSynth(nullptr);
        std::string error;
        const bool soundFont = soundFontFileExists(soundFont_, error);
        if (!soundFont) warning = error + "; the show runs silent";

        SDL_AudioSpec want{};
        want.freq = Performance::kSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = Uint16(bufferFrames_);
        want.callback = &SdlAudioDriver::callback;
        want.userdata = this;
        std::string reason;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            subsystem_ = true;
            device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, 0);
            if (device_ == 0) reason = SDL_GetError();
        } else {
            reason = SDL_GetError();
        }
        if (device_ == 0) {
            // No real device: SDL's dummy device keeps the clock running, without sound.
            if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystem_ = false;
            if (SDL_AudioInit("dummy") == 0) {
                dummy_ = true;
                device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, 0);
            }
            if (device_ == 0) {
                warning = (warning.empty() ? "" : warning + "; ") + "no audio device could be opened (" + reason +
                          ", dummy: " + SDL_GetError() + ")";
                return false;
            }
            warning = (warning.empty() ? "" : warning + "; ") + "no audio device could be opened (" + reason +
                      "); playing on SDL's dummy audio device";
        }
        // The loader starts only now that SDL's audio is up: FluidSynth asks SDL for its audio
        // devices while it makes its settings, which must not overlap SDL's audio start here.
        if (soundFont) {
            loading_.store(true, std::memory_order_relaxed);
            loader_ = std::thread([this] {
                pthread_setname_np(pthread_self(), "korvane-sf2");   // named for profiles and benchmarks
                // The first frame does not wait for the SoundFont, the song does (it starts at the
                // end of the opening fade): the loader gives way to the threads that make the first
                // frame while they need the processors.
                setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), kLoaderNice);
                loadSynth();
                loading_.store(false, std::memory_order_release);
            });
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    // A real device plays the buffer it was handed after the one it is playing: what is heard lags
    // the samples rendered by one buffer. SDL's dummy and disk devices take each buffer as it
    // comes, in real time, and hold nothing back.
    int latencyFrames() const override {
        if (!device_) return 0;
        const char* driver = SDL_GetCurrentAudioDriver();
        if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0)) return 0;
        return int(have_.samples);
    }

    void waitUntilReady() override {
        if (loader_.joinable()) loader_.join();
    }

    bool ready() const override { return !loading_.load(std::memory_order_acquire); }

    void close() override {
        waitUntilReady();
        if (device_) {
            SDL_CloseAudioDevice(device_);   // waits for a running callback
            device_ = 0;
        }
        if (dummy_) SDL_AudioQuit();
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        dummy_ = subsystem_ = false;
        if (performance_) performance_->setSynth(nullptr);
        performance_ = nullptr;
        synth_.reset();
    }

private:
    // Loader thread: makes the synthesizer and hands it to the performance. A SoundFont that does
    // not load leaves the show silent, with a message.
    void loadSynth() {
        std::string error;
        std::unique_ptr<FluidSynthOutput> synth = FluidSynthOutput::create(soundFont_, error);
        if (!synth) {
            printMessageToStderr(error + "; the show runs silent", "korvane");
            return;
        }
        synth_ = std::move(synth);
        performance_->setSynth(synth_.get());
    }

    static void callback(void* self, Uint8* stream, int bytes) {
        auto* driver = static_cast<SdlAudioDriver*>(self);
        driver->performance_->renderAudio(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
    }

    std::string soundFont_;
    int bufferFrames_;
    // Written by the loader thread before it ends; read after it was joined.
    std::unique_ptr<FluidSynthOutput> synth_;
    std::thread loader_;
    // True while the loader thread runs. Written by the opening thread (before the loader starts)
    // and by the loader (when done); read by any thread.
    std::atomic<bool> loading_{false};
    Performance* performance_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec have_{};
    bool subsystem_ = false;
    bool dummy_ = false;
};

}  // namespace

std::unique_ptr<AudioDriver> makeSdlAudioDriver(const std::string& soundFont, int bufferFrames) {
    return std::make_unique<SdlAudioDriver>(soundFont, bufferFrames);
}
