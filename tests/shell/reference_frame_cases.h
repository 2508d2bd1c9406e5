// The pictures kept as reference frames: which song is rendered, at which song time, from which
// camera view, and the name of the kept picture (tests/data/reference-frames/NAME.png).
//
// A family's test song (test_*.mid) is rendered after one silent bar, so that its instruments,
// shown as soon as their first notes are queued (about 1 s ahead), stand at rest at 1.5 s; the
// notes begin at 2 s. A new family adds its rows here and runs scripts/update-reference-frames.
#pragma once

struct ReferenceFrameCase {
    const char* name;      // file name of the kept picture, without ".png"
    const char* song;      // a song the build writes beside the player
    bool silentBarFirst;   // rendered after one silent bar (the family test songs)
    double seconds;        // song time of the frame
    int view;              // camera view 0..10
};

// Poses of a family test song: at rest, at the first strike or touch, and playing.
constexpr double kAtRest = 1.5, kFirstNotes = 2.04, kPlaying = 2.6;

inline const ReferenceFrameCase kReferenceFrameCases[] = {
    {"piano_rest", "test_piano.mid", true, kAtRest, 7},
    {"piano_struck", "test_piano.mid", true, kFirstNotes, 7},
    {"piano_playing", "test_piano.mid", true, kPlaying, 7},
    {"drum_kit_rest", "test_drums.mid", true, kAtRest, 9},
    {"drum_kit_struck", "test_drums.mid", true, kFirstNotes, 9},
    {"drum_kit_playing", "test_drums.mid", true, kPlaying, 9},
    {"hand_percussion_rest", "test_hand_percussion.mid", true, kAtRest, 5},
    {"hand_percussion_struck", "test_hand_percussion.mid", true, kFirstNotes, 5},
    {"hand_percussion_playing", "test_hand_percussion.mid", true, kPlaying, 5},
    {"guitar_rest", "test_guitar_bass.mid", true, kAtRest, 10},
    {"guitar_fingered", "test_guitar_bass.mid", true, kPlaying, 10},
    {"bass_rest", "test_guitar_bass.mid", true, kAtRest, 4},
    {"bass_fingered", "test_guitar_bass.mid", true, kPlaying, 4},
    {"bowed_strings_rest", "test_bowed_strings.mid", true, kAtRest, 1},
    {"bowed_strings_fingered", "test_bowed_strings.mid", true, kFirstNotes, 1},
    {"bowed_strings_bowed", "test_bowed_strings.mid", true, kPlaying, 1},
    {"harp_rest", "test_harp.mid", true, kAtRest, 1},
    {"harp_plucked", "test_harp.mid", true, kPlaying, 1},
    {"ensemble_choir_rest", "test_ensemble_choir.mid", true, kAtRest, 0},
    {"ensemble_choir_playing", "test_ensemble_choir.mid", true, kPlaying, 0},
    {"accordion_rest", "test_accordion.mid", true, kAtRest, 1},
    {"accordion_playing", "test_accordion.mid", true, kPlaying, 1},
    {"mallets_rest", "test_mallets.mid", true, kAtRest, 2},
    {"mallets_struck", "test_mallets.mid", true, kFirstNotes, 2},
    {"mallets_playing", "test_mallets.mid", true, kPlaying, 2},
    {"bells_music_box_rest", "test_bells_music_box.mid", true, kAtRest, 1},
    {"bells_music_box_struck", "test_bells_music_box.mid", true, kFirstNotes, 1},
    {"bells_music_box_playing", "test_bells_music_box.mid", true, kPlaying, 1},
    {"world_drums_rest", "test_world_drums.mid", true, kAtRest, 2},
    {"world_drums_struck", "test_world_drums.mid", true, kFirstNotes, 2},
    {"world_drums_playing", "test_world_drums.mid", true, kPlaying, 2},
    {"brass_rest", "test_brass.mid", true, kAtRest, 1},
    {"brass_playing", "test_brass.mid", true, kPlaying, 1},
    {"saxes_rest", "test_saxes.mid", true, kAtRest, 2},
    {"saxes_playing", "test_saxes.mid", true, kPlaying, 2},
    {"small_winds_rest", "test_small_winds.mid", true, kAtRest, 1},
    {"small_winds_blowing", "test_small_winds.mid", true, kPlaying, 1},
    {"world_strings_rest", "test_world_strings.mid", true, kAtRest, 0},
    {"world_strings_playing", "test_world_strings.mid", true, kPlaying, 0},
    {"koto_kalimba_rest", "test_koto_kalimba.mid", true, kAtRest, 1},
    {"koto_kalimba_playing", "test_koto_kalimba.mid", true, kPlaying, 1},
    {"sound_effects_rest", "test_sound_effects.mid", true, kAtRest, 0},
    {"sound_effects_playing", "test_sound_effects.mid", true, kPlaying, 0},
    {"flutes_rest", "test_flutes.mid", true, kAtRest, 0},
    {"flutes_playing", "test_flutes.mid", true, kPlaying, 0},
    {"reeds_rest", "test_reeds.mid", true, kAtRest, 0},
    {"reeds_playing", "test_reeds.mid", true, kPlaying, 0},
    {"shakuhachi_shanai_rest", "test_shakuhachi_shanai.mid", true, kAtRest, 0},
    {"shakuhachi_shanai_playing", "test_shakuhachi_shanai.mid", true, kPlaying, 0},
    {"bagpipe_rest", "test_bagpipe.mid", true, kAtRest, 0},
    {"bagpipe_playing", "test_bagpipe.mid", true, kPlaying, 0},
    // The whole stage in the demo song, from several views.
    {"demo_front", "rocky_1.mid", false, 30.0, 0},
    {"demo_right", "rocky_1.mid", false, 61.0, 1},
    {"demo_left", "rocky_1.mid", false, 92.0, 2},
    {"demo_above", "rocky_1.mid", false, 105.0, 6},
};
