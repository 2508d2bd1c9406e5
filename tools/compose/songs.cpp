// The songs themselves: the demo song "rocky_1.mid", a rock tune in A minor whose sections bring
// every instrument of the stage on in turn, and the small songs the tests play.
#include "tools/compose/composer.h"

namespace {

// General MIDI programs used below.
enum Program {
    // These are the zero-based numbers that go into a program change, one less than in lists that
    // count from 1 to 128. The enum is unscoped so that its names convert to the int that part()
    // takes.
    GrandPiano = 0, Celesta = 8, Glockenspiel = 9, MusicBox = 10, Vibraphone = 11, Marimba = 12,
    Xylophone = 13, TubularBells = 14, RockOrgan = 18, Accordion = 21, Harmonica = 22,
    NylonGuitar = 24, SteelGuitar = 25, CleanGuitar = 27, OverdriveGuitar = 29, DistortionGuitar = 30,
    AcousticBass = 32, FingerBass = 33, PickBass = 34, Violin = 40, Viola = 41, Cello = 42,
    Contrabass = 43, TremoloStrings = 44, Pizzicato = 45, Harp = 46, Timpani = 47, Strings = 48,
    ChoirAahs = 52, Trumpet = 56, Trombone = 57, Tuba = 58, MutedTrumpet = 59, FrenchHorn = 60,
    BrassSection = 61, SopranoSax = 64, AltoSax = 65, TenorSax = 66, BaritoneSax = 67,
    Oboe = 68, EnglishHorn = 69, Bassoon = 70, Clarinet = 71, Piccolo = 72, Flute = 73,
    Recorder = 74, PanFlute = 75, BlownBottle = 76, Shakuhachi = 77, Whistle = 78, Ocarina = 79, Calliope = 82,
    Bagpipe = 109, Shanai = 111,
    TinkleBell = 112, Agogo = 113, SteelDrums = 114, Woodblock = 115, Taiko = 116, MelodicTom = 117,
    SynthDrum = 118, Sitar = 104, Banjo = 105, Shamisen = 106, Koto = 107, Kalimba = 108,
    ReverseCymbal = 119, FretNoise = 120, BreathNoise = 121, Seashore = 122, BirdTweet = 123,
    TelephoneRing = 124, Helicopter = 125, Applause = 126, Gunshot = 127,
};


Part part(int channel, int program, Role role, int octave = 0, int velocity = 90, const char* pattern = "") {
    // The default arguments repeat the defaults of Part itself, so a short call and a plain Part
    // agree. Leave the pattern out for every role but Perc, which is the one that reads it.
    Part p;
    p.channel = channel;
    p.program = program;
    p.role = role;
    p.octave = octave;
    p.velocity = velocity;
    p.pattern = pattern;
    return p;
}

// The sound effects, each in a part of its own: swells held over the bar, calls, and sparse hits.
std::vector<Part> effectParts(const int (&channels)[9]) {
    // The array position picks the effect and its value picks the channel, so the order of the
    // caller's list matters. The list needs nine numbers: a longer one does not compile, but a
    // shorter one is filled up with zeros and would put the remaining effects on channel 0.
    return {
        part(channels[0], ReverseCymbal, Role::Long, 0, 90),
        part(channels[1], FretNoise, Role::Calls, 0, 80),
        part(channels[2], BreathNoise, Role::Perc, 0, 80, "A.......A......."),
        part(channels[3], Seashore, Role::Long, 0, 70),
        part(channels[4], BirdTweet, Role::Calls, 1, 90),
        part(channels[5], TelephoneRing, Role::Perc, 0, 90, "....H.H........."),
        part(channels[6], Helicopter, Role::Long, 0, 75),
        part(channels[7], Applause, Role::Perc, 0, 85, "H.H.H.H.H.H.H.H."),
        part(channels[8], Gunshot, Role::Perc, 0, 110, "A..............."),
    };
}

// The tunes, one token per note: pitch:length (w h q e s, '.' dotted), r for a rest.
const char* kVerseTune =
    "r:e A4:e C5:e E5:e E5:q D5:e C5:e  C5:q. A4:e A4:h  "
    "r:e G4:e C5:e E5:e G5:q E5:e D5:e  D5:h. r:q  "
    "r:e A4:e C5:e E5:e A5:q G5:e E5:e  F5:q. E5:e C5:h  "
    "D5:e D5:e B4:e G4:e D5:q C5:e B4:e  B4:h G#4:h";
// Double spaces mark the bar lines for the reader. Each bar has to add up to four beats, as in the
// first one: 1.5 + 0.5 + 1 + 1. The eight bars follow kChorusChords one to one, which is why bar
// seven climbs through G#5, B5 and E6, the notes of its E chord.
const char* kChorusTune =
    "A5:q. G5:e F5:q C5:q  G5:q. F5:e D5:h  E5:q G5:q C6:q. B5:e  A5:w  "
    "A5:q. G5:e F5:q A5:q  B5:q. A5:e G5:q B5:q  G#5:q B5:q E6:q. D6:e  C6:h A5:h";
// Written for the bridge's own chords: Bb5 falls in bar three over Bb, and the G#5 held through
// bar four is the third of E. Changing a chord there means checking the bar of the tune above it.
const char* kBridgeTune =
    "D5:h F5:q A5:q  E5:h. C5:q  D5:q F5:q Bb5:q. A5:e  G#5:w  "
    "F5:h A5:q D6:q  C6:h. B5:e A5:e  G#5:q B5:q E5:q G#5:q  B5:h E5:h";
// Six of the eight bars rest on the third and seventh eighth notes, which gives the tune its
// syncopation. Bars four and eight break the pattern to close each half.
const char* kIslandTune =
    "E5:e A5:e r:e A5:e G5:e E5:e r:e C5:e  B4:e D5:e r:e D5:e E5:e D5:e r:e B4:e  "
    "C5:e F5:e r:e F5:e E5:e C5:e r:e A4:e  B4:e D5:e G5:e D5:e B4:q r:q  "
    "E5:e A5:e r:e A5:e G5:e E5:e r:e C5:e  B4:e D5:e r:e D5:e E5:e D5:e r:e B4:e  "
    "C5:e F5:e r:e F5:e E5:e C5:e r:e A4:e  G5:q D5:q B4:q G4:q";
// Six bars rather than eight, to match the six chords of the outro: three moving bars, then three
// whole notes over the closing Am bars.
const char* kOutroTune =
    "r:e A4:e C5:e E5:e E5:q D5:e C5:e  C5:q. A4:e A4:h  B4:q D5:q G5:q. F5:e  E5:w  A5:w  A5:w";

// Shared by the verse and the "saxes" section, so an edit here changes both. The intro plays the
// same tune but has its own list, with E in place of G in bar seven.
const std::vector<std::string> kVerseChords{"Am", "F", "C", "G", "Am", "F", "G", "E"};
// The muted chorus and the finale also get these chords, through their copies of the chorus
// section.
const std::vector<std::string> kChorusChords{"F", "G", "C", "Am", "F", "G", "E", "Am"};

// Fills one Section after another as local variables and joins them at the end. Only the outro
// sets a tempo field, so the 120 given here holds until then: nine sections of eight bars come to
// 288 beats, or 144 seconds, before the slow-down starts. Within each section every part has a
// channel of its own, and the numbering jumps from 8 to 10 because 9 belongs to the drum kit. From
// one section to the next, a channel is free to change its instrument.
Song rocky() {
    Song song;
    song.fileName = "rocky_1.mid";
    song.title = "Rocky One";
    song.tempo = 120;

    Section intro;
    intro.name = "intro";
    intro.chords = {"Am", "F", "C", "G", "Am", "F", "E", "E"};
    // The music box states the verse tune an octave up before the verse brings it back on the
    // saxophone, so both sections need eight bars.
    intro.melody = kVerseTune;
    intro.groove = Groove::Intro;
    intro.parts = {
        part(0, GrandPiano, Role::Pad, -1, 70),
        part(4, Harp, Role::Arp, 1, 80),
        part(5, Strings, Role::Pad, 0, 70),
        part(3, MusicBox, Role::Melody, 1, 90),
        part(6, Timpani, Role::Roll, 0, 85),
        part(7, ChoirAahs, Role::Pad, 0, 60),
        part(8, TubularBells, Role::Bells, 0, 80),
        part(1, FingerBass, Role::Long, -1, 80),
    };

    Section verse;
    verse.name = "verse";
    verse.chords = kVerseChords;
    verse.melody = kVerseTune;
    verse.groove = Groove::Rock;
    verse.parts = {
        part(0, GrandPiano, Role::Stabs, 0, 80),
        part(1, FingerBass, Role::Bass, 0, 100),
        part(2, OverdriveGuitar, Role::Rock8, -1, 80),
        part(3, AltoSax, Role::Melody, 0, 105),
        part(4, Violin, Role::Counter, 1, 75),
        part(5, Accordion, Role::Offbeat, 0, 70),
        part(6, Vibraphone, Role::Arp, 1, 70),
    };

    // This section serves as the template for the two later choruses, so its chords, tune and
    // groove reach them as well. The glockenspiel doubles the trumpet's tune an octave higher and
    // therefore takes the same Melody role on another channel.
    Section chorus;
    chorus.name = "chorus";
    chorus.chords = kChorusChords;
    chorus.melody = kChorusTune;
    chorus.groove = Groove::Rock;
    chorus.parts = {
        part(0, GrandPiano, Role::Stabs, 0, 85),
        part(1, FingerBass, Role::Bass, 0, 105),
        part(2, OverdriveGuitar, Role::Rock8, -1, 85),
        part(3, Trumpet, Role::Melody, 0, 110),
        part(4, Trombone, Role::Counter, -1, 90),
        part(5, BrassSection, Role::Stabs, 0, 85),
        part(6, Tuba, Role::Walk, -1, 95),
        part(7, FrenchHorn, Role::Counter, 0, 80),
        part(8, Pizzicato, Role::Arp, 0, 75),
        part(10, Glockenspiel, Role::Melody, 1, 70),
    };

    Section island;
    island.name = "island";
    island.chords = {"Am", "G", "F", "G", "Am", "G", "F", "G"};
    island.melody = kIslandTune;
    island.groove = Groove::Latin;
    // The fifteen parts use up every channel but the drum kit's, so a further instrument would
    // have to replace one of these. The patterns are read as sixteen steps to the bar, four to a
    // beat: the taiko's "A.......L...L..." strikes on beats one, three and four.
    island.parts = {
        part(1, FingerBass, Role::Bass, 0, 95),
        part(3, SteelDrums, Role::Melody, 0, 100),
        part(4, PanFlute, Role::Counter, 1, 80),
        part(5, Marimba, Role::Arp, 0, 85),
        part(6, Taiko, Role::Perc, 0, 95, "A.......L...L..."),
        part(7, MelodicTom, Role::Perc, 0, 80, "..........H.L.LL"),
        part(8, SynthDrum, Role::Perc, 0, 75, "....H.......H..H"),
        part(10, Agogo, Role::Perc, 0, 80, "H.L.H..L.H.L..L."),
        part(11, Woodblock, Role::Perc, 0, 80, "..H...H...H.H.H."),
        part(12, Ocarina, Role::Long, 2, 75),
        part(13, Whistle, Role::Calls, 0, 90),
        part(14, BlownBottle, Role::Offbeat, 0, 70),
        part(15, Xylophone, Role::Melody, 1, 70),
        part(0, Shakuhachi, Role::Counter, 0, 80),
        part(2, Shanai, Role::Calls, 0, 85),
    };

    Section verse2;
    verse2.name = "saxes";
    // Chords and tune are the verse's, but the section is built from scratch, so changes to the
    // parts, groove or name of the verse do not carry over.
    verse2.chords = kVerseChords;
    verse2.melody = kVerseTune;
    verse2.groove = Groove::Rock;
    verse2.parts = {
        part(0, GrandPiano, Role::Offbeat, 0, 75),
        part(1, FingerBass, Role::Bass, 0, 100),
        part(2, CleanGuitar, Role::Arp, 0, 80),
        part(3, Harmonica, Role::Melody, 0, 100),
        part(4, SopranoSax, Role::Counter, 1, 80),
        part(5, TenorSax, Role::Counter, 0, 80),
        part(6, BaritoneSax, Role::Walk, 0, 90),
        part(7, AltoSax, Role::Long, 1, 70),
        part(8, Vibraphone, Role::Bells, 0, 65),
        part(10, EnglishHorn, Role::Long, 0, 70),
        part(11, Piccolo, Role::Calls, 1, 80),
    };

    // The copy must come after the chorus is completely filled in. It keeps the chords, tune and
    // groove, while the assignment to parts below replaces the whole list, so none of the first
    // chorus's instruments remain unless they are named again.
    Section chorus2 = chorus;
    chorus2.name = "muted chorus";
    chorus2.parts = {
        part(0, RockOrgan, Role::Pad, 0, 75),
        part(1, FingerBass, Role::Bass, 0, 105),
        part(2, OverdriveGuitar, Role::Rock8, -1, 85),
        part(3, MutedTrumpet, Role::Melody, 0, 105),
        part(4, Trombone, Role::Counter, -1, 85),
        part(5, BrassSection, Role::Offbeat, 0, 80),
        part(6, Tuba, Role::Walk, -1, 90),
        part(7, ChoirAahs, Role::Pad, 0, 70),
        part(8, Celesta, Role::Arp, 1, 70),
        part(10, Bagpipe, Role::Counter, 0, 80),
    };

    Section bridge;
    bridge.name = "bridge";
    // Eight chords for the eight bars of kBridgeTune. As in the island section, the parts below
    // occupy all fifteen melodic channels.
    bridge.chords = {"Dm", "Am", "Bb", "E", "Dm", "Am", "E7", "E"};
    bridge.melody = kBridgeTune;
    bridge.groove = Groove::Soft;
    bridge.parts = {
        part(0, GrandPiano, Role::Arp, 0, 65),
        part(1, Contrabass, Role::Long, -1, 85),
        part(2, Harp, Role::Arp, 1, 75),
        part(3, Recorder, Role::Melody, 0, 95),
        part(4, Violin, Role::Counter, 1, 80),
        part(5, Strings, Role::Pad, 0, 70),
        part(6, Viola, Role::Counter, 0, 70),
        part(7, Cello, Role::Walk, 0, 75),
        part(8, Glockenspiel, Role::Bells, 0, 60),
        part(10, Timpani, Role::Roll, 0, 75),
        part(11, ChoirAahs, Role::Pad, 0, 65),
        part(12, Flute, Role::Counter, 1, 80),
        part(13, Oboe, Role::Long, 0, 75),
        part(14, Clarinet, Role::Arp, 0, 75),
        part(15, Bassoon, Role::Walk, -1, 80),
    };

    // Copied from the first chorus, not from the muted one, though both hold the same chords, tune
    // and groove. Trumpet and soprano saxophone play the tune at the same octave setting, with the
    // xylophone set one octave above.
    Section finale = chorus;
    finale.name = "finale";
    finale.parts = {
        part(0, GrandPiano, Role::Stabs, 0, 90),
        part(1, PickBass, Role::Bass, 0, 110),
        part(2, DistortionGuitar, Role::Rock8, -1, 90),
        part(3, Trumpet, Role::Melody, 0, 112),
        part(4, SopranoSax, Role::Melody, 0, 85),
        part(5, BrassSection, Role::Stabs, 0, 90),
        part(6, Tuba, Role::Walk, -1, 95),
        part(7, FrenchHorn, Role::Counter, 0, 85),
        part(8, ChoirAahs, Role::Pad, 0, 75),
        part(10, TremoloStrings, Role::Pad, 0, 75),
        part(11, Timpani, Role::Roll, 0, 85),
        part(12, TubularBells, Role::Bells, 0, 85),
        part(13, Xylophone, Role::Melody, 1, 75),
        part(14, Accordion, Role::Offbeat, 0, 70),
        part(15, TinkleBell, Role::Calls, 0, 70),
    };

    Section outro;
    outro.name = "outro";
    outro.chords = {"Am", "F", "G", "Am", "Am", "Am"};
    outro.melody = kOutroTune;
    outro.groove = Groove::Outro;
    // With no starting tempo set, the slide begins from the 120 still in force and heads for 84
    // over the section's 24 beats.
    outro.tempoAtEnd = 84;
    outro.parts = {
        part(0, GrandPiano, Role::Arp, 0, 70),
        part(1, FingerBass, Role::Long, 0, 90),
        part(3, Calliope, Role::Melody, 0, 95),
        part(5, Strings, Role::Pad, 0, 75),
        part(8, ChoirAahs, Role::Pad, 0, 70),
        part(11, Timpani, Role::Roll, 0, 80),
        part(12, TubularBells, Role::Bells, 0, 85),
        part(13, AcousticBass, Role::Long, 0, 75),
    };

    // The world strings, the kalimba and the sound effects.
    Section bazaar;
    bazaar.name = "bazaar";
    bazaar.chords = {"Am", "G", "F", "E", "Am", "G", "F", "E"};
    bazaar.melody = kVerseTune;
    bazaar.groove = Groove::Latin;
    // Six instruments on channels 1 and 3 to 7, which leaves exactly nine melodic channels for the
    // nine sound effects appended below. Moving one of these parts to another channel means
    // changing that list too.
    bazaar.parts = {
        part(1, FingerBass, Role::Bass, 0, 95),
        part(3, Sitar, Role::Melody, 0, 100),
        part(4, Banjo, Role::Arp, 0, 85),
        part(5, Shamisen, Role::Counter, 0, 85),
        part(6, Koto, Role::Arp, 1, 80),
        part(7, Kalimba, Role::Offbeat, 1, 80),
    };
    // The list names the channels still free. By position, the reverse cymbal goes to 8, the fret
    // noise to 10 and so on up to the helicopter on 15; the applause and the gunshot take the
    // leftover channels 0 and 2.
    for (const Part& p : effectParts({8, 10, 11, 12, 13, 14, 15, 0, 2})) bazaar.parts.push_back(p);

    // This list sets the playing order, which differs from the order of the code above: the bazaar
    // is built last but plays before the outro. The sections are copied here, so a change to one
    // of the variables after this line would not reach the song.
    song.sections = {intro, verse, chorus, island, verse2, chorus2, bridge, finale, bazaar, outro};
    return song;
}

// A four-bar song in C with the given parts and groove, for a test of one instrument family.
Song familySong(const std::string& fileName, std::vector<Part> parts, Groove groove = Groove::None) {
    Song song;
    song.fileName = fileName;
    // Drops a four-character extension, so "test_piano.mid" becomes "test_piano"; ".kar" works the
    // same way. An extension of another length would leave a wrong title.
    song.title = fileName.substr(0, fileName.size() - 4);
    Section s;
    s.name = "test";
    s.chords = {"C", "Am", "F", "G"};
    // Four bars of four beats to match the four chords, 16 beats or eight seconds at the default
    // tempo of 120. The tune is present in every family song but sounds only where a part has the
    // Melody role.
    s.melody = "E5:q G5:q C6:h  A5:q. G5:e E5:h  F5:q A5:q C6:q A5:q  G5:h. r:q";
    s.groove = groove;
    s.parts = std::move(parts);
    song.sections.push_back(s);
    return song;
}

// Every General MIDI program in turn, one bar each, on the melodic channels in rotation.
Song allPrograms() {
    Song song;
    song.fileName = "all_programs.mid";
    song.title = "every program";
    // The drum kit's channel 9 is left out, so fifteen channels remain for the rotation.
    const int melodic[15] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};
    for (int program = 0; program < 128; ++program) {
        Section s;
        s.name = "program " + std::to_string(program);
        // One chord makes the section one bar long, even though no part here plays chords.
        s.chords = {"C"};
        s.melody = "C5:q E5:q G5:q C6:q";
        // Program 9 lands on channel 10, program 14 on channel 15, and program 15 starts again at
        // channel 0. A channel comes round again after fifteen bars, which leaves the last notes
        // of a program fourteen bars to fade before the next one takes over its channel.
        s.parts = {part(melodic[program % 15], program, Role::Melody, 0, 100)};
        song.sections.push_back(s);
    }
    return song;
}

