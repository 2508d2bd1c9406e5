// The Standard MIDI File loader.
#include "player/music/midi_file.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/midi_header.h"
#include "platform/tempo_map.h"

namespace {

constexpr int64_t kMaxMusicTime = INT32_MAX / 2;   // longest song we take (about 11 days at 120 bpm)

// Reads a variable-length quantity of at most 4 bytes.
bool readVarLen(ByteReader& r, uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
        if (!r.has(1)) return false;
        uint8_t b = r.u8();
        out = (out << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

// Channel messages' data byte count by status high nibble (0x80..0xE0).
int dataBytes(uint8_t status) {
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0: return 1;
    default: return 2;
    }
}

// How a track's reading ended.
enum class TrackEnd { EndOfTrack, OutOfData, Cut, Damaged };

struct TrackResult {
    std::vector<SegmentEvent> events;
    std::vector<TempoPoint> tempos;
    std::vector<SongText> texts;      // text and lyric events
    int64_t end = 0;                  // music time of the track's end
    TrackEnd how = TrackEnd::OutOfData;
    std::string problem;              // Cut and Damaged: what stopped the reading, and where
    size_t stop = 0;                  // where the reading stopped in the track's data
};

// Parses one track's events. offset is added to every time (format 2 plays tracks in turn);
// fileOffset is where the track's data starts in the file, for the byte numbers of the notes.
// A track cut short ends where its bytes end; a damaged event ends it at the last good event,
// or is skipped (with a note) when its length is known. Open notes end with the track.
void parseTrack(const uint8_t* data, size_t size, const MidiTimeBase& base, int64_t offset, int trackNumber,
                size_t fileOffset, TrackResult& out, RecoveryNotes& skipped) {
    ByteReader r(data, size);
    int64_t tick = 0;
    uint8_t running = 0;
    // Open notes per channel and key, first in first out: head/tail index into the events list,
    // chained through nextOpen.
    std::vector<int32_t> head(16 * 128, -1), tail(16 * 128, -1), nextOpen;
    const std::string name = "track " + std::to_string(trackNumber);
    auto at = [&](size_t pos) { return " at byte " + std::to_string(fileOffset + pos); };
    auto cut = [&](size_t pos) {
        out.how = TrackEnd::Cut;
        out.problem = name + " cut short" + at(pos);
    };
    auto damaged = [&](size_t pos, const std::string& what) {
        out.how = TrackEnd::Damaged;
        out.problem = name + " ends at " + what + at(pos);
    };
    auto skip = [&](size_t pos, const std::string& what) { skipped.push_back(name + ": skipped " + what + at(pos)); };
    auto musicTime = [&](int64_t t) { return base.toMusic(t) + offset; };
    auto closeNote = [&](int slot, int64_t endTime) {
        int32_t e = head[slot];
        head[slot] = nextOpen[size_t(e)];
        if (head[slot] < 0) tail[slot] = -1;
        SegmentEvent& note = out.events[size_t(e)];
        note.duration = MUSIC_TIME(endTime - note.time);
    };
    // A length field: false, with the track ended, when it is cut or over-long.
    auto readLength = [&](size_t statusPos, int64_t before, const char* what, uint32_t& length) {
        if (readVarLen(r, length)) return true;
        if (r.remaining() == 0) {
            cut(statusPos);
        } else {
            tick = before;
            damaged(statusPos, what);
        }
        return false;
    };
    bool ended = false;
    while (!ended && r.remaining() > 0) {
        const size_t eventPos = r.position();
        const int64_t before = tick;   // a damaged event's delta is not trusted
        uint32_t delta;
        if (!readVarLen(r, delta)) {
            if (r.remaining() == 0) cut(eventPos); else damaged(eventPos, "a bad delta time");
            break;
        }
        tick += delta;
        int64_t now = musicTime(tick);
        if (now > kMaxMusicTime) {
            tick = before;
            damaged(eventPos, "a time beyond the longest song");
            break;
        }
        const size_t statusPos = r.position();
        if (!r.has(1)) {
            cut(statusPos);
            break;
        }
        uint8_t status = r.u8();
        if (status < 0x80) {
            if (!running) {
                tick = before;
                damaged(statusPos, "a data byte without a status");
                break;
            }
            status = running;
            r.seek(statusPos);
        }
        if (status < 0xF0) {
            running = status;
            int n = dataBytes(status);
            if (!r.has(size_t(n))) {
                cut(statusPos);
                break;
            }
            uint8_t d1 = r.u8();
            uint8_t d2 = n == 2 ? r.u8() : 0;
            if ((d1 | d2) & 0x80) {
                skip(statusPos, "a channel message with a bad data byte");
                continue;
            }
            uint8_t channel = status & 0x0F;
            SegmentEvent e;
            e.time = MUSIC_TIME(now);
            e.channel = channel;
            switch (status & 0xF0) {
            case 0x90:
                if (d2 > 0) {
                    e.type = SegmentEvent::Note;
                    e.key = d1;
                    e.velocity = d2;
                    int slot = channel * 128 + d1;
                    int32_t index = int32_t(out.events.size());
                    out.events.push_back(e);
                    nextOpen.push_back(-1);
                    if (tail[slot] >= 0) nextOpen[size_t(tail[slot])] = index; else head[slot] = index;
                    tail[slot] = index;
                    break;
                }
                [[fallthrough]];
            case 0x80: {
                int slot = channel * 128 + d1;
                if (head[slot] >= 0) closeNote(slot, now);   // a note-off with no note-on is ignored
                break;
            }
            case 0xC0:
                e.type = SegmentEvent::Patch;
                e.key = d1;
                out.events.push_back(e);
                nextOpen.push_back(-1);
                break;
            default:   // key pressure, controllers, channel pressure, pitch bend
                e.type = SegmentEvent::Midi;
                e.status = status;
                e.key = d1;
                e.velocity = d2;
                out.events.push_back(e);
                nextOpen.push_back(-1);
                break;
            }
            continue;
        }
        // System-exclusive and meta events leave running status as it was: a valid file never
        // relies on either reading, and many files carry a channel's running status across them.
        if (status == 0xF0 || status == 0xF7) {
            uint32_t length;
            if (!readLength(statusPos, before, "a bad system-exclusive length", length)) break;
            if (!r.skip(length)) {
                cut(statusPos);
                break;
            }
        } else if (status == 0xFF) {
            if (!r.has(1)) {
                cut(statusPos);
                break;
            }
            uint8_t type = r.u8();
            uint32_t length;
            if (!readLength(statusPos, before, "a bad meta event length", length)) break;
            if (!r.has(length)) {
                cut(statusPos);
                break;
            }
            const uint8_t* body = r.here();
            r.skip(length);
            if (type == 0x2F) {
                ended = true;
            } else if (type == SongText::Text || type == SongText::Lyric) {
                SongText text;
                text.time = MUSIC_TIME(now);
                text.kind = SongText::Kind(type);
                text.bytes.assign(reinterpret_cast<const char*>(body), length);
                out.texts.push_back(std::move(text));
            } else if (type == 0x51) {
                if (length < 3) {
                    skip(statusPos, "a short tempo event");
                    continue;
                }
                uint32_t micros = (uint32_t(body[0]) << 16) | (uint32_t(body[1]) << 8) | body[2];
                if (micros > 0 && !base.smpte()) {   // SMPTE time does not follow tempo
                    double bpm = bpmFromMicroseconds(micros);
                    out.tempos.push_back({MUSIC_TIME(now), bpm});
                    SegmentEvent e;
                    e.type = SegmentEvent::Tempo;
                    e.time = MUSIC_TIME(now);
                    e.bpm = bpm;
                    out.events.push_back(e);
                    nextOpen.push_back(-1);
                }
            }
        } else {
            char what[40];
            std::snprintf(what, sizeof what, "an unknown status byte 0x%02X", status);
            tick = before;
            damaged(statusPos, what);
            break;
        }
    }
    if (ended) out.how = TrackEnd::EndOfTrack;
    out.stop = r.position();
    int64_t end = musicTime(tick);
    // Notes left open end with their track.
    for (int slot = 0; slot < 16 * 128; ++slot)
        while (head[slot] >= 0) closeNote(slot, end);
    out.end = end;
}

// True when the 4 bytes at p can be a chunk tag: printable ASCII.
bool plausibleTag(const uint8_t* p) {
    for (int i = 0; i < 4; ++i)
        if (p[i] < 0x20 || p[i] > 0x7E) return false;
    return true;
}

// The notes joined by "; ", the first few of them and then how many more there are.
std::string joinNotes(const RecoveryNotes& notes) {
    constexpr size_t kShown = 4;
    std::string text;
    for (size_t i = 0; i < notes.size() && i < kShown; ++i) text += (i ? "; " : "") + notes[i];
    if (notes.size() > kShown) text += "; and " + std::to_string(notes.size() - kShown) + " more";
    return text;
}

// Finds the Standard MIDI File inside a RIFF RMID wrapper.
bool unwrapRiff(const uint8_t*& data, size_t& size, std::string& error) {
    ByteReader r(data, size);
    r.skip(4);
    uint32_t riffSize = r.u32le();
    if (r.failed() || riffSize > size - 8) {
        error = "RIFF wrapper size runs past the end of the file";
        return false;
    }
    char form[4];
    if (!r.bytes(form, 4) || std::memcmp(form, "RMID", 4) != 0) {
        error = "RIFF file is not an RMID MIDI file";
        return false;
    }
    size_t end = 8 + size_t(riffSize);
    while (r.position() + 8 <= end) {
        char id[4];
        r.bytes(id, 4);
        uint32_t chunkSize = r.u32le();
        if (chunkSize > end - r.position()) {
            error = "RIFF chunk size runs past the end of the file";
            return false;
        }
        if (std::memcmp(id, "data", 4) == 0) {
            data = r.here();
            size = chunkSize;
            return true;
        }
        r.skip(chunkSize + (chunkSize & 1 && r.remaining() > chunkSize ? 1 : 0));
    }
    error = "RIFF RMID file has no data chunk";
    return false;
}

}  // namespace

bool parseMidiFile(const uint8_t* data, size_t size, Segment& out, std::string& error, RecoveryNotes* recovered) {
    out = Segment();
    RecoveryNotes notes;
    const uint8_t* const fileStart = data;
    const size_t fileSize = size;
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0) {
        std::string riffError;
        if (!unwrapRiff(data, size, riffError)) {
            // The finder takes the header at byte 20 of any RIFF file; so does the player.
            if (!midiTagAt(fileStart, fileSize, 20, "MThd")) {
                error = riffError;
                return false;
            }
            notes.push_back("damaged RIFF wrapper: " + riffError);
            data = fileStart + 20;
            size = fileSize - 20;
        }
    } else {
        size_t header = findMidiHeader(data, size);
        if (header == kNoMidiHeader) {
            error = "not a MIDI file (no MThd header)";
            return false;
        }
        if (header > 0) notes.push_back("skipped " + std::to_string(header) + " bytes before the MIDI header");
        data += header;
        size -= header;
    }
    ByteReader r(data, size);
    char id[4];
    if (!r.bytes(id, 4) || std::memcmp(id, "MThd", 4) != 0) {
        error = "not a MIDI file (no MThd header)";
        return false;
    }
    uint32_t headerSize = r.u32be();
    if (r.failed() || r.remaining() < 6) {
        error = "MIDI header is truncated or has a bad length";
        return false;
    }
    const size_t fields = r.position();
    if (headerSize < 6 || headerSize > r.remaining() ||
        (headerSize > 6 && !midiTagAt(data, size, fields + headerSize, "MTrk") &&
         midiTagAt(data, size, fields + 6, "MTrk"))) {
        // The three fields follow the length whatever it says; the tracks follow them.
        notes.push_back("MIDI header length " + std::to_string(headerSize) + " is damaged; read as 6");
        headerSize = 6;
    }
    size_t afterHeader = fields + headerSize;
    uint16_t format = r.u16be();
    uint16_t trackCount = r.u16be();
    uint16_t division = r.u16be();
    r.seek(afterHeader);
    if (format > 2) {
        error = "unknown MIDI file format " + std::to_string(format);
        return false;
    }
    MidiTimeBase base;
    if (!base.setDivision(division, error)) return false;
    if (trackCount == 0) {
        error = "MIDI file has no tracks";
        return false;
    }

