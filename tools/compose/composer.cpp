/*
 * Turns a song description (sections, chord symbols and parts) into MIDI tracks. arrangeSong makes
 * one Arranger, which walks the sections in order with a running start tick: it parses the chords,
 * writes tempo changes, lays out each part by its role, then adds drums. Melodic notes pass
 * through one helper that folds them into the instrument's range and varies their loudness. Tracks
 * and programs are remembered by channel across sections, so a channel keeps one track for the
 * whole song. The first bad input stops the work with a message, leaving the output partly filled.
 */
#include "tools/compose/composer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// The whole timing grid rests on these: a sixteenth is 120 ticks and a bar 1920. A bar is always
// four quarters, and each chord symbol of a section fills one bar.
constexpr int kTicksPerQuarter = 480;
constexpr int kSixteenth = kTicksPerQuarter / 4;
constexpr int kBar = kTicksPerQuarter * 4;
// MIDI channels count from 0 here, so this is the percussion channel that General MIDI calls
// channel 10.
constexpr int kDrumChannel = 9;

// After a successful parse there are at least three tones, in the order root, third, fifth and, if
// present, seventh. The arranging code indexes tones[1] and tones[2] without checking, so any new
// chord kind must keep that order.
struct Chord {
    int root = 0;                 // pitch class, C = 0
    std::vector<int> tones;       // pitch classes, root first
};

