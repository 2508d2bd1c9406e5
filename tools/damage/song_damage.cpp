// Damaged copies of a Standard MIDI File.
#include "tools/damage/song_damage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/byte_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One event of a track: where it starts (its delta time), where its status byte is or would be,
// where it ends, and its status (the running one when the byte is left out).
struct EventSpan {
    size_t start = 0, statusPos = 0, end = 0;
    uint8_t status = 0;
    bool runningStatus = false;
};

// One chunk: where its header starts, where its data starts, its length, and for a track chunk
// its events.
struct ChunkSpan {
    size_t start = 0, data = 0, length = 0;
    bool track = false;
    std::vector<EventSpan> events;
};

bool readVarLen(ByteReader& r, uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4 && r.has(1); ++i) {
        uint8_t b = r.u8();
        out = (out << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

// Walks the events of a whole track chunk; false at anything a whole file does not hold.
bool walkTrack(const Bytes& song, ChunkSpan& chunk) {
    ByteReader r(song.data(), chunk.data + chunk.length);
    r.seek(chunk.data);
    uint8_t running = 0;
    while (r.remaining() > 0) {
        EventSpan e;
        e.start = r.position();
        uint32_t delta, length;
        if (!readVarLen(r, delta) || !r.has(1)) return false;
        e.statusPos = r.position();
        uint8_t status = r.u8();
        if (status < 0x80) {
            if (!running) return false;
            e.runningStatus = true;
            status = running;
            r.seek(e.statusPos);
        }
        e.status = status;
        if (status < 0xF0) {
            running = status;
            if (!r.skip((status & 0xE0) == 0xC0 ? 1 : 2)) return false;
        } else if (status == 0xF0 || status == 0xF7) {
            if (!readVarLen(r, length) || !r.skip(length)) return false;
        } else if (status == 0xFF) {
            if (!r.has(1)) return false;
            r.u8();
            if (!readVarLen(r, length) || !r.skip(length)) return false;
        } else {
            return false;
        }
        e.end = r.position();
        chunk.events.push_back(e);
    }
    return true;
}

// The chunks of a whole file that starts with its header; false when it is not one.
bool walkSong(const Bytes& song, std::vector<ChunkSpan>& chunks, std::string& error) {
    ByteReader r(song.data(), song.size());
    while (r.remaining() > 0) {
        ChunkSpan c;
        c.start = r.position();
        char id[4];
        r.bytes(id, 4);
        c.length = r.u32be();
        c.data = r.position();
        if (r.failed() || !r.skip(c.length)) {
            error = "chunk at byte " + std::to_string(c.start) + " runs past the end of the file";
            return false;
        }
        if (chunks.empty() && std::memcmp(id, "MThd", 4) != 0) {
            error = "not a Standard MIDI File (no MThd header at its start)";
            return false;
        }
        c.track = std::memcmp(id, "MTrk", 4) == 0;
        if (c.track && !walkTrack(song, c)) {
            error = "track chunk at byte " + std::to_string(c.start) + " is damaged";
            return false;
        }
        chunks.push_back(std::move(c));
    }
    if (chunks.empty() || chunks[0].length < 6) {
        error = "not a Standard MIDI File (no whole header)";
        return false;
    }
    return true;
}

bool isNote(const EventSpan& e) { return e.status >= 0x80 && e.status < 0xA0; }
bool isMeta(const EventSpan& e) { return e.status == 0xFF; }

void putU32(Bytes& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

Bytes prefix(const Bytes& song, size_t n) { return Bytes(song.begin(), song.begin() + long(n)); }

// The same song with every status byte left out that repeats the previous channel message's
// (the chunk lengths follow).
Bytes compactRunningStatus(const Bytes& song, const std::vector<ChunkSpan>& chunks) {
    Bytes out;
    for (const ChunkSpan& c : chunks) {
        size_t chunkStart = out.size();
        out.insert(out.end(), song.begin() + long(c.start), song.begin() + long(c.data));
        uint8_t running = 0;
        size_t from = c.data;
        for (const EventSpan& e : c.events) {
            bool repeat = e.status < 0xF0 && e.status == running && !e.runningStatus;
            if (repeat) {
                out.insert(out.end(), song.begin() + long(from), song.begin() + long(e.statusPos));
                from = e.statusPos + 1;
            }
            running = e.status < 0xF0 ? e.status : 0;
        }
        out.insert(out.end(), song.begin() + long(from), song.begin() + long(c.data + c.length));
        putU32(out, chunkStart + 4, uint32_t(out.size() - chunkStart - 8));
    }
    return out;
}

// The index of the event nearest the file offset target among those that pass keep; -1 if none.
template <typename Keep>
long nearest(const std::vector<EventSpan>& events, size_t target, Keep keep) {
    long best = -1;
    size_t bestDistance = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (!keep(events[i])) continue;
        size_t d = events[i].start > target ? events[i].start - target : target - events[i].start;
        if (best < 0 || d < bestDistance) best = long(i), bestDistance = d;
    }
    return best;
}

// Where to cut inside a running-status run: inside the middle run-continuing event nearest the
// middle of the file, after its first data byte. 0 when the song has none.
size_t runningStatusCut(const std::vector<ChunkSpan>& chunks, size_t middle) {
    size_t cut = 0, bestDistance = 0;
    for (const ChunkSpan& c : chunks) {
        long i = nearest(c.events, middle, [](const EventSpan& e) { return e.runningStatus; });
        if (i < 0) continue;
        const EventSpan& e = c.events[size_t(i)];
        size_t d = e.start > middle ? e.start - middle : middle - e.start;
        if (cut == 0 || d < bestDistance) cut = e.statusPos + 1, bestDistance = d;
    }
    return cut;
}

}  // namespace

bool damageSong(const Bytes& song, std::vector<DamagedSong>& out, std::string& error) {
    out.clear();
    std::vector<ChunkSpan> chunks;
    if (!walkSong(song, chunks, error)) return false;
    const ChunkSpan* target = nullptr;   // the first track with a note
    for (const ChunkSpan& c : chunks)
        for (const EventSpan& e : c.events)
            if (!target && c.track && e.status >= 0x90 && e.status < 0xA0) target = &c;
    if (!target) {
        error = "the song has no note to damage";
        return false;
    }
    const size_t size = song.size();
    const size_t middle = size / 2;

    out.push_back({"cut-in-header", prefix(song, 10)});
    out.push_back({"cut-quarter", prefix(song, size / 4)});
    out.push_back({"cut-half", prefix(song, middle)});
    out.push_back({"cut-three-quarters", prefix(song, size * 3 / 4)});

    if (size_t cut = runningStatusCut(chunks, middle)) {
        out.push_back({"cut-in-running-status", prefix(song, cut)});
    } else {
        Bytes compact = compactRunningStatus(song, chunks);
        std::vector<ChunkSpan> compactChunks;
        std::string ignored;
        if (walkSong(compact, compactChunks, ignored))
            if (size_t cut = runningStatusCut(compactChunks, compact.size() / 2))
                out.push_back({"cut-in-running-status", prefix(compact, cut)});
    }

    {   // the meta event after the first note nearest the middle, an end-of-track only when there is no other
        size_t firstNote = size;
        for (const ChunkSpan& c : chunks)
            for (const EventSpan& e : c.events)
                if (c.track && isNote(e)) firstNote = std::min(firstNote, e.start);
        const EventSpan* meta = nullptr;
        size_t bestDistance = 0;
        for (bool endOfTrackToo : {false, true}) {
            for (const ChunkSpan& c : chunks) {
                long i = nearest(c.events, middle, [&](const EventSpan& e) {
                    return isMeta(e) && e.start > firstNote && (endOfTrackToo || song[e.statusPos + 1] != 0x2F);
                });
                if (i < 0) continue;
                const EventSpan& e = c.events[size_t(i)];
                size_t d = e.start > middle ? e.start - middle : middle - e.start;
                if (!meta || d < bestDistance) meta = &e, bestDistance = d;
            }
            if (meta) break;
        }
        if (meta) out.push_back({"cut-in-meta", prefix(song, meta->statusPos + (meta->end - meta->statusPos) / 2)});
    }

    Bytes tooLong = song;
    putU32(tooLong, target->start + 4, uint32_t(size - target->data + 1000));
    out.push_back({"length-too-long", tooLong});

    Bytes tooShort = song;
    putU32(tooShort, target->start + 4, uint32_t(target->length / 2));
    out.push_back({"length-too-short", tooShort});

    Bytes manyTracks = song;
    uint16_t count = uint16_t((song[chunks[0].data + 2] << 8) | song[chunks[0].data + 3]);
    manyTracks[chunks[0].data + 2] = uint8_t((count + 3) >> 8);
    manyTracks[chunks[0].data + 3] = uint8_t(count + 3);
    out.push_back({"track-count-high", manyTracks});

    long middleNote = nearest(target->events, target->data + target->length / 2,
                              [](const EventSpan& e) { return isNote(e) && !e.runningStatus; });
    if (middleNote >= 0) {
        Bytes badStatus = song;
        badStatus[target->events[size_t(middleNote)].statusPos] = 0xF4;
        out.push_back({"bad-status", badStatus});
    }

    const EventSpan& last = target->events.back();
    if (isMeta(last) && song[last.statusPos + 1] == 0x2F) {
        Bytes noEnd = song;
        noEnd.erase(noEnd.begin() + long(last.start), noEnd.begin() + long(last.end));
        putU32(noEnd, target->start + 4, uint32_t(target->length - (last.end - last.start)));
        out.push_back({"no-end-of-track", noEnd});
    }
    return true;
}

namespace {

// The song with extra bytes put into a track chunk at a file offset inside its data; the chunk's
// length grows with them.
Bytes insertIntoTrack(const Bytes& song, const ChunkSpan& track, size_t at, const Bytes& extra) {
    Bytes out = song;
    out.insert(out.begin() + long(at), extra.begin(), extra.end());
    putU32(out, track.start + 4, uint32_t(track.length + extra.size()));
    return out;
}

// The song with count bytes flipped (each XORed with a nonzero byte) at positions drawn from seed.
Bytes flipBytes(const Bytes& song, uint32_t seed, int count) {
    Bytes out = song;
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&state] {   // xorshift32: the same positions on every machine
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (int i = 0; i < count; ++i) {
        size_t at = next() % out.size();
        out[at] ^= uint8_t(1 + next() % 255);
    }
    return out;
}

}  // namespace

bool corruptSong(const Bytes& song, std::vector<DamagedSong>& out, std::string& error) {
    out.clear();
    std::vector<ChunkSpan> chunks;
    if (!walkSong(song, chunks, error)) return false;
    const ChunkSpan* target = nullptr;   // the first track with a note-on that carries its status byte
    const EventSpan* firstNoteOn = nullptr;
    for (const ChunkSpan& c : chunks)
        for (const EventSpan& e : c.events)
            if (!target && c.track && (e.status & 0xF0) == 0x90 && !e.runningStatus && song[e.statusPos + 2] > 0)
                target = &c, firstNoteOn = &e;
    if (!target) {
        error = "the song has no note to damage";
        return false;
    }

    for (uint32_t seed : {1u, 2u, 3u})
        out.push_back({"flipped-" + std::to_string(seed), flipBytes(song, seed, 8)});

    {   // every tempo says 0 microseconds per quarter note, and a first one at the song's start says so too
        Bytes zero = song;
        for (const ChunkSpan& c : chunks)
            for (const EventSpan& e : c.events)
                if (isMeta(e) && zero[e.statusPos + 1] == 0x51)
                    for (size_t i = e.statusPos + 3; i < e.end; ++i) zero[i] = 0;
        const ChunkSpan& first = *std::find_if(chunks.begin(), chunks.end(), [](const ChunkSpan& c) { return c.track; });
        out.push_back({"tempo-zero", insertIntoTrack(zero, first, first.data, {0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00})});
    }

    {   // the first note's key is released just before it is struck
        const uint8_t channel = uint8_t(firstNoteOn->status & 0x0F), key = song[firstNoteOn->statusPos + 1];
        out.push_back({"note-off-first", insertIntoTrack(song, *target, firstNoteOn->statusPos,
                                                         {uint8_t(0x80 | channel), key, 0x40, 0x00})});
    }

    // The first note track starts with data bytes and no status byte for them to run on.
    out.push_back({"running-status-broken", insertIntoTrack(song, *target, target->data, {0x00, 0x3C, 0x40})});
    return true;
}