// The syllables of a line written "Лёг-кий ве-тер": a '-' parts the syllables of a word, and a
// space ends a syllable and stays with it.
std::vector<std::string> syllablesOf(const std::string& line) {
    // Starting with one empty syllable keeps back() valid from the first character on. Working
    // byte by byte is fine for UTF-8, since the bytes of a multi-byte letter are all 0x80 or above
    // and can't be mistaken for '-' or a space.
    std::vector<std::string> syllables{""};
    for (const char c : line) {
        if (c != '-') syllables.back() += c;
        // "ве-тер над" becomes "ве", "тер " and "над". The check for an empty syllable keeps a
        // doubled '-' from producing a blank one.
        if ((c == '-' || c == ' ') && !syllables.back().empty()) syllables.emplace_back();
    }
    // A line ending in '-' or a space has just opened a syllable that got no letters. An empty
    // line ends up with no syllables at all.
    if (syllables.back().empty()) syllables.pop_back();
    return syllables;
}

// UTF-8 text of Latin-1 letters as the Windows-1252 bytes older karaoke files carry.
std::string windows1252(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const uint8_t c = uint8_t(utf8[i]);
        if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            // Joins the low five bits of the lead byte with the low six of the next: é is C3 A9,
            // giving 0xC0 | 0x29 = 0xE9. This fits one byte only up to U+00FF, so the input must
            // keep to Latin-1 letters; a Cyrillic letter would lose its upper bits. The ++i
            // consumes the second byte.
            out += char(((c & 0x1F) << 6) | (uint8_t(utf8[++i]) & 0x3F));
        } else {
            out += char(c);
        }
    }
    return out;
}

