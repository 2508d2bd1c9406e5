// Every model the player draws, in slots named by role. The shell creates the catalogue at
// start-up (loading each slot's file from the asset archive, then their textures) and keeps it for
// the whole run; the frame and the instrument draws use the slots, on the main thread only.
// An optional model that was missing from the archive stays empty and draws nothing.
#pragma once

#include "player/assets/model.h"

// Drum kit and hand percussion (all optional).
struct DrumKitModels {
    Ms3dModel stick;            // also the agogo's, woodblock's, synth drum's and melodic tom's stick
    Ms3dModel cowBell, handRight, handLeft, handTambourine, clave, maraca, cabasa, agogo;
    Ms3dModel woodBlockHigh, woodBlockLow, timbale, bongo, conga, bassDrum, snareDrum, tom;
    Ms3dModel cymbal, chinaCymbal, bassDrumBeaterArm, bassDrumBeaterHolder, bassDrumPedal;
};

// String colours of the harp: white, red (the C strings), blue (the F strings).
enum HarpStringColour { HarpWhite = 0, HarpRed = 1, HarpBlue = 2 };

struct HarpModels {
    Ms3dModel harp;
    Ms3dModel string[3];               // at rest, by HarpStringColour
    Ms3dModel stringPlaying[5][3];     // vibration frame 0..4, by HarpStringColour
};

// Timpani, synth drum, steel drum, melodic tom, taiko, and the single agogo and woodblock.
struct WorldDrumModels {
    Ms3dModel timpaniBody, timpaniHead, synthDrum, steelDrum, steelDrumMallet, melodicTom, taiko, taikoStick;
    Ms3dModel agogoSingle, woodBlockSingle;   // optional
};

struct MusicBoxModels {
    Ms3dModel spindle, point, key, topBlade, casing;
};

// String ensemble and pizzicato strings.
struct StageStringModels {
    Ms3dModel ensembleHolder, pizzicatoHolder, bow, string;
    Ms3dModel stringBottom[5];         // vibration frames 0..4
};

// Colours of the steam puffs.
enum PuffColour { PuffPlain = 0, PuffWhistle = 1, PuffPop = 2, PuffHarmonica = 3 };

// Whistle, pan flute, harmonica, blown bottle and their puffs.
struct SmallWindModels {
    Ms3dModel whistle;
    Ms3dModel panPipe[2];              // 0 wood, 1 the other variant (horn skin)
    Ms3dModel harmonica, popBottle, popBottleMiddle, popBottlePop, popBottleLabel;
    Ms3dModel steamCloud[4];           // by PuffColour
};

// Violin, viola, cello, double bass and their shared strings, finger and bow.
struct BowedStringModels {
    Ms3dModel violin, viola, cello, doubleBass, string;
    Ms3dModel stringPlayed[5];         // vibration frames 0..4
    Ms3dModel finger, bow;
};

struct TubularBellModels {
    Ms3dModel bell, bellDark, mallet;
};

struct AccordionModels {
    Ms3dModel keyWhiteBack, keyWhiteFront;           // at rest
    Ms3dModel keyWhiteBackDown, keyWhiteFrontDown;   // pressed
    Ms3dModel keyBlack, keyBlackDown;
    Ms3dModel fold, leftHand, rightHand;
};

// The backdrop, the stage floor and the song fill bar.
struct StageModels {
    Ms3dModel screenGradient, stage, songFillbarBox, songFillbar;
};

// Mallet sub-types, also the index of the bar variants.
enum MalletSubType { MalletXylophone = 0, MalletGlockenspiel = 1, MalletVibraphone = 2, MalletMarimba = 3 };

struct MalletModels {
    Ms3dModel mallet;                  // also the timpani mallet
    Ms3dModel hitShadow, legs, casing;
    Ms3dModel whiteBar[4], whiteBarDown[4], blackBar[4], blackBarDown[4];   // by MalletSubType
};

constexpr int kSaxKeys = 20;

struct SaxophoneModels {
    Ms3dModel baritoneBody, baritoneHorn, tenorBody, tenorHorn, sopranoBody, sopranoHorn, altoBody, altoHorn;
    Ms3dModel keyUp[kSaxKeys], keyDown[kSaxKeys];   // shared by the four saxophones
};

// The fanned woodwinds (woodwinds.h): per voice a body, a bell and a hands model (the voices
// without one leave it empty), and per key set each key's up and down models.
struct WoodwindKeyModels {
    Ms3dModel up[16], down[16];
};
struct WoodwindModels {
    Ms3dModel body[8], bell[8], hands[8];   // by WoodwindVoice
    WoodwindKeyModels keys[6];              // by WoodwindKeySet
};

