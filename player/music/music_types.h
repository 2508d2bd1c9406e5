// The music engine's basic types and identifiers. The engine keeps the names of the platform
// music interface it replaces (results, flags, message types and message fields), so that the
// player's code reads the same as the interfaces it was designed against.
#pragma once

#include <cstdint>

using HRESULT = int32_t;         // call result: negative = failure
using MUSIC_TIME = int32_t;      // music time, 768 units per quarter note
using REFERENCE_TIME = int64_t;  // clock time in 100 ns units

constexpr int DMUS_PPQ = 768;    // music-time units per quarter note

inline bool FAILED(HRESULT hr) { return hr < 0; }
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

// Results.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = int32_t(0x80004001u);
constexpr HRESULT E_NOINTERFACE = int32_t(0x80004002u);
constexpr HRESULT E_POINTER = int32_t(0x80004003u);
constexpr HRESULT E_FAIL = int32_t(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = int32_t(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = int32_t(0x80070057u);
constexpr HRESULT CO_E_NOTINITIALIZED = int32_t(0x800401F0u);
constexpr HRESULT DMUS_S_REQUEUE = 0x00780200;            // tool: pass the message on
constexpr HRESULT DMUS_S_FREE = 0x00780201;               // tool: drop the message
constexpr HRESULT DMUS_E_LOADER_FAILEDOPEN = int32_t(0x88781301u);  // file cannot be opened
constexpr HRESULT DMUS_E_INVALIDFILE = int32_t(0x88781302u);        // not a valid MIDI file
constexpr HRESULT DMUS_E_PATH_TOO_LONG = int32_t(0x88781303u);      // path longer than MAX_PATH
constexpr HRESULT DMUS_E_NO_MASTER_CLOCK = int32_t(0x88781304u);    // engine not started

// Longest path the loader takes, terminator included.
constexpr int MAX_PATH = 4096;

// Segment play and stop flags.
constexpr uint32_t DMUS_SEGF_BEAT = 0x1000;        // stop (or start) at the next beat
constexpr uint32_t DMUS_SEGF_SEGMENTEND = 0x2000;  // start when the playing segment ends

// Message types and the tool delivery type.
constexpr uint32_t DMUS_PMSGT_MIDI = 0;
constexpr uint32_t DMUS_PMSGT_NOTE = 1;
constexpr uint32_t DMUS_PMSGT_TEMPO = 4;
constexpr uint32_t DMUS_PMSGT_PATCH = 7;
constexpr uint32_t DMUS_PMSGF_TOOL_IMMEDIATE = 4;
// Message flag of this engine: the message was chased, i.e. it lies before the point a segment
// was started from, and is handed over so that the tools know the state of that point.
constexpr uint32_t DMUS_PMSGF_CHASED = 0x10000;

// Start-up arguments the player passes.
constexpr uint32_t DMUS_APATH_DYNAMIC_STEREO = 8;
constexpr uint32_t DMUS_AUDIOF_ALL = 0x3F;
constexpr uint32_t DMUS_PATH_PERFORMANCE_GRAPH = 0x3000;

// Identifiers of parameters, objects and interfaces.
enum MusicGuid : uint32_t {
    GUID_NULL = 0,
    GUID_PerfMasterTempo,        // float, the master tempo factor
    GUID_StandardMIDIFile,       // segment parameter: play as a Standard MIDI File
    GUID_NOTIFICATION_SEGMENT,   // segment start and end notifications
    IID_IUnknown,
    IID_IDirectMusicTool,
    IID_IDirectMusicGraph,
};

class Performance;
class ToolGraph;
class IDirectMusicTool;

// A message on its way through the tool graph to the synthesizer.
struct DMUS_PMSG {
    REFERENCE_TIME rtTime = 0;        // clock time of the message (stamped on delivery)
    MUSIC_TIME mtTime = 0;            // music time of the message
    uint32_t dwFlags = 0;
    uint32_t dwPChannel = 0;          // performance channel (the MIDI channel, 0..15)
    uint32_t dwVirtualTrackID = 0;
    IDirectMusicTool* pTool = nullptr;   // the next tool, set by StampPMsg
    ToolGraph* pGraph = nullptr;         // the graph carrying the message
    uint32_t dwType = 0;                 // DMUS_PMSGT_*
};

// The length of a note whose end is not known when it starts (a note played live): it lasts until
// an event ends it (its note-off, or the sustain pedal let go). As a note queue's noteLength, its
// hold runs until the event, or for days at any tempo.
constexpr MUSIC_TIME kHeldUntilReleased = INT32_MAX;

// A note with its length.
struct DMUS_NOTE_PMSG : DMUS_PMSG {
    MUSIC_TIME mtDuration = 0;        // note length in music time
    uint16_t wMusicValue = 0;         // MIDI note number
    uint8_t bVelocity = 0;            // MIDI velocity
};

// A program change.
struct DMUS_PATCH_PMSG : DMUS_PMSG {
    uint8_t byInstrument = 0;         // General MIDI program 0..127
};

// A tempo change.
struct DMUS_TEMPO_PMSG : DMUS_PMSG {
    double dblTempo = 120.0;          // beats per minute
};

// Any other channel message (controllers, pitch bend, aftertouch).
struct DMUS_MIDI_PMSG : DMUS_PMSG {
    uint8_t bStatus = 0;
    uint8_t bByte1 = 0;
    uint8_t bByte2 = 0;
};

// A tool inserted in the performance's graph; it sees the messages of its media types.
class IDirectMusicTool {
public:
    virtual HRESULT QueryInterface(MusicGuid iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT Init(ToolGraph* graph) = 0;
    virtual HRESULT GetMsgDeliveryType(uint32_t* deliveryType) = 0;
    virtual HRESULT GetMediaTypeArraySize(uint32_t* size) = 0;
    virtual HRESULT GetMediaTypes(uint32_t* types, uint32_t count) = 0;
    virtual HRESULT ProcessPMsg(Performance* performance, DMUS_PMSG* message) = 0;
    virtual HRESULT Flush(Performance* performance, DMUS_PMSG* message, REFERENCE_TIME time) = 0;

protected:
    virtual ~IDirectMusicTool() = default;
};
