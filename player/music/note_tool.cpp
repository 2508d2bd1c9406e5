// The note tool: patch handling, note intake and tempo handling.
#include "player/music/note_tool.h"

#include "player/music/band_state.h"
#include "player/music/channel_silence.h"
#include "player/music/live_input.h"
#include "player/music/note_release.h"
#include "player/music/performance.h"

const int16_t programToKind[128] = {
    1, 1, 1, 1, 1, 1, 1, 1,          // 0-7 pianos, harpsichord, clavi
    22, 4, 24, 4, 4, 4, 22, 1,       // 8 celesta .. 15 dulcimer
    1, 1, 1, 1, 1, 20, 34, 20,       // 16-20 organs, 21 accordion, 22 harmonica, 23 tango accordion
    8, 8, 8, 8, 8, 8, 8, 8,          // 24-31 guitars
    38, 3, 3, 3, 3, 3, 3, 3,         // 32 acoustic bass, 33-39 basses
    35, 36, 37, 38, 6, 21, 7, 15,    // 40 violin .. 47 timpani
    6, 6, 6, 6, 9, 9, 9, 1,          // 48-51 ensembles, 52-54 voices, 55 orchestra hit
    11, 10, 13, 12, 14, 5, 5, 5,     // 56 trumpet .. 61-63 brass section
    17, 16, 18, 19, 43, 44, 45, 42,  // 64-67 saxes, 68 oboe, 69 english horn, 70 bassoon, 71 clarinet
    41, 40, 39, 30, 31, 46, 29, 28,  // 72 piccolo, 73 flute, 74 recorder .. 77 shakuhachi .. 79 ocarina
    1, 1, 30, 1, 1, 9, 1, 1,         // 80-87 leads
    1, 1, 1, 9, 6, 1, 1, 1,          // 88-95 pads
    1, 1, 22, 1, 1, 1, 1, 1,         // 96-103 effects
    49, 50, 51, 52, 53, 48, 35, 47,  // 104 sitar .. 108 kalimba, 109 bag pipe, 110 fiddle, 111 shanai
    22, 32, 27, 33, 23, 25, 26, 54,  // 112 tinkle bell .. 118 synth drum, 119 reverse cymbal
    55, 56, 57, 58, 59, 60, 61, 62,  // 120 fret noise .. 127 gunshot: one prop each
};

namespace {
// Drum notes that bring the drum kit on stage.
bool isKitNote(int n) {
    return (n >= 35 && n <= 40) || (n >= 42 && n <= 47) || n == 49 || (n >= 51 && n <= 57) ||
           (n >= 59 && n <= 72) || (n >= 75 && n <= 77);
}

// The countdown to a note's start: the distance in music time taken as 16 bits; a start that is
// due or past becomes 1 (the next tick). It runs out when the note is heard, so a key reaches the
// bottom and a stick its drum with the sound (the band's clock is the time heard, and nothing
// delays our synthesizer); the approach motions, read from the countdown, are unchanged.
int16_t countdownTo(MUSIC_TIME start, MUSIC_TIME now) {
    int distance = int16_t(uint16_t(uint32_t(start - now)));
    return int16_t(distance <= 0 ? 1 : distance);
}
// A lead from its product: truncated toward zero, kept as 16 bits. Products beyond any real tempo
// (or not a number) give 0 rather than an undefined conversion.
int16_t leadFrom(double product) {
    if (!(product > -2147483648.0 && product < 2147483648.0)) return 0;
    return int16_t(uint16_t(uint32_t(int32_t(product))));
}
}  // namespace

