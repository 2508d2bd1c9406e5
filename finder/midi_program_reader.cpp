#include "finder/midi_program_reader.h"

#include "platform/byte_reader.h"
#include "platform/tempo_map.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <queue>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t kDrumChannel = 9;

// A variable-length quantity, saturated at 2^32 - 1 so that a run of continuation bytes can
// neither overflow nor wrap round to a small length. False when the track ends inside it.
bool readVarLength(ByteReader& r, uint64_t& value) {
    constexpr uint64_t kCap = 0xFFFFFFFFu;
    value = 0;
    for (;;) {
        if (!r.has(1)) return false;
        uint8_t b = r.u8();
        value = std::min<uint64_t>((value << 7) | (b & 0x7F), kCap);
        if (!(b & 0x80)) return true;
    }
}

struct Track {
    ByteReader reader;
    uint8_t runningStatus = 0;
    uint64_t time = 0;       // absolute time of the next event, in ticks
    uint64_t end = 0;        // time of the last event visited, in ticks
};

// A tempo change as read: its track, its tick and its microseconds per quarter note.
struct TempoEvent {
    size_t track;
    uint64_t tick;
    uint32_t micros;
};

// What the scan gathers besides the program flags.
struct ScanFacts {
    SongFacts facts;
    std::array<uint8_t, 16> program{};   // each channel's current program
    std::vector<TempoEvent> tempos;      // in the order visited
    bool lyric = false;                  // a lyric event with text
    bool karaokeHeader = false;          // a text event beginning with '@'
    bool wordsText = false;              // a text event with text not beginning with '@'
};

enum class EventResult { Next, TrackEnded, ScanStopped };

// Bytes a meta event of this type consumes after its length (the length itself for texts and
// unknown types).
uint64_t metaBytes(uint8_t type, uint64_t length) {
    switch (type) {
    case 0x00: return 2;
    case 0x20: case 0x21: return 1;
    case 0x51: return 3;
    case 0x54: return 5;
    case 0x58: return 4;
    case 0x59: return 2;
    default: return length;
    }
}

EventResult skipOrEnd(ByteReader& r, uint64_t n) {
    return n <= r.remaining() && r.skip(static_cast<size_t>(n)) ? EventResult::Next
                                                               : EventResult::TrackEnded;
}

// Decodes the event at the track's read position (track number index), flagging program changes
// and noting the channels' first notes and the tempo changes.
EventResult decodeEvent(Track& t, size_t index, ProgramFlags& flags, ScanFacts& found) {
    ByteReader& r = t.reader;
    if (!r.has(1)) return EventResult::TrackEnded;
    uint8_t status = r.u8();
    if (status < 0x80) {
        r.seek(r.position() - 1);          // a data byte: reuse the running status
        status = t.runningStatus;
    } else {
        t.runningStatus = status;
    }

    if (status == 0xFF) {
        if (!r.has(1)) return EventResult::TrackEnded;
        uint8_t type = r.u8();
        uint64_t length = 0;
        if (!readVarLength(r, length)) return EventResult::TrackEnded;
        if (length > r.remaining()) return EventResult::ScanStopped;
        if (type == 0x2F) return EventResult::TrackEnded;
        if ((type == 0x01 || type == 0x05) && length > 0) {
            const bool header = r.here()[0] == '@';
            if (type == 0x05) found.lyric = true;
            else if (header) found.karaokeHeader = true;
            else found.wordsText = true;
        }
        if (type == 0x51 && length >= 3 && r.has(3)) {
            const uint8_t* m = r.here();
            uint32_t micros = (uint32_t(m[0]) << 16) | (uint32_t(m[1]) << 8) | m[2];
            if (micros > 0) found.tempos.push_back({index, t.time, micros});
        }
        return skipOrEnd(r, metaBytes(type, length));
    }
    if (status >= 0x80 && status <= 0xEF) {
        uint8_t channel = status & 0x0F;
        switch (status & 0xF0) {
        case 0xC0: {
            if (!r.has(1)) return EventResult::TrackEnded;
            uint8_t program = r.u8();
            if (channel != kDrumChannel && program < 128) flags[program] = 1;
            if (program < 128) found.program[channel] = program;
            return EventResult::Next;
        }
        case 0x90: {
            if (!r.has(2)) return EventResult::TrackEnded;
            uint8_t key = r.u8(), velocity = r.u8();
            const uint16_t bit = uint16_t(1u << channel);
            // A note as the player takes it: a note-on with velocity, both data bytes valid.
            if (velocity > 0 && ((key | velocity) & 0x80) == 0 && !(found.facts.noteChannels & bit)) {
                found.facts.noteChannels |= bit;
                found.facts.firstProgram[channel] = found.program[channel];
            }
            return EventResult::Next;
        }
        case 0xD0: return skipOrEnd(r, 1);
        default: return skipOrEnd(r, 2);   // note off, key pressure, control change, pitch bend
        }
    }
    if (status == 0xF0 || status == 0xF7) {
        uint64_t length = 0;
        if (!readVarLength(r, length)) return EventResult::TrackEnded;
        if (length > r.remaining()) return EventResult::ScanStopped;
        return skipOrEnd(r, length);
    }
    if (status == 0xF2) return skipOrEnd(r, 2);
    if (status == 0xF3) return skipOrEnd(r, 1);
    return EventResult::Next;              // 0xF1..0xFE otherwise carry no data (also status 0)
}