    std::vector<TrackResult> tracks;
    int64_t offset = 0;
    while (int(tracks.size()) < trackCount) {
        if (r.remaining() < 8) {
            notes.push_back("only " + std::to_string(tracks.size()) + " of " + std::to_string(trackCount) +
                            " tracks present");
            break;
        }
        const size_t chunkPos = r.position();
        if (!plausibleTag(r.here())) {
            // Not a chunk header: a track before was shorter than its data. Go on at the next track.
            size_t found = chunkPos + 1;
            while (found < size && !midiTagAt(data, size, found, "MTrk")) ++found;
            notes.push_back("skipped " + std::to_string(found - chunkPos) + " damaged bytes at byte " +
                            std::to_string(size_t(data - fileStart) + chunkPos));
            r.seek(std::min(found, size));
            continue;
        }
        r.bytes(id, 4);
        uint32_t chunkSize = r.u32be();
        const bool clipped = chunkSize > r.remaining();   // a chunk running past the end: what is there
        const size_t present = clipped ? r.remaining() : size_t(chunkSize);
        const uint8_t* chunk = r.here();
        r.skip(present);
        if (std::memcmp(id, "MTrk", 4) != 0) continue;   // unknown chunks are skipped
        const int number = int(tracks.size()) + 1;
        TrackResult track;
        parseTrack(chunk, present, base, offset, number, size_t(chunk - fileStart), track, notes);
        const bool nextTrackFollows = track.how == TrackEnd::EndOfTrack && track.stop < present &&
                                      midiTagAt(chunk, present, track.stop, "MTrk");
        if (nextTrackFollows) {
            // The length runs past the end-of-track event, over the next track: read that one too.
            r.seek(size_t(chunk - data) + track.stop);
            notes.push_back("track " + std::to_string(number) + " length runs past its end-of-track event");
        } else if (!track.problem.empty())
            notes.push_back(track.problem);
        else if (clipped && track.how == TrackEnd::EndOfTrack)
            notes.push_back("track " + std::to_string(number) + " length runs past the end of the file");
        else if (clipped)
            notes.push_back("track " + std::to_string(number) + " cut short at byte " + std::to_string(fileSize));
        else if (track.how == TrackEnd::OutOfData)
            notes.push_back("track " + std::to_string(number) + " has no end-of-track event");
        if (format == 2) offset = track.end;
        tracks.push_back(std::move(track));
    }
    if (!notes.empty()) {
        bool anyNote = false;
        for (const TrackResult& t : tracks)
            for (const SegmentEvent& e : t.events) anyNote = anyNote || e.type == SegmentEvent::Note;
        if (!anyNote) {
            error = joinNotes(notes) + "; no note could be read";
            return false;
        }
    }