void handlePatch(uint32_t channel, uint32_t program) {
    if (channel >= uint32_t(kChannelCount)) return;
    if (channel == 9) {
        channelKindTable[9].store(KindDrumKit, std::memory_order_relaxed);
        return;
    }
    if (program > 127) return;
    int16_t kind = programToKind[program];
    InstanceArrayBase* array = instanceArrayOf(kind);
    // Every record of the kind is made. A song's patch that would make one more changes nothing; a
    // live show has no end (a keyboard may step through the programs for ever), so there the
    // channel plays on its own last record of the kind, or the kind's newest.
    const bool full = array && array->count() >= kMaxInstances;
    if (full && liveShow.load(std::memory_order_relaxed) != 1) return;
    channelKindTable[channel].store(kind, std::memory_order_relaxed);
    if (!array) return;                                     // kinds 0 and 2 have no instances
    int16_t index = array->channelMap[channel].load(std::memory_order_relaxed);
    if (full) {
        if (index < 0 || index >= kMaxInstances) index = int16_t(kMaxInstances - 1);
    } else {
        // Out of memory: the array, count and map stay as they were.
        if (!array->prepareNext()) return;
        index = int16_t(array->count());
    }
    switch (kind) {
    case KindMallets:
        malletsInstances[index].subType.store(program == 9 ? 1 : program == 11 ? 2 : program == 12 ? 3 : 0,
                                              std::memory_order_relaxed);
        break;
    case KindDoubleBass:
        doubleBassInstances[index].bowed.store(program == 43 ? 1 : 0, std::memory_order_relaxed);
        break;
    case KindPanFlute:
        panFluteInstances[index].calliope.store(program == 82 ? 1 : 0, std::memory_order_relaxed);
        break;
    case KindTrumpet:
    case KindMutedTrumpet:
        trumpetInstances[index].muted.store(kind == KindMutedTrumpet ? 1 : 0, std::memory_order_relaxed);
        break;
    default: break;
    }
    array->channelMap[channel].store(index, std::memory_order_relaxed);
    if (!full) array->publishNext();
}

void handleNote(uint32_t channel, int note, int velocity, MUSIC_TIME start, MUSIC_TIME length,
                MUSIC_TIME now) {
    if (velocity == 0 || channel >= uint32_t(kChannelCount)) return;
    int kind = channelKindTable[channel].load(std::memory_order_relaxed);
    if (kind == KindNone) return;
    int row = keyRowOf(kind, note);
    if (row < 0) return;

    if (kind == KindDrumKit) {
        for (int s = 0; s < kSlotsPerRow; ++s) {
            if (drumQueue.startCountdown[row][s].load(std::memory_order_relaxed) != 0) continue;
            drumQueue.slotVelocity[row][s].store(uint8_t(velocity), std::memory_order_relaxed);
            // The countdown goes last: it makes the slot pending, with its velocity in place.
            drumQueue.storeCountdown(row, s, countdownTo(start, now));
            if (drumKitActive.load(std::memory_order_relaxed) == 0 && isKitNote(note)) {
                drumKitActive.store(1, std::memory_order_relaxed);
                drumKitShown.store(1, std::memory_order_relaxed);
            }
            return;
        }
        return;   // full row: dropped
    }

    InstanceArrayBase* array = instanceArrayOf(kind);
    if (!array) return;
    int index = array->channelMap[channel].load(std::memory_order_relaxed);
    if (index < 0 || index >= array->count()) return;   // no instance made for this channel
    NoteQueueView q = array->queue(index);
    if (row >= q.rows) return;
    const KindShape& shape = kKindShapes[kind];
    for (int s = 0; s < kSlotsPerRow; ++s) {
        int slot = row * kSlotsPerRow + s;
        if (q.noteLength[slot].load(std::memory_order_relaxed) != 0) continue;
        int32_t kept = length;
        // A note held until released keeps that length: an event ends it.
        if (shape.shortened && length != kHeldUntilReleased) {
            kept = length - lengthLead.load(std::memory_order_relaxed);
            if (kept < 0) kept = 10;
        }
        // Length and velocity first, the countdown last: a tick that sees the slot pending finds
        // its length in place (a note started with length 0 would leave the slot taken forever).
        q.noteLength[slot].store(kept, std::memory_order_relaxed);
        if (q.slotVelocity) q.slotVelocity[slot].store(uint8_t(velocity), std::memory_order_relaxed);
        q.storeCountdown(row, s, countdownTo(start, now));
        return;
    }
    // all 15 slots taken: the note is dropped
}

void handleTempo(double bpm) {
    lengthLead.store(leadFrom(bpm * 0.5), std::memory_order_relaxed);
    startLead.store(leadFrom(bpm * double(0.9f)), std::memory_order_relaxed);
    releaseLead.store(leadFrom(bpm * double(1.15f)), std::memory_order_relaxed);
}