// Sung lines, each taking `beatsPerLine` from `firstBeat` on, its syllables spread evenly over
// the line's first three quarters. Lyric events end each line with a carriage return and start a
// page with '\'; karaoke text starts each line with '/' and a page with '\'.
void singLines(Song& song, double firstBeat, double beatsPerLine, uint8_t type, const std::vector<std::string>& lines,
               const std::vector<bool>& newPage) {
    // newPage is indexed by line and needs an entry for each one.
    for (size_t l = 0; l < lines.size(); ++l) {
        const std::vector<std::string> syllables = syllablesOf(lines[l]);
        // The last quarter of each line stays free as a breath. With 8 beats and the eight
        // syllables of "Dé-jà l'é-té brû-le en-cor", the step is 8 * 0.75 / 8 = 0.75, so they
        // start at beats 0, 0.75 and so on to 5.25, and the next line enters at beat 8.
        const double start = firstBeat + beatsPerLine * double(l), step = beatsPerLine * 0.75 / double(syllables.size());
        for (size_t s = 0; s < syllables.size(); ++s) {
            std::string text = syllables[s];
            // The mark belongs to the line's first syllable: karaoke text gets one on every line,
            // a lyric only where a page starts. So the first lyric line, whose newPage is false,
            // begins without a mark.
            if (s == 0 && (newPage[l] || type == 0x01)) text = (newPage[l] ? "\\" : "/") + text;
            if (type == 0x05 && s + 1 == syllables.size()) text += "\r";
            song.words.push_back({start + step * double(s), type, text});
        }
    }
}

