// The note tool: sits in the performance's tool graph and turns patch, note and tempo messages
// into the band's state (instrument kinds, instances, note queues and leads) ahead of their time.
// It never changes a message. Runs on the music thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/music/music_types.h"

// The instrument kind of each General MIDI program 0..127.
extern const int16_t programToKind[128];

class NoteTool final : public IDirectMusicTool {
public:
    NoteTool() = default;
    HRESULT QueryInterface(MusicGuid iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;                     // deletes the tool at 0
    HRESULT Init(ToolGraph* graph) override;         // E_NOTIMPL
    HRESULT GetMsgDeliveryType(uint32_t* deliveryType) override;      // DMUS_PMSGF_TOOL_IMMEDIATE
    HRESULT GetMediaTypeArraySize(uint32_t* size) override;           // 4
    HRESULT GetMediaTypes(uint32_t* types, uint32_t count) override;  // note, midi, patch, tempo
    HRESULT ProcessPMsg(Performance* performance, DMUS_PMSG* message) override;
    HRESULT Flush(Performance* performance, DMUS_PMSG* message, REFERENCE_TIME time) override;

private:
    ~NoteTool() override = default;
    std::atomic<uint32_t> refCount_{1};   // changed by any thread holding the tool
};

// The three steps of ProcessPMsg, for tests and benchmarks (music thread).
void handlePatch(uint32_t channel, uint32_t program);
void handleNote(uint32_t channel, int note, int velocity, MUSIC_TIME start, MUSIC_TIME length,
                MUSIC_TIME now);
void handleTempo(double bpm);
// What a note of a silenced channel does instead of playing: the channel's current instrument
// shows (its idle countdown restarted, as a played note restarts it) and nothing moves. The drum
// kit comes on stage and goes again after its idle time, as no hit keeps it.
void showChannelAtRest(uint32_t channel);