HRESULT NoteTool::QueryInterface(MusicGuid iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDirectMusicTool) {
        AddRef();
        *object = static_cast<IDirectMusicTool*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

uint32_t NoteTool::AddRef() { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t NoteTool::Release() {
    uint32_t left = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

HRESULT NoteTool::Init(ToolGraph*) { return E_NOTIMPL; }

HRESULT NoteTool::GetMsgDeliveryType(uint32_t* deliveryType) {
    if (!deliveryType) return E_POINTER;
    *deliveryType = DMUS_PMSGF_TOOL_IMMEDIATE;
    return S_OK;
}

HRESULT NoteTool::GetMediaTypeArraySize(uint32_t* size) {
    if (!size) return E_POINTER;
    *size = 4;
    return S_OK;
}

HRESULT NoteTool::GetMediaTypes(uint32_t* types, uint32_t count) {
    if (count != 4 || !types) return E_FAIL;
    types[0] = DMUS_PMSGT_NOTE;
    types[1] = DMUS_PMSGT_MIDI;
    types[2] = DMUS_PMSGT_PATCH;
    types[3] = DMUS_PMSGT_TEMPO;
    return S_OK;
}

void showChannelAtRest(uint32_t channel) {
    if (channel >= uint32_t(kChannelCount)) return;
    const int kind = channelKindTable[channel].load(std::memory_order_relaxed);
    if (kind == KindNone) return;
    if (kind == KindDrumKit) {
        drumKitActive.store(1, std::memory_order_relaxed);
        drumKitShown.store(1, std::memory_order_relaxed);
        return;
    }
    InstanceArrayBase* array = instanceArrayOf(kind);
    if (!array) return;
    const int index = array->channelMap[channel].load(std::memory_order_relaxed);
    if (index < 0 || index >= array->count()) return;
    InstanceHead* head = array->queue(index).head;
    head->idleCountdown.store(kActiveIdleCountdown, std::memory_order_relaxed);
    head->visible.store(1, std::memory_order_relaxed);
}

HRESULT NoteTool::ProcessPMsg(Performance* performance, DMUS_PMSG* message) {
    if (!message || !message->pGraph || FAILED(message->pGraph->StampPMsg(message))) return DMUS_S_FREE;
    if (!performance) return DMUS_S_REQUEUE;
    switch (message->dwType) {
    case DMUS_PMSGT_NOTE: {
        auto* note = static_cast<DMUS_NOTE_PMSG*>(message);
        if (note->bVelocity == 0 || note->dwPChannel >= uint32_t(kChannelCount)) break;
        // A song's note on a silenced channel: its instrument shows, at rest, and the note goes no
        // further. A keyboard's note (held until released) is never silenced: in a play-along the
        // song's part is silenced and the keyboard plays it.
        const bool heldUntilReleased = note->mtDuration == kHeldUntilReleased;
        if (!heldUntilReleased && ((silencedChannels.load(std::memory_order_relaxed) >> (note->dwPChannel & 15)) & 1)) {
            showChannelAtRest(note->dwPChannel);
            return DMUS_S_FREE;
        }
        MUSIC_TIME now = 0;
        performance->GetTime(nullptr, &now);
        // A live channel without a program plays program 0 (channel 10 the drum kit).
        if (heldUntilReleased && channelHasNoPatch(note->dwPChannel)) {
            releaseChannelBeforePatch(note->dwPChannel);
            handlePatch(note->dwPChannel, 0);
        }
        handleNote(note->dwPChannel, note->wMusicValue, note->bVelocity, note->mtTime, note->mtDuration, now);
        if (heldUntilReleased) noteHeldByKey(note->dwPChannel, note->wMusicValue);
        break;
    }
    case DMUS_PMSGT_PATCH:
        releaseChannelBeforePatch(message->dwPChannel);
        handlePatch(message->dwPChannel, static_cast<DMUS_PATCH_PMSG*>(message)->byInstrument);
        break;
    case DMUS_PMSGT_MIDI: {
        auto* midi = static_cast<DMUS_MIDI_PMSG*>(message);
        if (midi->dwPChannel < uint32_t(kLiveChannels))
            handleReleaseMessage(uint8_t((midi->bStatus & 0xF0) | midi->dwPChannel), midi->bByte1, midi->bByte2);
        break;
    }
    case DMUS_PMSGT_TEMPO:
        handleTempo(static_cast<DMUS_TEMPO_PMSG*>(message)->dblTempo);
        break;
    default: break;
    }
    return DMUS_S_REQUEUE;
}

HRESULT NoteTool::Flush(Performance*, DMUS_PMSG*, REFERENCE_TIME) { return E_NOTIMPL; }