// Reads a letter, an optional # or b, an optional m and an optional 7, in that order, and refuses
// anything left over. "Bbm7" gives root 10 and tones 10, 1, 5, 8. The chord is untouched on
// failure.
bool parseChord(const std::string& text, Chord& chord) {
    static const int letterClass[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G') return false;
    size_t i = 1;
    int root = letterClass[text[0] - 'A'];
    // A flat adds 11 instead of taking 1 away, so the sum is never negative before the remainder:
    // Cb is 0 + 11 = 11.
    if (i < text.size() && text[i] == '#') { root += 1; ++i; }
    else if (i < text.size() && text[i] == 'b') { root += 11; ++i; }
    root %= 12;
    bool minor = false, seventh = false;
    if (i < text.size() && text[i] == 'm') { minor = true; ++i; }
    if (i < text.size() && text[i] == '7') { seventh = true; ++i; }
    if (i != text.size()) return false;
    chord.root = root;
    chord.tones = {root, (root + (minor ? 3 : 4)) % 12, (root + 7) % 12};
    // Ten semitones above the root, for major and minor chords alike.
    if (seventh) chord.tones.push_back((root + 10) % 12);
    return true;
}

// A note name such as "C#5" or "Bb3" (C4 = 60), or "r" for a rest (-1).
bool parsePitch(const std::string& text, int& pitch) {
    if (text == "r") { pitch = -1; return true; }
    static const int letterClass[7] = {9, 11, 0, 2, 4, 5, 7};
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') return false;
    size_t i = 1;
    int pc = letterClass[text[0] - 'A'];
    // Unlike a chord root, the class is not wrapped to 0..11, so an accidental may cross the
    // octave line: B#4 is 5 * 12 + 12 = 72 and Cb4 is 59.
    if (text[i] == '#') { pc += 1; ++i; }
    else if (text[i] == 'b') { pc -= 1; ++i; }
    // Exactly one octave digit must remain. The length test comes first because for "C#" there is
    // no character left to read.
    if (i + 1 != text.size() || text[i] < '0' || text[i] > '9') return false;
    pitch = (text[i] - '0' + 1) * 12 + pc;
    return true;
}

// One letter with an optional dot that adds half: "q." is 4 + 2 = 6. A dotted sixteenth is refused
// because its half is not a whole step.
bool parseDuration(const std::string& text, int& sixteenths) {
    if (text.empty()) return false;
    static const std::map<char, int> base{{'w', 16}, {'h', 8}, {'q', 4}, {'e', 2}, {'s', 1}};
    auto it = base.find(text[0]);
    if (it == base.end()) return false;
    sixteenths = it->second;
    if (text.size() == 2 && text[1] == '.' && sixteenths >= 2) sixteenths += sixteenths / 2;
    else if (text.size() != 1) return false;
    return true;
}

// Rests are stored like notes, and arrangePart skips them when it plays the phrase.
struct PhraseNote {
    int pitch;        // -1 = rest
    int start;        // in sixteenths from the phrase's start
    int length;       // in sixteenths
};

// Splits on white space into pitch:duration tokens and places each one where the last ended: "C5:q
// r:e G4:e" gives starts 0, 4, 6 and a total of 8. Empty text succeeds with a total of 0, which
// the caller must handle. Notes are appended, so the caller passes an empty list.
bool parsePhrase(const std::string& text, std::vector<PhraseNote>& notes, int& total, std::string& bad) {
    std::istringstream in(text);
    std::string token;
    total = 0;
    while (in >> token) {
        size_t colon = token.find(':');
        int pitch = 0, length = 0;
        if (colon == std::string::npos || !parsePitch(token.substr(0, colon), pitch) ||
            !parseDuration(token.substr(colon + 1), length)) {
            bad = token;
            return false;
        }
        notes.push_back({pitch, total, length});
        total += length;
    }
    return true;
}

// Moves only by whole octaves, so the note keeps its place in the chord: 30 in the range 40 to 84
// becomes 42. The lower bound wins, as a note is lowered only while it stays at or above lowest.
int fitRange(int note, int lowest, int highest) {
    while (note < lowest) note += 12;
    while (note > highest && note - 12 >= lowest) note -= 12;
    return note;
}

// The note of pitch class pc nearest to target.
int nearestOfClass(int target, int pc) {
    // The doubled remainder keeps the distance in 0..11 even when target - pc is negative. For
    // target 64 and class 7 the distance is 9, so n is 55 and the next line picks 67 instead. A
    // tie at 6 semitones goes to the lower note.
    int n = target - ((target - pc) % 12 + 12) % 12;  // at or below target
    return (target - n <= 6) ? n : n + 12;
}

// Starts from -1 as "nothing found yet". On equal distances the earlier tone in the chord's order
// stays.
int nearestChordTone(int target, const Chord& chord) {
    int best = -1;
    for (int pc : chord.tones) {
        int n = nearestOfClass(target, pc);
        if (best < 0 || std::abs(n - target) < std::abs(best - target)) best = n;
    }
    return best;
}

// A close three-voice chord whose lowest voice sits at or above floor.
std::vector<int> closeVoicing(const Chord& chord, int floor) {
    std::vector<int> notes;
    int third = chord.tones[1], fifth = chord.tones[2];
    // The nearest root may lie up to 6 below the floor, so the next line lifts it, leaving it in
    // floor..floor + 11. With floor 55, D is first found at 50 and becomes 62.
    int bottom = nearestOfClass(floor, chord.root);
    if (bottom < floor) bottom += 12;
    notes.push_back(bottom);
    // Tones are pitch classes and may have wrapped past 12, so each is turned back into a distance
    // above the root. A minor has root 9 and third 0, and (0 - 9 + 12) % 12 = 3. The root thus
    // stays the lowest voice.
    int t = bottom + ((third - chord.root + 12) % 12);
    int f = bottom + ((fifth - chord.root + 12) % 12);
    notes.push_back(t);
    notes.push_back(f);
    if (chord.tones.size() > 3) notes.push_back(bottom + ((chord.tones[3] - chord.root + 12) % 12));
    return notes;
}

// A small fixed wobble so repeated notes do not sound mechanical; the same song always comes out
// the same.
int humanise(int velocity, int bar, int step) {
    // The result lies in -3..3: at bar 0, step 2, 26 % 7 = 5 gives +2. The clamp keeps at least 1
    // because a MIDI note-on with velocity 0 means note off.
    int wobble = ((bar * 7 + step * 13) % 7) - 3;
    return std::clamp(velocity + wobble, 1, 127);
}

// Steps are sixteenths within a bar. The downbeat is strongest, then the third beat, then the
// other two, and everything between the beats is softened.
int accent(int step) {
    if (step == 0) return 10;
    if (step == 8) return 6;
    if (step % 4 == 0) return 2;
    return -6;
}

// Use a fresh instance for each song: run clears the tracks but not the maps, whose indices would
// then point at tracks that are gone. The song and the output are held by reference and must
// outlive it.
class Arranger {
public:
    Arranger(const Song& song, MidiSong& out) : song_(song), out_(out) {}

    bool run(std::string& error) {
        out_.ticksPerQuarter = kTicksPerQuarter;
        out_.tracks.clear();
        // One track for tempo and meter and at most one per channel: reserving them all keeps the
        // references handed out below valid.
        out_.tracks.reserve(17);
        out_.tracks.emplace_back();
        MidiTrack& meta = out_.tracks[0];
        meta.trackName(song_.title);
        meta.timeSignature(0, 4, 2);
        meta.tempo(0, song_.tempo);
        // The tempo in force is carried from section to section, so a section without its own
        // tempo goes on at the one before.
        double tempo = song_.tempo;
        uint32_t start = 0;
        for (const Section& section : song_.sections) {
            std::vector<Chord> chords;
            for (const std::string& symbol : section.chords) {
                Chord c;
                if (!parseChord(symbol, c)) {
                    error = "section '" + section.name + "': bad chord '" + symbol + "'";
                    return false;
                }
                chords.push_back(c);
            }
            // The role code relies on at least one bar; the walking bass, for example, takes a
            // remainder by the bar count.
            if (chords.empty()) {
                error = "section '" + section.name + "' has no bars";
                return false;
            }
            tempo = placeTempo(meta, section, start, tempo, int(chords.size()));
            for (const Part& part : section.parts) {
                if (!arrangePart(section, chords, part, start, error)) return false;
            }
            arrangeDrums(section.groove, int(chords.size()), start);
            // One chord is one bar, so eight chords move the next section 15360 ticks on.
            start += uint32_t(chords.size()) * kBar;
        }
        return true;
    }

private:
    // A tempo of zero or less means "not given". A section's own tempo is written only if it
    // differs from the one in force. An end tempo then makes a straight ramp with one event a
    // beat: two bars from 120 to 104 step by 2, reaching 118 after the first beat. The return
    // value is the tempo the next section starts from.
    double placeTempo(MidiTrack& meta, const Section& section, uint32_t start, double tempo, int bars) {
        if (section.tempo > 0 && section.tempo != tempo) {
            tempo = section.tempo;
            meta.tempo(start, tempo);
        }
        if (section.tempoAtEnd > 0) {
            int beats = bars * 4;
            for (int b = 1; b <= beats; ++b) {
                double t = tempo + (section.tempoAtEnd - tempo) * b / beats;
                // The last step comes one tick early, so it stays ahead of any tempo the next
                // section writes at its own first tick.
                meta.tempo(start + uint32_t(b) * kTicksPerQuarter - (b == beats ? 1 : 0), t);
            }
            tempo = section.tempoAtEnd;
        }
        return tempo;
    }

    // Makes the channel's track on first use and sends its mixer settings at tick 0, even if the
    // channel first plays much later.
    MidiTrack& trackFor(int channel) {
        auto it = trackOfChannel_.find(channel);
        if (it != trackOfChannel_.end()) return out_.tracks[it->second];
        // Taken before the track is added, so the size is the index the new track will have.
        trackOfChannel_[channel] = out_.tracks.size();
        out_.tracks.emplace_back();
        MidiTrack& track = out_.tracks.back();
        track.controlChange(0, channel, 7, 100);                       // volume
        // Pan values fall in 16..111, away from both extremes, and neighbouring channels land far
        // apart: channel 1 gets 53 and channel 2 gets 90.
        track.controlChange(0, channel, 10, 16 + (channel * 37) % 96);  // spread across the stereo field
        track.controlChange(0, channel, 91, 40);                       // some reverb
        return track;
    }

    // Sends a program change only when the channel's instrument differs from the last one sent, so
    // a part that recurs in the next section adds no event.
    void setProgram(int channel, int program, uint32_t tick) {
        auto it = programOfChannel_.find(channel);
        if (it != programOfChannel_.end() && it->second == program) return;
        programOfChannel_[channel] = program;
        trackFor(channel).programChange(tick, channel, program);
    }

    // Writes one part over the section's bars. The program is set before any note, and each role
    // then works out its notes from the chords, or from the melody text, and hands them to play.
    bool arrangePart(const Section& section, const std::vector<Chord>& chords, const Part& part,
                     uint32_t start, std::string& error) {
        // The drum channel is refused here because arrangeDrums alone writes to it.
        if (part.channel < 0 || part.channel > 15 || part.channel == kDrumChannel) {
            error = "section '" + section.name + "': channel " + std::to_string(part.channel) + " is not a melodic channel";
            return false;
        }
        setProgram(part.channel, part.program, start);
        MidiTrack& track = trackFor(part.channel);
        int lowest = 0, highest = 127;
        playableRange(part.program, lowest, highest);
        const int ch = part.channel;
        // Whole octaves, added to each role's centre pitch before the nearest chord note is
        // sought, so the part's shape moves as one.
        const int shift = 12 * part.octave;
        auto play = [&](int bar, int step, int lengthSteps, int note, int velocity) {
            uint32_t tick = start + uint32_t(bar) * kBar + uint32_t(step) * kSixteenth;
            // Notes sound for 92% of their written length, so a repeated pitch ends before it
            // starts again: a quarter of 480 ticks lasts 441.
            uint32_t length = uint32_t(lengthSteps * kSixteenth * 0.92);
            track.note(tick, length, ch, fitRange(note, lowest, highest), humanise(velocity, bar, step));
        };
        const int bars = int(chords.size());
        switch (part.role) {
        case Role::Melody: {
            std::vector<PhraseNote> phrase;
            int total = 0;
            std::string bad;
            if (!parsePhrase(section.melody, phrase, total, bad)) {
                error = "section '" + section.name + "': bad melody token '" + bad + "'";
                return false;
            }
            // A total of zero must be refused, or the loop below would never advance. Whole bars
            // make each repeat start on a bar line.
            if (total == 0 || total % 16 != 0) {
                error = "section '" + section.name + "': the melody does not fill whole bars";
                return false;
            }
            // Repeats the phrase until the section is full. A two-bar phrase in five bars starts
            // at steps 0, 32 and 64, and the third pass is cut at step 80.
            for (int offset = 0; offset < bars * 16; offset += total) {
                for (const PhraseNote& n : phrase) {
                    int at = offset + n.start;
                    if (n.pitch < 0 || at >= bars * 16) continue;
                    // A note that would ring past the section's end is shortened to it.
                    int length = std::min(n.length, bars * 16 - at);
                    play(at / 16, at % 16, length, n.pitch + shift, part.velocity + accent(at % 16) / 2);
                }
            }
            break;
        }
        case Role::Counter: {
            int previous = 64 + shift;
            for (int b = 0; b < bars; ++b) {
                for (int half = 0; half < 2; ++half) {
                    const Chord& c = chords[b];
                    // Prefer the third on the first half and the fifth on the second, near the last note.
                    int pc = c.tones[half == 0 ? 1 : 2];
                    int n = nearestOfClass(previous, pc);
                    // Keeps the line within a fifth of its centre. With no shift, a previous note
                    // of 71 and an Ab chord lead to 72, which is 8 from 64, so the line returns to
                    // the nearest chord tone, 63.
                    if (std::abs(n - (64 + shift)) > 7) n = nearestChordTone(64 + shift, c);
                    play(b, half * 8, 8, n, part.velocity);
                    // Remembers the note before range fitting, so octave folding in play does not
                    // disturb the line's course.
                    previous = n;
                }
            }
            break;
        }
        case Role::Pad:
            for (int b = 0; b < bars; ++b)
                for (int n : closeVoicing(chords[b], 55 + shift)) play(b, 0, 16, n, part.velocity);
            break;
        case Role::Stabs:
        case Role::Offbeat:
        case Role::Rock8: {
            for (int b = 0; b < bars; ++b) {
                for (int step = 0; step < 16; step += 2) {
                    // Stabs fall on the beats, Offbeat halfway between them, and Rock8 on every
                    // eighth. Rock8 also holds each chord for the full eighth where the others
                    // play a sixteenth.
                    bool on = part.role == Role::Rock8 || (part.role == Role::Stabs ? step % 4 == 0 : step % 4 == 2);
                    if (!on) continue;
                    for (int n : closeVoicing(chords[b], 55 + shift))
                        play(b, step, part.role == Role::Rock8 ? 2 : 1, n, part.velocity + accent(step));
                }
            }
            break;
        }
        case Role::Arp: {
            static const int order[8] = {0, 1, 2, 3, 4, 3, 2, 1};
            for (int b = 0; b < bars; ++b) {
                std::vector<int> v = closeVoicing(chords[b], 52 + shift);
                // The chord's first three notes, then the root and third an octave up; a seventh
                // is left out. An unshifted C chord runs 60 64 67 72 76 72 67 64, one note per
                // eighth.
                int ladder[5] = {v[0], v[1], v[2], v[0] + 12, v[1] + 12};
                for (int i = 0; i < 8; ++i) play(b, i * 2, 2, ladder[order[i]], part.velocity + accent(i * 2));
            }
            break;
        }
        case Role::Bass: {
            for (int b = 0; b < bars; ++b) {
                // The unshifted root lies in 34..45. Each bar repeats it in eighths, with the
                // octave at step 10 and the fifth at step 14: for C, 36 five times, then 48, 36,
                // 43.
                int root = nearestOfClass(40 + shift, chords[b].root);
                int fifth = root + 7;
                for (int step = 0; step < 16; step += 2) {
                    int n = root;
                    if (step == 10) n = root + 12;
                    if (step == 14) n = fifth;
                    play(b, step, 2, n, part.velocity + accent(step));
                }
            }
            break;
        }
        case Role::Walk: {
            for (int b = 0; b < bars; ++b) {
                const Chord& c = chords[b];
                int root = nearestOfClass(40 + shift, c.root);
                // The next root is sought near the present one, and the last bar looks round to
                // the section's first chord. The fourth beat then sits a semitone from that root:
                // from C to F the bar is 36 40 43 40, leading to 41. If the root does not change,
                // the approach comes from above.
                int next = nearestOfClass(root, chords[(b + 1) % bars].root);
                int approach = next + (next > root ? -1 : 1);
                int third = root + ((c.tones[1] - c.root + 12) % 12);
                int beats[4] = {root, third, root + 7, approach};
                for (int i = 0; i < 4; ++i) play(b, i * 4, 4, beats[i], part.velocity + accent(i * 4));
            }
            break;
        }
        case Role::Long:
            for (int b = 0; b < bars; ++b) play(b, 0, 16, nearestOfClass(48 + shift, chords[b].root), part.velocity);
            break;
        case Role::Roll: {
            for (int b = 0; b < bars; ++b) {
                int root = nearestOfClass(45 + shift, chords[b].root);
                // Every fourth bar and the section's last bar are a sixteenth-note roll that
                // swells from 20 below the part's velocity to 10 above, moving from root to fifth
                // halfway. The other bars have two plain strokes.
                if (b % 4 == 3 || b == bars - 1) {
                    for (int step = 0; step < 16; ++step)
                        play(b, step, 1, step < 8 ? root : root + 7, part.velocity - 20 + step * 2);
                } else {
                    play(b, 0, 4, root, part.velocity + 8);
                    play(b, 8, 4, root + 7, part.velocity);
                }
            }
            break;
        }
        case Role::Bells:
            // Rings in every second bar: the root is held throughout, and the fifth joins more
            // softly at the half bar.
            for (int b = 0; b < bars; b += 2) {
                play(b, 0, 16, nearestOfClass(72 + shift, chords[b].root), part.velocity);
                play(b, 8, 8, nearestOfClass(67 + shift, chords[b].tones[2]), part.velocity - 12);
            }
            break;
        case Role::Perc: {
            // One character per sixteenth: '.' is silent, 'L' plays the lower pitch, 'A' the
            // higher one with 18 more velocity, and any other character the higher one plainly.
            // The length check protects the indexing below.
            if (part.pattern.size() != 16) {
                error = "section '" + section.name + "': a percussion pattern needs 16 steps";
                return false;
            }
            for (int b = 0; b < bars; ++b) {
                int high = nearestOfClass(72 + shift, chords[b].root);
                // Five semitones down is a fourth, so the low note is the chord's fifth.
                int low = high - 5;
                for (int step = 0; step < 16; ++step) {
                    char s = part.pattern[step];
                    if (s == '.') continue;
                    int v = part.velocity + (s == 'A' ? 18 : 0) + accent(step) / 2;
                    play(b, step, 1, s == 'L' ? low : high, v);
                }
            }
            break;
        }
        case Role::Calls:
            // Sounds at the end of the second, fourth and later even bars, so a one-bar section
            // has no call. An unshifted C chord gives 79, then 84.
            for (int b = 1; b < bars; b += 2) {
                int n = nearestOfClass(76 + shift, chords[b].tones[2]);
                play(b, 12, 1, n, part.velocity);
                play(b, 14, 2, nearestOfClass(n + 3, chords[b].root), part.velocity + 8);
            }
            break;
        }
        return true;
    }

    // General MIDI drum notes.
    enum Drum {
        Kick = 36, SideStick = 37, Snare = 38, HatClosed = 42, HatPedal = 44, HatOpen = 46,
        TomLow = 43, TomMidLow = 45, TomMid = 47, TomHigh = 48, TomTop = 50,
        Crash = 49, Ride = 51, RideBell = 53, Tambourine = 54, Cowbell = 56, Crash2 = 57,
        BongoHigh = 60, BongoLow = 61, CongaMute = 62, CongaOpen = 63, CongaLow = 64,
        TimbaleHigh = 65, TimbaleLow = 66, AgogoHigh = 67, AgogoLow = 68, Cabasa = 69,
        Maracas = 70, WhistleShort = 71, WhistleLong = 72, Claves = 75, BlockHigh = 76, BlockLow = 77,
    };

    // Drum numbers bypass range fitting, since the number selects the instrument and not a pitch.
    // The drum is added to the step so that different drums struck together can get different
    // wobbles.
    void hit(MidiTrack& track, uint32_t start, int bar, int step, int drum, int velocity) {
        uint32_t tick = start + uint32_t(bar) * kBar + uint32_t(step) * kSixteenth;
        track.note(tick, kSixteenth, kDrumChannel, drum, humanise(velocity, bar, step + drum));
    }

    // Fills the second half of the bar with sixteenths falling from the highest tom to the lowest,
    // each 3 louder than the last, over one kick at the half bar.
    void tomFill(MidiTrack& track, uint32_t start, int bar, int velocity) {
        static const int toms[8] = {TomTop, TomTop, TomHigh, TomHigh, TomMid, TomMid, TomMidLow, TomLow};
        for (int i = 0; i < 8; ++i) hit(track, start, bar, 8 + i, toms[i], velocity + i * 3);
        hit(track, start, bar, 8, Kick, velocity);
    }

    void arrangeDrums(Groove groove, int bars, uint32_t start) {
        // Leaving before trackFor means a song without drums gets no drum track.
        if (groove == Groove::None) return;
        MidiTrack& track = trackFor(kDrumChannel);
        if (!drumProgramSent_) {
            // The stage shows a drum kit only on a channel 10 that received a program change.
            track.programChange(0, kDrumChannel, 0);
            drumProgramSent_ = true;
        }
        for (int b = 0; b < bars; ++b) {
            const bool last = b == bars - 1;
            switch (groove) {
            case Groove::None:
                break;
            case Groove::Intro:
                // Silent until the last four bars. Three of these build on the ride at velocities
                // 50, 62 and 74, and the last is a crash and a tom fill.
                if (b >= bars - 4 && !last) {
                    for (int step = 0; step < 16; step += 4) hit(track, start, b, step, Ride, 50 + (b - bars + 4) * 12);
                    hit(track, start, b, 0, Kick, 70);
                    for (int step = 2; step < 16; step += 4) hit(track, start, b, step, Maracas, 45);
                } else if (last) {
                    hit(track, start, b, 0, Crash, 90);
                    hit(track, start, b, 0, Kick, 90);
                    tomFill(track, start, b, 80);
                }
                break;
            case Groove::Rock:
                // A crash opens every fourth bar, the two cymbals taking turns: bars 0 and 8 use
                // one, 4 and 12 the other.
                if (b == 0 || b % 4 == 0) hit(track, start, b, 0, b % 8 == 4 ? Crash2 : Crash, 105);
                for (int step = 0; step < 16; step += 2) {
                    // The hats stop at the half bar to leave room for the closing tom fill.
                    if (last && step >= 8) break;
                    bool open = (b % 4 == 3) && step == 14;
                    hit(track, start, b, step, open ? HatOpen : HatClosed, step % 4 == 0 ? 92 : 70);
                }
                hit(track, start, b, 0, Kick, 110);
                hit(track, start, b, 8, Kick, 100);
                if (b % 2 == 1) hit(track, start, b, 6, Kick, 85);
                if (!last) hit(track, start, b, 10, Kick, 90);
                hit(track, start, b, 4, Snare, 105);
                if (!last) hit(track, start, b, 12, Snare, 108);
                if (last) tomFill(track, start, b, 90);
                break;
            case Groove::Latin: {
                hit(track, start, b, 0, Kick, 95);
                hit(track, start, b, 8, Kick, 80);
                // Son clave, three side then two side.
                static const int claveA[3] = {0, 6, 12}, claveB[2] = {4, 8};
                if (b % 2 == 0) for (int s : claveA) hit(track, start, b, s, Claves, 88);
                else for (int s : claveB) hit(track, start, b, s, Claves, 88);
                // Maracas and cabasa alternate to make a steady run of sixteenths, louder on each
                // beat.
                for (int step = 0; step < 16; ++step) hit(track, start, b, step, step % 2 ? Cabasa : Maracas, step % 4 ? 45 : 65);
                hit(track, start, b, 2, CongaMute, 70);
                hit(track, start, b, 6, CongaLow, 90);
                hit(track, start, b, 7, CongaOpen, 85);
                hit(track, start, b, 14, CongaLow, 92);
                hit(track, start, b, 15, CongaOpen, 88);
                hit(track, start, b, 10, BongoHigh, 80);
                hit(track, start, b, 11, BongoLow, 75);
                for (int step = 0; step < 16; step += 4) hit(track, start, b, step, Cowbell, 70);
                hit(track, start, b, 4, Tambourine, 80);
                hit(track, start, b, 12, Tambourine, 85);
                hit(track, start, b, 3, b % 2 ? AgogoLow : AgogoHigh, 70);
                hit(track, start, b, 9, b % 2 ? BlockLow : BlockHigh, 72);
                if (b % 4 == 3) {
                    hit(track, start, b, 12, WhistleShort, 90);
                    hit(track, start, b, 14, WhistleLong, 95);
                }
                // The closing fill is laid over the normal pattern on the last beat, rising from
                // 90 to 105.
                if (last) {
                    static const int timbales[4] = {TimbaleHigh, TimbaleHigh, TimbaleLow, TimbaleLow};
                    for (int i = 0; i < 4; ++i) hit(track, start, b, 12 + i, timbales[i], 90 + i * 5);
                }
                break;
            }
            case Groove::Soft:
                hit(track, start, b, 0, Kick, 70);
                hit(track, start, b, 10, Kick, 60);
                hit(track, start, b, 4, SideStick, 70);
                hit(track, start, b, 12, SideStick, 72);
                hit(track, start, b, 4, HatPedal, 60);
                hit(track, start, b, 12, HatPedal, 60);
                for (int step = 0; step < 16; step += 4) hit(track, start, b, step, Ride, 62);
                hit(track, start, b, 14, Ride, 50);
                if (b % 4 == 0) hit(track, start, b, 0, RideBell, 70);
                break;
            case Groove::Outro:
                // Time is kept until two bars remain; the next-to-last bar is the fill and the
                // last a single crash on the downbeat. A one-bar section has only that final hit.
                if (b < bars - 2) {
                    hit(track, start, b, 0, b == 0 ? Crash : Ride, 95);
                    for (int step = 4; step < 16; step += 4) hit(track, start, b, step, Ride, 75);
                    hit(track, start, b, 0, Kick, 100);
                    hit(track, start, b, 8, Snare, 95);
                } else if (!last) {
                    hit(track, start, b, 0, Kick, 100);
                    hit(track, start, b, 4, Snare, 90);
                    tomFill(track, start, b, 95);
                } else {
                    hit(track, start, b, 0, Crash, 120);
                    hit(track, start, b, 0, Crash2, 115);
                    hit(track, start, b, 0, Kick, 120);
                    hit(track, start, b, 0, TomLow, 100);
                }
                break;
            }
        }
    }

    const Song& song_;
    MidiSong& out_;
    // Holds indices into out_.tracks, not pointers.
    std::map<int, size_t> trackOfChannel_;
    std::map<int, int> programOfChannel_;
    bool drumProgramSent_ = false;
};

}  // namespace