// A song with lyric events in UTF-8: Cyrillic words, two pages of two lines.
Song lyricSong() {
    Song song = familySong("test_lyrics.mid", {part(0, GrandPiano, Role::Melody, 0, 100), part(1, Strings, Role::Pad, -1, 70)});
    // Four lines of 8 beats need 32 beats, but a family song lasts 16, so its section is played
    // twice. The second page then starts at beat 16, together with the repeat.
    song.sections.push_back(song.sections[0]);
    // The words go in as UTF-8, without the conversion used for the karaoke song.
    singLines(song, 0, 8, 0x05, {"Лёг-кий ве-тер над ре-кой", "Пес-ня льёт-ся за то-бой",
                                 "Щед-рый ве-чер, яс-ный свет", "Жёл-тый клён да-ёт от-вет"},
              {false, false, true, false});
    return song;
}

// A karaoke file (.kar): its headers and words in text events, in Windows-1252 with accented
// letters, a title of its own.
Song karaokeSong() {
    Song song = familySong("test_karaoke.kar", {part(0, Vibraphone, Role::Melody, 0, 100), part(1, FingerBass, Role::Bass, 0, 90)});
    song.sections.push_back(song.sections[0]);
    // These entries share beat 0 with the first sung syllable, so they are added before singLines
    // to stand ahead of it in the list. In karaoke files a leading '@' marks information about the
    // song rather than words to sing.
    for (const char* header : {"@KMIDI KARAOKE FILE", "@V0100", "@TÉté à Zürich", "@Tkorvane-compose", "@LFRA"})
        song.words.push_back({0, 0x01, windows1252(header)});
    // Each line is converted before it is split, which leaves '-' and the spaces as they were, so
    // the syllables divide at the same places.
    singLines(song, 0, 8, 0x01, {windows1252("Dé-jà l'é-té brû-le en-cor"), windows1252("Où la ri-viè-re chan-te ça"),
                                 windows1252("Grü-ße aus Köln, se-ñor"), windows1252("Ça, c'est la fê-te, voi-là")},
              {false, false, true, false});
    return song;
}

}  // namespace

