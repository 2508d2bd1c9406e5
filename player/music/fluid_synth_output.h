// The synthesizer: FluidSynth with a General MIDI SoundFont, fed by the performance at exact
// sample times. Used only by the thread that renders (the audio device or the offline render).
#pragma once

#include <memory>
#include <string>

#include <fluidsynth.h>

#include "player/music/performance.h"

// The SoundFont to use: option when not empty, else $KORVANE_SOUNDFONT, else Debian's default
// General MIDI SoundFont.
std::string chooseSoundFont(const std::string& option);

// False, with a one-line reason, when soundFont names no readable file.
bool soundFontFileExists(const std::string& soundFont, std::string& error);

class FluidSynthOutput final : public SynthSink {
public:
    // Loads the SoundFont; null with a one-line reason in error when that fails.
    static std::unique_ptr<FluidSynthOutput> create(const std::string& soundFont, std::string& error);
    void noteOn(int channel, int key, int velocity) override;
    void noteOff(int channel, int key) override;
    void programChange(int channel, int program) override;
    void channelMessage(int status, int data1, int data2) override;
    void allNotesOff() override;
    void allSoundOff() override;
    void reset() override;
    void render(float* interleavedStereo, int frames) override;
    int activeVoices() const override;
    // The FluidSynth instance itself, for reading its channels' state (tests).
    fluid_synth_t* handle() const { return synth_.get(); }

private:
    FluidSynthOutput() = default;
    std::unique_ptr<fluid_settings_t, decltype(&delete_fluid_settings)> settings_{nullptr, &delete_fluid_settings};
    std::unique_ptr<fluid_synth_t, decltype(&delete_fluid_synth)> synth_{nullptr, &delete_fluid_synth};
};