// Reads the track's next delta time and adds it to its clock; false when the track ends.
bool advance(Track& t) {
    uint64_t delta = 0;
    if (t.reader.remaining() == 0 || !readVarLength(t.reader, delta)) return false;
    t.time = delta > std::numeric_limits<uint64_t>::max() - t.time
                 ? std::numeric_limits<uint64_t>::max() : t.time + delta;
    return true;
}

// Visits the events of all tracks in time order (lower track first at equal times).
void scanTracks(std::vector<Track>& tracks, ProgramFlags& flags, ScanFacts& found) {
    using Entry = std::pair<uint64_t, size_t>;   // (time, track number)
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> due;
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].reader.size() > 0 && advance(tracks[i])) due.push({tracks[i].time, i});
    while (!due.empty()) {
        size_t i = due.top().second;
        due.pop();
        Track& t = tracks[i];
        t.end = t.time;
        EventResult result = decodeEvent(t, i, flags, found);
        if (result == EventResult::ScanStopped) return;
        if (result == EventResult::TrackEnded) continue;
        if (advance(t)) due.push({t.time, i});
    }
}

// The song's playing time as the player's loader lays it out: every track's ticks in music time
// (format 2: each track after the one before), its length the latest track end, its seconds by
// the tempo map of every track's tempo changes (none in SMPTE time, which is laid out at 120 bpm).
double songSeconds(const std::vector<Track>& tracks, uint16_t format, const MidiTimeBase& base,
                   std::vector<TempoEvent>& tempos) {
    constexpr int64_t kLongest = INT32_MAX / 2;    // the player's longest song
    auto music = [&](uint64_t tick, int64_t offset) {
        return std::min(base.toMusic(int64_t(std::min<uint64_t>(tick, uint64_t(1) << 40))) + offset, kLongest);
    };
    std::vector<int64_t> offsets(tracks.size(), 0);
    int64_t length = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (format == 2) offsets[i] = length;
        length = std::max(length, music(tracks[i].end, offsets[i]));
    }
    TempoMap map;
    if (!base.smpte()) {
        std::stable_sort(tempos.begin(), tempos.end(),
                         [](const TempoEvent& a, const TempoEvent& b) { return a.track < b.track; });
        for (const TempoEvent& e : tempos)
            map.push_back({int32_t(music(e.tick, offsets[e.track])), bpmFromMicroseconds(e.micros)});
        std::stable_sort(map.begin(), map.end(),
                         [](const TempoPoint& a, const TempoPoint& b) { return a.time < b.time; });
    }
    return secondsAt(map, int32_t(length));
}