// Gives the lowest and highest MIDI note for a program number counted from 0. Both outputs are
// always written, and the first matching row wins, so a new row must not overlap an earlier one.
void playableRange(int program, int& lowest, int& highest) {
    struct Range { int first, last, lowest, highest; };
    static const Range ranges[] = {
        {8, 8, 60, 84},     {9, 9, 72, 105},    {10, 10, 60, 96},   {11, 13, 53, 96},
        {14, 14, 60, 84},   {21, 21, 48, 84},   {22, 22, 60, 84},   {23, 23, 48, 84},
        {24, 31, 40, 84},   {32, 32, 28, 55},   {33, 39, 28, 60},   {40, 40, 55, 96},
        {41, 41, 48, 84},   {42, 42, 36, 72},   {43, 43, 28, 55},   {44, 44, 40, 84},
        {45, 45, 40, 84},   {46, 46, 24, 103},  {47, 47, 40, 55},   {48, 51, 40, 84},
        {52, 54, 48, 79},   {56, 56, 54, 86},   {57, 57, 40, 72},   {58, 58, 28, 55},
        {59, 59, 54, 86},   {60, 60, 41, 71},   {61, 63, 48, 79},   {64, 64, 56, 76},
        {65, 65, 49, 81},   {66, 66, 56, 84},   {67, 67, 37, 65},   {74, 74, 60, 96},
        {75, 75, 60, 91},   {76, 76, 55, 79},   {78, 78, 72, 96},   {79, 79, 60, 84},
        {82, 82, 60, 91},   {112, 112, 60, 84}, {113, 113, 60, 84}, {114, 114, 55, 84},
        {115, 115, 60, 84}, {116, 116, 36, 55}, {117, 117, 40, 60}, {118, 118, 36, 60},
        {104, 104, 48, 90}, {105, 105, 50, 84}, {106, 106, 48, 81}, {107, 107, 50, 81},
        {108, 108, 60, 88},
        {68, 68, 58, 93},   {69, 69, 52, 84},   {70, 70, 34, 76},   {71, 71, 50, 94},
        {72, 72, 74, 108},  {73, 73, 60, 96},   {77, 77, 62, 86},   {109, 109, 67, 81},
        {111, 111, 60, 84},
    };
    // Programs with no row of their own get the compass of an 88-key piano.
    lowest = 21;
    highest = 108;
    for (const Range& r : ranges) {
        if (program >= r.first && program <= r.last) {
            lowest = r.lowest;
            highest = r.highest;
            return;
        }
    }
}

// Returns false with the song's file name put before the message; the output may then hold the
// tracks made so far and should not be used.
bool arrangeSong(const Song& song, MidiSong& out, std::string& error) {
    Arranger arranger(song, out);
    if (!arranger.run(error)) {
        error = song.fileName + ": " + error;
        return false;
    }
    if (!song.words.empty()) {
        MidiTrack words;
        words.trackName("Words");
        // Word times are in quarter notes from the start of the song and are rounded to the
        // nearest tick: beat 1.5 is tick 720.
        for (const SongWord& word : song.words)
            words.metaText(uint32_t(std::lround(word.beat * out.ticksPerQuarter)), word.type, word.bytes);
        // Added after run, which clears the track list at its start. The list may grow past its
        // reserved size here, which is harmless because no track reference is in use any more.
        out.tracks.push_back(std::move(words));
    }
    return true;
}