    size_t total = 0;
    for (const TrackResult& t : tracks) total += t.events.size();
    out.events.reserve(total);
    int64_t length = 0;
    for (TrackResult& t : tracks) {
        out.events.insert(out.events.end(), t.events.begin(), t.events.end());
        out.tempoMap.insert(out.tempoMap.end(), t.tempos.begin(), t.tempos.end());
        for (SongText& text : t.texts) out.texts.push_back(std::move(text));
        length = std::max(length, t.end);
    }
    for (const SegmentEvent& e : out.events)
        if (e.type == SegmentEvent::Note) length = std::max<int64_t>(length, int64_t(e.time) + e.duration);
    if (base.smpte()) {
        SegmentEvent tempo;
        tempo.type = SegmentEvent::Tempo;
        tempo.bpm = 120.0;
        out.events.insert(out.events.begin(), tempo);
        out.tempoMap.push_back({0, 120.0});
    }
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const SegmentEvent& a, const SegmentEvent& b) { return a.time < b.time; });
    std::stable_sort(out.texts.begin(), out.texts.end(),
                     [](const SongText& a, const SongText& b) { return a.time < b.time; });
    std::stable_sort(out.tempoMap.begin(), out.tempoMap.end(),
                     [](const TempoPoint& a, const TempoPoint& b) { return a.time < b.time; });
    out.length = MUSIC_TIME(length);
    out.division = division;
    if (recovered) *recovered = std::move(notes);
    return true;
}

bool loadMidiFile(const std::string& path, Segment& out, std::string& error, RecoveryNotes* recovered) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes, error)) return false;
    if (!parseMidiFile(bytes.data(), bytes.size(), out, error, recovered)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

std::string recoveryLine(const std::string& path, const RecoveryNotes& recovered) {
    if (recovered.empty()) return {};
    return path + ": " + joinNotes(recovered) + "; played what was read";
}