// Reads the header at headerPos and up to kMaxTrackChunks track chunks, then scans them.
bool parseSong(const uint8_t* data, size_t size, size_t headerPos, ProgramFlags& flags, SongFacts* facts) {
    ByteReader r(data, size);
    r.seek(headerPos + 4);
    r.u32be();                             // header length: the fields follow directly
    uint16_t format = r.u16be();
    r.u16be();                             // track count: chunks are read until the first non-track
    uint16_t division = r.u16be();         // not needed for programs; a bad one leaves no time
    if (r.failed() || format > 2) return false;

    std::vector<Track> tracks;
    while (tracks.size() < kMaxTrackChunks && r.has(8)) {
        char tag[4];
        r.bytes(tag, 4);
        if (std::memcmp(tag, "MTrk", 4) != 0) break;
        uint32_t declared = r.u32be();
        size_t present = std::min<size_t>(declared, r.remaining());   // a cut chunk: what is there
        tracks.push_back(Track{ByteReader(r.here(), present)});
        r.skip(present);
    }
    ScanFacts found;
    scanTracks(tracks, flags, found);
    if (facts) {
        *facts = found.facts;
        facts->words = found.lyric || (found.karaokeHeader && found.wordsText);
        MidiTimeBase base;
        std::string unused;
        if (base.setDivision(division, unused)) facts->seconds = songSeconds(tracks, format, base, found.tempos);
    }
    return true;
}

struct FileDescriptor {
    int fd;
    explicit FileDescriptor(int f) : fd(f) {}
    ~FileDescriptor() { if (fd >= 0) close(fd); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
};

// Appends up to want bytes from fd to out; stops at the end of the file or on an error.
void readInto(int fd, std::vector<uint8_t>& out, size_t want) {
    size_t start = out.size();
    out.resize(start + want);
    size_t got = 0;
    while (got < want) {
        ssize_t n = read(fd, out.data() + start + got, want - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(start + got);
}

}  // namespace

int SongFacts::partCount() const {
    int count = 0;
    for (int c = 0; c < 16; ++c) count += plays(c);
    return count;
}

bool readSongProgramsFromBytes(const uint8_t* data, size_t size, ProgramFlags& flags, SongFacts* facts) {
    size_t header = findMidiHeader(data, size);
    if (header == kNoMidiHeader) return false;
    return parseSong(data, size, header, flags, facts);
}

bool readSongPrograms(const std::string& path, ProgramFlags& flags) { return readSong(path, flags, nullptr); }

bool readSong(const std::string& path, ProgramFlags& flags, SongFacts* facts) {
    // Non-blocking open so that a FIFO with a song's name cannot stall the search; only regular
    // files are read.
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) return false;
    struct stat st;
    if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;

    // The header is looked for in the first bytes; the rest is read only for a MIDI file.
    std::vector<uint8_t> bytes;
    readInto(file.fd, bytes, kHeaderSearchBytes);
    size_t header = findMidiHeader(bytes.data(), bytes.size());
    if (header == kNoMidiHeader) return false;
    if (bytes.size() == kHeaderSearchBytes) {
        size_t expected = st.st_size > static_cast<off_t>(bytes.size())
                              ? static_cast<size_t>(st.st_size) - bytes.size() : 0;
        bytes.reserve(bytes.size() + expected);
        readInto(file.fd, bytes, expected);
        // Whatever the file gained since fstat is read too, so the scan sees every byte there.
        uint8_t more[4096];
        for (ssize_t n; (n = read(file.fd, more, sizeof more)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            bytes.insert(bytes.end(), more, more + n);
        }
    }
    return parseSong(bytes.data(), bytes.size(), header, flags, facts);
}
