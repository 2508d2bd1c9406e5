// FluidSynth behind the performance's synthesizer interface.
#include "player/music/fluid_synth_output.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {
bool isFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// FluidSynth's own chatter stays quiet; errors come back through our results.
void quietLog(int, const char*, void*) {}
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

void FluidSynthOutput::render(float* out, int frames) {
    fluid_synth_write_float(synth_.get(), frames, out, 0, 2, out, 1, 2);
}