// The bagpipe (bagpipe.h): the bag (drawn scaled by its fill), blowpipe, chanter, hands, three
// drones and each chanter finger on its hole (down) or lifted (up).
struct BagpipeModels {
    Ms3dModel bag, blowpipe, chanter, hands;
    Ms3dModel drone[3];
    Ms3dModel fingerUp[8], fingerDown[8];
};

struct RecorderModels {
    Ms3dModel recorder;
    Ms3dModel handLeft[13], handRight[11];   // hand poses
};

struct OcarinaModels {
    Ms3dModel ocarina;
    Ms3dModel hand[12];                // hand poses
};

struct FrenchHornModels {
    Ms3dModel body, horn;
    Ms3dModel key[3];                  // keys 1..3 at index 0..2
    Ms3dModel trigger;
};

struct TubaModels {
    Ms3dModel body, horn;
    Ms3dModel key[4];                  // keys 1..4 at index 0..3
};

struct TrumpetModels {
    Ms3dModel body, horn, mute;
    Ms3dModel key[3];                  // keys 1..3 at index 0..2
};

struct TromboneModels {
    Ms3dModel trombone, slide;
};

struct ChoirModels {
    Ms3dModel choir;
};

struct BrassSectionModels {
    Ms3dModel horn;
};

// Floor shadows drawn by the frame.
struct ShadowModels {
    Ms3dModel piano, xylophone, bass, guitar, drum, harp;
};

struct BassModels {
    Ms3dModel bass, string;
    Ms3dModel stringBottom[5];         // vibration frames 0..4
    Ms3dModel noteFinger;
};

struct GuitarModels {
    Ms3dModel guitar, stringHigh, stringLow;
    Ms3dModel lowStringBottom[5], highStringBottom[5];   // vibration frames 0..4
    Ms3dModel noteFinger;
};

struct PianoModels {
    Ms3dModel stand, casing, keyBlack, keyBlackDown;
    Ms3dModel keyWhiteFront, keyWhiteBack, keyWhiteFrontDown, keyWhiteBackDown;
};

// Sitar, banjo and shamisen (their strings and finger are the guitar's).
struct WorldStringModels {
    Ms3dModel sitar, banjo, shamisen, plectrum;   // plectrum: the shamisen's
};

struct KotoKalimbaModels {
    Ms3dModel koto, bridge, hand;                        // strings: the harp's white ones
    Ms3dModel box, tine, thumbLeft, thumbRight;          // kalimba
};

// The sound-effect props on their shelf (the puffs are the small winds' plain steam cloud).
struct EffectModels {
    Ms3dModel plinth;                              // every prop stands on one
    Ms3dModel shelf;                               // the plinths stand on it
    Ms3dModel cymbal, cymbalStand;                 // reverse cymbal
    Ms3dModel fretNeck, fretHand;                  // guitar fret noise
    Ms3dModel breathPipe;                          // breath noise
    Ms3dModel seaFlat, seaWave;                    // seashore
    Ms3dModel bird, birdBeak, birdPerch;           // bird tweet
    Ms3dModel telephone, telephoneBell, telephoneReceiver;
    Ms3dModel helicopter, helicopterRotor;
    Ms3dModel clapHandLeft, clapHandRight;         // applause
    Ms3dModel pistol, pistolFlash;                 // gunshot
};

// The whole catalogue.
struct ModelCatalogue {
    DrumKitModels drumKit;
    HarpModels harp;
    WorldDrumModels worldDrums;
    MusicBoxModels musicBox;
    StageStringModels stageStrings;
    BrassSectionModels brassSection;
    SmallWindModels smallWinds;
    BowedStringModels bowedStrings;
    TubularBellModels tubularBells;
    ChoirModels choir;
    AccordionModels accordion;
    StageModels stage;
    MalletModels mallets;
    SaxophoneModels saxophones;
    WoodwindModels woodwinds;
    BagpipeModels bagpipe;
    RecorderModels recorder;
    OcarinaModels ocarina;
    FrenchHornModels frenchHorn;
    TubaModels tuba;
    TrumpetModels trumpet;
    TromboneModels trombone;
    ShadowModels shadows;
    BassModels bass;
    GuitarModels guitar;
    PianoModels piano;
    EffectModels effects;
    WorldStringModels worldStrings;
    KotoKalimbaModels kotoKalimba;
};

// The loaded catalogue: set by the shell's catalogue loader at start-up (null before), then read
// by the main thread's draws for the rest of the run.
inline ModelCatalogue* models = nullptr;