std::vector<Song> allSongs() {
    // The order here is the order in which main lists and writes the songs. Each file name becomes
    // a path in one output folder, so a new song needs a name not yet used.
    std::vector<Song> songs{rocky()};
    songs.push_back(familySong("test_piano.mid", {part(0, GrandPiano, Role::Melody, 0, 100), part(1, GrandPiano, Role::Arp, -1, 80)}));
    // With no parts, the drum groove is all there is to hear. The chords are still there and set
    // the length of four bars.
    songs.push_back(familySong("test_drums.mid", {}, Groove::Rock));
    songs.push_back(familySong("test_hand_percussion.mid", {}, Groove::Latin));
    songs.push_back(familySong("test_guitar_bass.mid", {part(0, SteelGuitar, Role::Arp, 0, 90), part(1, FingerBass, Role::Bass, 0, 100)}));
    songs.push_back(familySong("test_bowed_strings.mid", {
        part(0, Violin, Role::Melody, 0, 95), part(1, Viola, Role::Counter, 0, 80),
        part(2, Cello, Role::Walk, 0, 85), part(3, Contrabass, Role::Long, -1, 85),
        part(4, AcousticBass, Role::Walk, 0, 80)}));
    songs.push_back(familySong("test_harp.mid", {part(0, Harp, Role::Arp, 0, 90), part(1, Harp, Role::Melody, 0, 90)}));
    songs.push_back(familySong("test_ensemble_choir.mid", {
        part(0, Strings, Role::Pad, 0, 80), part(1, Pizzicato, Role::Arp, 0, 85), part(2, ChoirAahs, Role::Melody, -1, 80)}));
    songs.push_back(familySong("test_accordion.mid", {part(0, Accordion, Role::Melody, -1, 95), part(1, Accordion, Role::Offbeat, 0, 80)}));
    songs.push_back(familySong("test_mallets.mid", {
        part(0, Xylophone, Role::Melody, 0, 95), part(1, Glockenspiel, Role::Arp, 1, 80),
        part(2, Vibraphone, Role::Pad, 0, 75), part(3, Marimba, Role::Walk, 1, 85)}));
    songs.push_back(familySong("test_bells_music_box.mid", {
        part(0, TubularBells, Role::Bells, 0, 90), part(1, MusicBox, Role::Melody, 0, 90), part(2, Celesta, Role::Arp, 0, 80)}));
    songs.push_back(familySong("test_world_drums.mid", {
        part(0, Timpani, Role::Roll, 0, 90), part(1, Taiko, Role::Perc, 0, 95, "A.......L...L..."),
        part(2, MelodicTom, Role::Perc, 0, 85, "..H...L...H.L.LL"), part(3, SynthDrum, Role::Perc, 0, 85, "....H.......H..H"),
        part(4, SteelDrums, Role::Melody, 0, 95), part(5, Agogo, Role::Perc, 0, 85, "H.L.H..L.H.L..L."),
        part(6, Woodblock, Role::Perc, 0, 85, "..H...H...H.H.H.")}));
    songs.push_back(familySong("test_brass.mid", {
        part(0, Trumpet, Role::Melody, 0, 100), part(1, MutedTrumpet, Role::Counter, 1, 85),
        part(2, Trombone, Role::Counter, -1, 90), part(3, Tuba, Role::Walk, -1, 95),
        part(4, FrenchHorn, Role::Long, 1, 85), part(5, BrassSection, Role::Stabs, 0, 85)}));
    songs.push_back(familySong("test_saxes.mid", {
        part(0, SopranoSax, Role::Melody, -1, 95), part(1, AltoSax, Role::Counter, 0, 85),
        part(2, TenorSax, Role::Counter, 1, 85), part(3, BaritoneSax, Role::Walk, 0, 90)}));
    songs.push_back(familySong("test_world_strings.mid", {
        part(0, Sitar, Role::Melody, 0, 100), part(1, Banjo, Role::Arp, 0, 85), part(2, Shamisen, Role::Counter, 0, 90)}));
    songs.push_back(familySong("test_koto_kalimba.mid", {part(0, Koto, Role::Arp, 0, 85), part(1, Kalimba, Role::Melody, 0, 95)}));
    // No other part competes for channels here, so the effects simply take the first nine, which
    // end just below the drum kit's channel.
    songs.push_back(familySong("test_sound_effects.mid", effectParts({0, 1, 2, 3, 4, 5, 6, 7, 8})));
    songs.push_back(allPrograms());
    songs.push_back(familySong("test_small_winds.mid", {
        part(0, Recorder, Role::Melody, 0, 95), part(1, PanFlute, Role::Counter, 1, 85),
        part(2, Calliope, Role::Long, 2, 80), part(3, BlownBottle, Role::Offbeat, 0, 80),
        part(4, Whistle, Role::Calls, 0, 90), part(5, Harmonica, Role::Counter, 0, 85),
        part(6, Ocarina, Role::Melody, 0, 85)}));
    songs.push_back(familySong("test_flutes.mid", {
        part(0, Flute, Role::Melody, 0, 95), part(1, Flute, Role::Counter, 0, 80), part(2, Piccolo, Role::Calls, 1, 90)}));
    songs.push_back(familySong("test_reeds.mid", {
        part(0, Oboe, Role::Melody, 0, 95), part(1, Clarinet, Role::Counter, 0, 85),
        part(2, EnglishHorn, Role::Pad, 0, 75), part(3, Bassoon, Role::Walk, -1, 90)}));
    songs.push_back(familySong("test_shakuhachi_shanai.mid", {
        part(0, Shakuhachi, Role::Melody, 0, 90), part(1, Shanai, Role::Counter, 0, 90)}));
    songs.push_back(familySong("test_bagpipe.mid", {part(0, Bagpipe, Role::Melody, 0, 100)}));

    // Tempo changes at bar starts and a gradual slow-down, on a plain piano line.
    Song tempo = familySong("test_tempo_change.mid", {part(0, GrandPiano, Role::Arp, 0, 90)}, Groove::Rock);
    // Both copies are taken from the first section, so the third does not inherit the 60 set on
    // the second. The result is four bars at 120, four at 60 from beat 16, and four that jump to
    // 180 at beat 32 and slow towards 90.
    Section second = tempo.sections[0];
    second.tempo = 60;
    Section third = tempo.sections[0];
    third.tempo = 180;
    third.tempoAtEnd = 90;
    tempo.sections.push_back(second);
    tempo.sections.push_back(third);
    // The song is copied into the list, so the extra sections have to be in place before this
    // line.
    songs.push_back(tempo);
    songs.push_back(lyricSong());
    songs.push_back(karaokeSong());
    return songs;
}
