// FluidSynth behind the performance's synthesizer interface.
#include "player/music/fluid_synth_output.h"

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool isFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// FluidSynth's own chatter stays quiet; errors come back through our results.
void quietLog(int, const char*, void*) {}

// The SoundFont file as FluidSynth's loader reads it. A large read is the sample data going into a
// fresh buffer of FluidSynth's: that buffer is asked to be backed by huge pages first, so that
// filling it takes a few hundred page faults instead of tens of thousands (the bytes read are
// the same either way).
constexpr fluid_long_long_t kLargeRead = 4 << 20;

void* openSoundFontFile(const char* path) { return std::fopen(path, "rb"); }

int readSoundFontFile(void* buffer, fluid_long_long_t count, void* file) {
    if (count >= kLargeRead) {
        const uintptr_t huge = 2 << 20;
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(buffer) + huge - 1) & ~(huge - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + uintptr_t(count)) & ~(huge - 1);
        if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // a hint only
    }
    return std::fread(buffer, 1, size_t(count), static_cast<FILE*>(file)) == size_t(count) ? FLUID_OK : FLUID_FAILED;
}

int seekSoundFontFile(void* file, fluid_long_long_t offset, int origin) {
    return fseeko(static_cast<FILE*>(file), off_t(offset), origin) == 0 ? FLUID_OK : FLUID_FAILED;
}

fluid_long_long_t tellSoundFontFile(void* file) {
    const off_t at = ftello(static_cast<FILE*>(file));
    return at < 0 ? FLUID_FAILED : fluid_long_long_t(at);
}

int closeSoundFontFile(void* file) { return std::fclose(static_cast<FILE*>(file)) == 0 ? FLUID_OK : FLUID_FAILED; }
}  // namespace

std::string chooseSoundFont(const std::string& option) {
    if (!option.empty()) return option;
    if (const char* env = std::getenv("KORVANE_SOUNDFONT"); env && *env) return env;
    return "/usr/share/sounds/sf2/default-GM.sf2";
}

bool soundFontFileExists(const std::string& soundFont, std::string& error) {
    if (isFile(soundFont)) return true;
    error = "no SoundFont found at " + soundFont + " (use --soundfont PATH or $KORVANE_SOUNDFONT)";
    return false;
}

std::unique_ptr<FluidSynthOutput> FluidSynthOutput::create(const std::string& soundFont, std::string& error) {
    if (!soundFontFileExists(soundFont, error)) return nullptr;
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, quietLog, nullptr);
    std::unique_ptr<FluidSynthOutput> out(new FluidSynthOutput());
    out->settings_.reset(new_fluid_settings());
    if (!out->settings_) {
        error = "FluidSynth settings could not be made";
        return nullptr;
    }
    fluid_settings_setnum(out->settings_.get(), "synth.sample-rate", Performance::kSampleRate);
    fluid_settings_setnum(out->settings_.get(), "synth.gain", 0.4);
    fluid_settings_setint(out->settings_.get(), "synth.threadsafe-api", 0);
    out->synth_.reset(new_fluid_synth(out->settings_.get()));
    if (!out->synth_) {
        error = "FluidSynth could not be started";
        return nullptr;
    }
    if (fluid_sfloader_t* loader = new_fluid_defsfloader(out->settings_.get())) {
        fluid_sfloader_set_callbacks(loader, openSoundFontFile, readSoundFontFile, seekSoundFontFile,
                                     tellSoundFontFile, closeSoundFontFile);
        fluid_synth_add_sfloader(out->synth_.get(), loader);   // tried before the built-in one
    }
    if (fluid_synth_sfload(out->synth_.get(), soundFont.c_str(), 1) == FLUID_FAILED) {
        error = "SoundFont " + soundFont + " could not be loaded";
        return nullptr;
    }
    return out;
}

void FluidSynthOutput::noteOn(int channel, int key, int velocity) {
    fluid_synth_noteon(synth_.get(), channel, key, velocity);
}

void FluidSynthOutput::noteOff(int channel, int key) { fluid_synth_noteoff(synth_.get(), channel, key); }

void FluidSynthOutput::programChange(int channel, int program) {
    fluid_synth_program_change(synth_.get(), channel, program);
}

void FluidSynthOutput::channelMessage(int status, int data1, int data2) {
    int channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0xA0: fluid_synth_key_pressure(synth_.get(), channel, data1, data2); break;
    case 0xB0: fluid_synth_cc(synth_.get(), channel, data1, data2); break;
    case 0xD0: fluid_synth_channel_pressure(synth_.get(), channel, data1); break;
    case 0xE0: fluid_synth_pitch_bend(synth_.get(), channel, data1 | (data2 << 7)); break;
    default: break;
    }
}

void FluidSynthOutput::allNotesOff() { fluid_synth_all_notes_off(synth_.get(), -1); }

void FluidSynthOutput::allSoundOff() { fluid_synth_all_sounds_off(synth_.get(), -1); }

void FluidSynthOutput::reset() {
    fluid_synth_system_reset(synth_.get());
    // The reset leaves each channel's preset unchosen; choosing it again gives every channel what
    // a freshly loaded synthesizer has.
    fluid_synth_program_reset(synth_.get());
}

void FluidSynthOutput::render(float* out, int frames) {
    fluid_synth_write_float(synth_.get(), frames, out, 0, 2, out, 1, 2);
}

int FluidSynthOutput::activeVoices() const { return fluid_synth_get_active_voice_count(synth_.get()); }
