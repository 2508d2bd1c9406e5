// The drum kit's animation state: one kit for the whole song (no instance array). The drum-kit
// instrument moves it (hits, decay, strikers) and draws it; the per-song reset puts it at rest.
// Written by the tick thread (and by the reset on the main thread before the tick runs); read by
// the main thread's draw. Every value is a relaxed atomic.
#pragma once

#include <atomic>
#include <cstdint>

// One energy per moving piece of the kit, 0..kDrumEnergyCeiling.
enum DrumEnergy : int {
    kEnergySnareDip,
    kEnergySnare,
    kEnergySideStick,
    kEnergyTom0,  // toms 0..5 follow in order
    kEnergyBassDrum = kEnergyTom0 + 6,
    kEnergyHandClapLeft,
    kEnergyHandClapRight,
    kEnergyTambourineHand,
    kEnergyTambourine,
    kEnergyClave1,
    kEnergyClave2,
    kEnergyMaracas,
    kEnergyCabasa,
    kEnergyCowbell,
    kEnergyHighAgogo,
    kEnergyLowAgogo,
    kEnergyHighWoodBlock,
    kEnergyLowWoodBlock,
    kEnergyHighTimbale,
    kEnergyLowTimbale,
    kEnergyHighBongo,
    kEnergyLowBongo,
    kEnergyMuteHighConga,
    kEnergyOpenHighConga,
    kEnergyLowConga,
    kEnergyShortWhistle,
    kEnergyLongWhistle,
    kEnergyHiHat,
    kDrumEnergyCount
};

constexpr float kDrumEnergyCeiling = 3.0f;
constexpr int kCymbalCount = 7;
constexpr int kDrumNotes = 88;

// Each cymbal's size (its draw scale), which also sets the reach of its stick.
constexpr float kCymbalSize[kCymbalCount] = {1.0f, 2.0f, 1.6f, 2.2f, 2.0f, 2.0f, 2.0f};
// A cymbal's stick reach at rest, and the value a hit of that cymbal sets: 2 × size + 16.75.
constexpr float cymbalRestReach(int cymbal) { return 2.0f * kCymbalSize[cymbal] + 16.75f; }
// The bass-drum beater's angle at rest, in degrees.
constexpr float kBeaterRestAngle = 45.0f;

// One cymbal's motion.
struct CymbalState {
    std::atomic<float> stickEnergy{0.0f};
    std::atomic<float> stickReach{0.0f};       // tick thread on a hit, main thread when the draw finds the next note
    std::atomic<float> swingAngle{0.0f};
    std::atomic<float> swingVelocity{0.0f};
    std::atomic<float> swingStiffness{0.0f};
};

// The whole kit.
struct DrumKitState {
    std::atomic<float> energy[kDrumEnergyCount];
    std::atomic<float> beaterAngle{kBeaterRestAngle};
    std::atomic<int16_t> hiHatOpen{0};              // 1 after an open hi-hat note
    std::atomic<int16_t> rideSelect{1};             // 1 or 2: the ride cymbal played last
    CymbalState cymbals[kCymbalCount];
    std::atomic<int16_t> strikerShown[kDrumNotes];  // a stick or hand is shown for the note (main thread: the draw)
};

inline DrumKitState drumKit;

// Puts the kit at rest: energies, strikers and cymbal motion 0, stick reaches at rest, beater 45,
// hi-hat closed, ride 1.
void resetDrumKitState();
