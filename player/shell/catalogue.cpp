/*
 * Lists which archive file goes into which model slot, loads that list, and later finishes the
 * parts that need OpenGL. The list is rebuilt from a catalogue on each request, so loading and
 * texturing walk the same entries in the same order. Control runs from the parse, possibly on a
 * thread started by start() and joined by finish(), to loadCatalogueTextures and to repeated calls
 * of compileDeferredLists. These steps share the file-level catalogue, the list of pending models
 * and the recorded failures, none of which has a lock: the join in finish() is what hands them
 * from the loading thread to the caller. destroyCatalogue ends the cycle.
 */
#include "player/shell/catalogue.h"

#include <memory>
#include <system_error>

#include "player/assets/texture.h"
#include "player/instruments/woodwinds/woodwinds.h"

namespace {

// Owns every model slot. The global `models` and the pointers in deferredModels refer into this
// object without owning it, so they must be renewed or dropped whenever it is replaced.
std::unique_ptr<ModelCatalogue> loadedCatalogue;
// The models whose lists loadCatalogue left pending, in load order, and the first one that may
// still be pending (main thread).
std::vector<Model*> deferredModels;
// Indices below this one have already been handed to compilePendingLists; the value moves forward
// only, until a new load or destroyCatalogue sets it back to 0.
size_t nextDeferred = 0;

// Appends entries to a vector owned by the caller, which must outlive this object because only a
// reference is kept. The order of the calls is the order of loading.
class EntryList {
public:
    explicit EntryList(std::vector<CatalogueEntry>& out) : out_(out) {}
    void required(const std::string& name, Ms3dModel& model, std::vector<TextureReplacement> swaps = {}) {
        // The slot is stored as an address, so the catalogue must stay where it is for as long as
        // the entries are used.
        out_.push_back({name, &model, true, std::move(swaps)});
    }
    // An optional entry carries no texture replacements, and loadCatalogue goes on when its file
    // does not load.
    void optional(const std::string& name, Ms3dModel& model) { out_.push_back({name, &model, false, {}}); }
    // name<first>.ms3d .. name<last>.ms3d into consecutive slots.
    void numbered(const std::string& stem, int first, int last, Ms3dModel* slots) {
        // Both ends are included, and slots are counted from 0 whatever the first file number is:
        // with first 1 and last 3, files 1, 2 and 3 go to slots[0], slots[1] and slots[2]. The
        // slot array must hold last - first + 1 models.
        for (int i = first; i <= last; ++i) required(stem + std::to_string(i) + ".ms3d", slots[i - first]);
    }

private:
    std::vector<CatalogueEntry>& out_;
};

}  // namespace

// Builds the whole list without reading a file, filling it with pointers into c. Both the loader
// and the texture step call it, so an entry added here is picked up by both. The order matters:
// the first required entry that fails decides which name is reported.
std::vector<CatalogueEntry> catalogueEntries(ModelCatalogue& c) {
    std::vector<CatalogueEntry> list;
    // A capacity hint that saves regrowing the vector; a longer list would still work.
    list.reserve(300);
    EntryList e(list);

    DrumKitModels& d = c.drumKit;
    const std::pair<const char*, Ms3dModel*> drumKit[] = {
        {"DrumSet_Stick.ms3d", &d.stick}, {"CowBell.ms3d", &d.cowBell}, {"hand_right.ms3d", &d.handRight},
        {"hand_left.ms3d", &d.handLeft}, {"hand_tamborine.ms3d", &d.handTambourine}, {"clave.ms3d", &d.clave},
        {"maraca.ms3d", &d.maraca}, {"cabasa.ms3d", &d.cabasa}, {"Agogo.ms3d", &d.agogo},
        {"WoodBlockHigh.ms3d", &d.woodBlockHigh}, {"WoodBlockLow.ms3d", &d.woodBlockLow},
        {"DrumSet_Timbale.ms3d", &d.timbale}, {"DrumSet_Bongo.ms3d", &d.bongo}, {"DrumSet_Conga.ms3d", &d.conga},
        {"DrumSet_BassDrum.ms3d", &d.bassDrum}, {"DrumSet_SnareDrum.ms3d", &d.snareDrum},
        {"DrumSet_Tom.ms3d", &d.tom}, {"DrumSet_Cymbal.ms3d", &d.cymbal},
        {"DrumSet_ChinaCymbal.ms3d", &d.chinaCymbal}, {"DrumSet_BassDrumBeaterArm.ms3d", &d.bassDrumBeaterArm},
        {"DrumSet_BassDrumBeaterHolder.ms3d", &d.bassDrumBeaterHolder}, {"DrumSet_BassDrumPedal.ms3d", &d.bassDrumPedal},
    };
    // The table holds slot addresses, so the same loop serves every part of the kit. All of them
    // are optional: a missing drum does not end the load.
    for (const auto& [name, slot] : drumKit) e.optional(name, *slot);

    HarpModels& h = c.harp;
    e.required("Harp.ms3d", h.harp);
    e.required("HarpString.ms3d", h.string[HarpWhite]);
    // The same file is loaded again into another slot and its texture name is then swapped, so
    // each colour is a model of its own with its own materials.
    e.required("HarpString.ms3d", h.string[HarpRed], {{"HarpStringWhite.bmp", "HarpStringRed.bmp"}});
    e.required("HarpString.ms3d", h.string[HarpBlue], {{"HarpStringWhite.bmp", "HarpStringBlue.bmp"}});
    // Five files with three colours each give 15 entries. The white texture is the name found in
    // the file, so even the white variant needs a replacement to get its playing picture.
    for (int f = 0; f < 5; ++f) {
        const std::string file = "HarpStringPlaying" + std::to_string(f) + ".ms3d";
        e.required(file, h.stringPlaying[f][HarpWhite], {{"HarpStringWhite.bmp", "HarpStringWhitePlaying.bmp"}});
        e.required(file, h.stringPlaying[f][HarpRed], {{"HarpStringWhite.bmp", "HarpStringRedPlaying.bmp"}});
        e.required(file, h.stringPlaying[f][HarpBlue], {{"HarpStringWhite.bmp", "HarpStringBluePlaying.bmp"}});
    }

    WorldDrumModels& w = c.worldDrums;
    e.required("TimpaniBody.ms3d", w.timpaniBody);
    e.required("TimpaniHead.ms3d", w.timpaniHead);
    e.required("SynthDrum.ms3d", w.synthDrum);
    e.required("SteelDrum.ms3d", w.steelDrum);
    e.required("SteelDrumMallet.ms3d", w.steelDrumMallet);
    e.required("MelodicTom.ms3d", w.melodicTom);
    e.required("Taiko.ms3d", w.taiko);
    e.required("TaikoStick.ms3d", w.taikoStick);

    MusicBoxModels& m = c.musicBox;
    e.required("MusicBoxSpindle.ms3d", m.spindle);
    e.required("MusicBoxPoint.ms3d", m.point);
    e.required("MusicBoxKey.ms3d", m.key);
    e.required("MusicBoxTopBlade.ms3d", m.topBlade);
    e.required("MusicBoxCase.ms3d", m.casing);

    StageStringModels& s = c.stageStrings;
    e.required("StageStringHolder.ms3d", s.ensembleHolder);
    e.required("PizzicatoStringHolder.ms3d", s.pizzicatoHolder);
    e.required("StageStringBow.ms3d", s.bow);
    e.required("StageString.ms3d", s.string);
    e.numbered("StageStringBottom", 0, 4, s.stringBottom);

    e.required("StageHorn.ms3d", c.brassSection.horn);

    SmallWindModels& sw = c.smallWinds;
    e.required("Whistle.ms3d", sw.whistle);
    e.required("PanPipe.ms3d", sw.panPipe[0]);
    // The second pipe shares its shape with the first and differs in its texture name alone.
    e.required("PanPipe.ms3d", sw.panPipe[1], {{"Wood.bmp", "HornSkin.bmp"}});
    e.required("Harmonica.ms3d", sw.harmonica);
    e.required("PopBottle.ms3d", sw.popBottle);
    e.required("PopBottleMiddle.ms3d", sw.popBottleMiddle);
    e.required("PopBottlePop.ms3d", sw.popBottlePop);
    e.required("PopBottleLabel.ms3d", sw.popBottleLabel);
    e.required("SteamCloud.ms3d", sw.steamCloud[PuffPlain]);
    e.required("SteamCloud.ms3d", sw.steamCloud[PuffWhistle], {{"SteamPuff.bmp", "SteamPuff_Whistle.bmp"}});
    e.required("SteamCloud.ms3d", sw.steamCloud[PuffPop], {{"SteamPuff.bmp", "SteamPuff_Pop.bmp"}});
    e.required("SteamCloud.ms3d", sw.steamCloud[PuffHarmonica], {{"SteamPuff.bmp", "SteamPuff_Harmonica.bmp"}});

    BowedStringModels& b = c.bowedStrings;
    e.required("Violin.ms3d", b.violin);
    // The viola is the violin file with another skin; a change to Violin.ms3d therefore shows in
    // both instruments.
    e.required("Violin.ms3d", b.viola, {{"ViolinSkin.bmp", "ViolaSkin.bmp"}});
    e.required("Cello.ms3d", b.cello);
    e.required("DoubleBass.ms3d", b.doubleBass);
    e.required("ViolinString.ms3d", b.string);
    e.numbered("ViolinStringPlayed", 0, 4, b.stringPlayed);
    e.required("ViolinFinger.ms3d", b.finger);
    e.required("ViolinBow.ms3d", b.bow);

    e.required("TubularBell.ms3d", c.tubularBells.bell);
    e.required("TubularBellDark.ms3d", c.tubularBells.bellDark);
    e.required("TubularBellMallet.ms3d", c.tubularBells.mallet);

    e.required("StageChoir.ms3d", c.choir.choir);

    AccordionModels& a = c.accordion;
    // Named once because the back and front halves of a pressed white key must change to the same
    // picture.
    const TextureReplacement whiteDown{"AccordianKey.bmp", "AccordianKeyDown.bmp"};
    e.required("AccordianKeyWhiteBack.ms3d", a.keyWhiteBack);
    e.required("AccordianKeyWhiteFront.ms3d", a.keyWhiteFront);
    e.required("AccordianKeyWhiteBack.ms3d", a.keyWhiteBackDown, {whiteDown});
    e.required("AccordianKeyWhiteFront.ms3d", a.keyWhiteFrontDown, {whiteDown});
    e.required("AccordianKeyBlack.ms3d", a.keyBlack);
    e.required("AccordianKeyBlack.ms3d", a.keyBlackDown, {{"AccordianKeyBlack.bmp", "AccordianKeyBlackDown.bmp"}});
    e.required("AccordianFold.ms3d", a.fold);
    e.required("AccordianLeftHand.ms3d", a.leftHand);
    e.required("AccordianRightHand.ms3d", a.rightHand);

    e.required("ScreenGradient.ms3d", c.stage.screenGradient);
    e.required("SongFillbarBox.ms3d", c.stage.songFillbarBox);
    e.required("SongFillbar.ms3d", c.stage.songFillbar);

    e.optional("AgogoSingle.ms3d", w.agogoSingle);
    e.optional("WoodBlockSingle.ms3d", w.woodBlockSingle);

    MalletModels& ml = c.mallets;
    e.required("XylophoneMalletWhite.ms3d", ml.mallet);
    e.required("MalletHitShadow.ms3d", ml.hitShadow);
    e.required("XylophoneLegs.ms3d", ml.legs);
    e.required("XylophoneCase.ms3d", ml.casing);
    const std::pair<const char*, Ms3dModel*> bars[] = {
        {"XylophoneWhiteBar.ms3d", ml.whiteBar}, {"XylophoneWhiteBarDown.ms3d", ml.whiteBarDown},
        {"XylophoneBlackBar.ms3d", ml.blackBar}, {"XylophoneBlackBarDown.ms3d", ml.blackBarDown},
    };
    // The index is the variant number in the bar arrays. The null at 0 marks the variant that
    // keeps the texture named in the file.
    const char* barTexture[4] = {nullptr, "GlockenspielBar.bmp", "VibesBar.bmp", "MarimbaBar.bmp"};
    for (const auto& [file, variants] : bars) {
        // Each of the four bar files is loaded four times, 16 entries in all. For t = 2,
        // XylophoneWhiteBar.ms3d goes to whiteBar[2] with XylophoneBar.bmp renamed to
        // VibesBar.bmp.
        for (int t = 0; t < 4; ++t) {
            if (barTexture[t]) e.required(file, variants[t], {{"XylophoneBar.bmp", barTexture[t]}});
            else e.required(file, variants[t]);
        }
    }

    SaxophoneModels& sx = c.saxophones;
    e.required("BaritoneSaxBody.ms3d", sx.baritoneBody);
    e.required("BaritoneSaxHorn.ms3d", sx.baritoneHorn);
    e.required("TenorSaxBody.ms3d", sx.tenorBody);
    e.required("TenorSaxHorn.ms3d", sx.tenorHorn);
    e.required("SapranoSaxBody.ms3d", sx.sopranoBody);
    e.required("SapranoSaxHorn.ms3d", sx.sopranoHorn);
    e.required("AltoSaxBody.ms3d", sx.altoBody);
    e.required("AltoSaxHorn.ms3d", sx.altoHorn);

    e.required("Recorder.ms3d", c.recorder.recorder);
    e.numbered("RecorderHandLeft", 0, 12, c.recorder.handLeft);
    e.numbered("RecorderHandRight", 0, 10, c.recorder.handRight);

    // The up and down files of a key are listed side by side, so key 0 asks for AltoSaxKeyUp0.ms3d
    // and then AltoSaxKeyDown0.ms3d.
    for (int i = 0; i < kSaxKeys; ++i) {
        e.required("AltoSaxKeyUp" + std::to_string(i) + ".ms3d", sx.keyUp[i]);
        e.required("AltoSaxKeyDown" + std::to_string(i) + ".ms3d", sx.keyDown[i]);
    }

    WoodwindModels& ww = c.woodwinds;
    for (int v = 0; v < kWoodwindVoices; ++v) {
        const std::string stem = kWoodwindNames[v];
        e.required(stem + "Body.ms3d", ww.body[v]);
        // A voice without a bell or hands gets no entry, so its slot stays as it was constructed.
        // Listing it would make a file required that the tables say does not exist.
        if (kWoodwindHasBell[v]) e.required(stem + "Bell.ms3d", ww.bell[v]);
        if (kWoodwindHasHands[v]) e.required(stem + "Hands.ms3d", ww.hands[v]);
    }
    for (int set = 0; set < kWoodwindKeySets; ++set) {
        const std::string stem = std::string(kWoodwindKeyNames[set].stem) + kWoodwindKeyNames[set].part;
        // The key count differs from set to set and sets both how many files are asked for and how
        // many slots are filled, so it must not exceed the size of the up and down arrays.
        for (int k = 0; k < kWoodwindKeyCount[set]; ++k) {
            e.required(stem + "Up" + std::to_string(k) + ".ms3d", ww.keys[set].up[k]);
            e.required(stem + "Down" + std::to_string(k) + ".ms3d", ww.keys[set].down[k]);
        }
    }

    BagpipeModels& bp = c.bagpipe;
    e.required("BagpipeBag.ms3d", bp.bag);
    e.required("BagpipeBlowpipe.ms3d", bp.blowpipe);
    e.required("BagpipeChanter.ms3d", bp.chanter);
    e.required("BagpipeHands.ms3d", bp.hands);
    e.numbered("BagpipeDrone", 0, 2, bp.drone);
    e.numbered("BagpipeFingerUp", 0, 7, bp.fingerUp);
    e.numbered("BagpipeFingerDown", 0, 7, bp.fingerDown);

    e.required("Ocarina.ms3d", c.ocarina.ocarina);
    e.numbered("OcarinaHand", 0, 11, c.ocarina.hand);

    FrenchHornModels& fh = c.frenchHorn;
    e.required("FrenchHornBody.ms3d", fh.body);
    e.required("FrenchHornHorn.ms3d", fh.horn);
    // The files are numbered from 1 but the slots from 0: FrenchHornKey1.ms3d is key[0] and
    // FrenchHornKey3.ms3d is key[2]. The tuba and trumpet keys below follow the same rule.
    e.numbered("FrenchHornKey", 1, 3, fh.key);
    e.required("FrenchHornTrigger.ms3d", fh.trigger);

    e.required("TubaBody.ms3d", c.tuba.body);
    e.required("TubaHorn.ms3d", c.tuba.horn);
    e.numbered("TubaKey", 1, 4, c.tuba.key);

    e.required("TrumpetBody.ms3d", c.trumpet.body);
    e.required("TrumpetHorn.ms3d", c.trumpet.horn);
    e.required("TrumpetMute.ms3d", c.trumpet.mute);
    e.numbered("TrumpetKey", 1, 3, c.trumpet.key);

    e.required("Trombone.ms3d", c.trombone.trombone);
    e.required("TromboneSlide.ms3d", c.trombone.slide);

    ShadowModels& sh = c.shadows;
    e.required("PianoShadow.ms3d", sh.piano);
    e.required("XylophoneShadow.ms3d", sh.xylophone);
    e.required("BassShadow.ms3d", sh.bass);
    e.required("GuitarShadow.ms3d", sh.guitar);
    e.required("DrumShadow.ms3d", sh.drum);
    e.required("HarpShadow.ms3d", sh.harp);

    e.required("PianoStand.ms3d", c.piano.stand);
    e.required("Stage.ms3d", c.stage.stage);

    e.required("Bass.ms3d", c.bass.bass);
    e.required("BassString.ms3d", c.bass.string);
    e.numbered("BassStringBottom", 0, 4, c.bass.stringBottom);
    e.required("BassNoteFinger.ms3d", c.bass.noteFinger);

    GuitarModels& g = c.guitar;
    e.required("Guitar.ms3d", g.guitar);
    e.required("GuitarStringHigh.ms3d", g.stringHigh);
    e.required("GuitarStringLow.ms3d", g.stringLow);
    e.numbered("GuitarLowStringBottom", 0, 4, g.lowStringBottom);
    e.numbered("GuitarHighStringBottom", 0, 4, g.highStringBottom);
    e.required("GuitarNoteFinger.ms3d", g.noteFinger);

    EffectModels& fx = c.effects;
    const std::pair<const char*, Ms3dModel*> effects[] = {
        {"EffectPlinth.ms3d", &fx.plinth}, {"EffectShelf.ms3d", &fx.shelf}, {"ReverseCymbal.ms3d", &fx.cymbal},
        {"ReverseCymbalStand.ms3d", &fx.cymbalStand}, {"FretNoiseNeck.ms3d", &fx.fretNeck},
        {"FretNoiseHand.ms3d", &fx.fretHand}, {"BreathPipe.ms3d", &fx.breathPipe}, {"SeaFlat.ms3d", &fx.seaFlat},
        {"SeaWave.ms3d", &fx.seaWave}, {"Bird.ms3d", &fx.bird}, {"BirdBeak.ms3d", &fx.birdBeak},
        {"BirdPerch.ms3d", &fx.birdPerch}, {"Telephone.ms3d", &fx.telephone},
        {"TelephoneBell.ms3d", &fx.telephoneBell}, {"TelephoneReceiver.ms3d", &fx.telephoneReceiver},
        {"Helicopter.ms3d", &fx.helicopter}, {"HelicopterRotor.ms3d", &fx.helicopterRotor},
        {"ClapHandLeft.ms3d", &fx.clapHandLeft}, {"ClapHandRight.ms3d", &fx.clapHandRight},
        {"StarterPistol.ms3d", &fx.pistol}, {"PistolFlash.ms3d", &fx.pistolFlash},
    };
    // Unlike the drum kit table, every entry here is required, so one missing effect model stops
    // the load.
    for (const auto& [name, slot] : effects) e.required(name, *slot);

    WorldStringModels& ws = c.worldStrings;
    e.required("Sitar.ms3d", ws.sitar);
    e.required("Banjo.ms3d", ws.banjo);
    e.required("Shamisen.ms3d", ws.shamisen);
    e.required("ShamisenPlectrum.ms3d", ws.plectrum);
    KotoKalimbaModels& kk = c.kotoKalimba;
    e.required("Koto.ms3d", kk.koto);
    e.required("KotoBridge.ms3d", kk.bridge);
    e.required("KotoHand.ms3d", kk.hand);
    e.required("KalimbaBox.ms3d", kk.box);
    e.required("KalimbaTine.ms3d", kk.tine);
    e.required("KalimbaThumbLeft.ms3d", kk.thumbLeft);
    e.required("KalimbaThumbRight.ms3d", kk.thumbRight);

    PianoModels& p = c.piano;
    e.required("PianoCase.ms3d", p.casing);
    e.required("PianoKeyBlack.ms3d", p.keyBlack);
    e.required("PianoKeyBlackDown.ms3d", p.keyBlackDown);
    e.required("PianoKeyWhiteFront.ms3d", p.keyWhiteFront);
    e.required("PianoKeyWhiteBack.ms3d", p.keyWhiteBack);
    e.required("PianoKeyWhiteFrontDown.ms3d", p.keyWhiteFrontDown);
    e.required("PianoKeyWhiteBackDown.ms3d", p.keyWhiteBackDown);
    return list;
}

// Replaces any earlier catalogue, then takes the entries one by one: set the list mode, load,
// rename textures. It runs either on the caller's thread or on the background one, so nothing else
// may use the catalogue meanwhile.
bool loadCatalogue(FILE* stream, const std::vector<ArchiveEntry>& entries, std::string& missingName,
                   bool deferLists) {
    loadedCatalogue = std::make_unique<ModelCatalogue>();
    // Assigning the new catalogue has just destroyed the old one, so the global pointer has to
    // follow at once.
    models = loadedCatalogue.get();
    // The old pointers refer to slots of the catalogue that is gone; compiling through them would
    // touch freed memory.
    deferredModels.clear();
    nextDeferred = 0;
    for (const CatalogueEntry& entry : catalogueEntries(*loadedCatalogue)) {
        // Set before the load, so that the model already knows while loading whether its display
        // lists are to wait.
        entry.model->deferLists = deferLists;
        // Queued before the result of the load is known, so an optional model that fails is in the
        // queue too and compilePendingLists is called on it as well.
        if (deferLists) deferredModels.push_back(entry.model);
        // The load stands first in the condition, so it is tried for optional entries too; the
        // flag only decides whether a failure ends the loop.
        if (!entry.model->loadFromArchive(entry.name, stream, entries) && entry.required) {
            missingName = entry.name;
            return false;
        }
        // The names have to be swapped before loadCatalogueTextures reads them from the materials,
        // otherwise the coloured variants would all get the picture named in the file.
        for (const TextureReplacement& r : entry.replacements) entry.model->replaceTextureName(r.oldName, r.newName);
    }
    return true;
}

// Meant to be called repeatedly, each call resuming at nextDeferred. The time is checked after a
// model, not before, so a call makes progress even with a budget of 0, and may overrun by the time
// one model takes. With three models pending and a budget of 0, the first two calls return false
// and the third returns true.
bool compileDeferredLists(std::chrono::microseconds budget) {
    const auto end = std::chrono::steady_clock::now() + budget;
    while (nextDeferred < deferredModels.size()) {
        deferredModels[nextDeferred++]->compilePendingLists();
        if (std::chrono::steady_clock::now() >= end) break;
    }
    // Judged by the index and not by how the loop ended: if time runs out on the last model, the
    // answer is still true.
    return nextDeferred >= deferredModels.size();
}

namespace {
// What failed to parse on the loading thread, reported when the load is finished.
std::vector<std::pair<std::string, std::string>> backgroundFailures;
// Has the form of a failure handler and runs on the loading thread. It copies both texts into
// strings, so they can be reported after the caller's buffers are gone.
void recordBackgroundFailure(const char* text, const char* caption) { backgroundFailures.emplace_back(text, caption); }
}  // namespace

// Destroying a std::thread that is still joinable ends the program, and the thread writes to this
// object's members, so it has to finish first.
BackgroundCatalogueLoad::~BackgroundCatalogueLoad() {
    if (thread_.joinable()) thread_.join();
}

// Prepares the recording of failures and then starts the thread. Until finish() has joined it, the
// caller must leave the catalogue functions and the failure handler alone, since the thread uses
// the same state.
void BackgroundCatalogueLoad::start(const std::string& archivePath, const std::vector<ArchiveEntry>& entries) {
    backgroundFailures.clear();
    // Installed before the thread exists, so that its very first failure is already recorded
    // instead of being reported from the wrong thread.
    setModelLoadFailureHandler(recordBackgroundFailure);
    try {
        // The path is copied, as the caller's string may be gone before the thread reads it. The
        // directory is held by reference and must stay alive and unchanged until the join.
        thread_ = std::thread([this, archivePath, &entries] {
            // A stream of its own has its own file position, so reads here do not disturb the
            // caller's reads of the archive.
            FILE* stream = std::fopen(archivePath.c_str(), "rb");
            // Leaves loaded_ false, which tells finish() to do the load itself.
            if (!stream) return;
            // The lists must be deferred here: compiling them needs a current GL context, and this
            // thread has none.
            result_ = loadCatalogue(stream, entries, missing_, true);
            // Says that the load ran to its end, not that it succeeded; the outcome is in result_.
            // A load stopped by a missing required model therefore is not repeated by finish().
            loaded_ = true;
            std::fclose(stream);
        });
    } catch (const std::system_error&) {
        // No thread: finish() loads on its own thread.
    }
}

bool BackgroundCatalogueLoad::finish(FILE* stream, const std::vector<ArchiveEntry>& entries,
                                     ModelLoadFailureHandler handler, std::string& missingName) {
    // Nothing to join when the thread could not be started. After a join, everything the thread
    // wrote is visible here.
    if (thread_.joinable()) thread_.join();
    // Comes after the join, so the thread cannot call the caller's handler, and before the
    // fallback load, whose failures go straight to it.
    setModelLoadFailureHandler(handler);
    if (!loaded_) {
        backgroundFailures.clear();
        return loadCatalogue(stream, entries, missingName, true);
    }
    // Replayed in the order they happened, also when the load as a whole failed, so the user sees
    // these messages before the caller deals with missingName.
    for (const auto& [text, caption] : backgroundFailures) reportModelLoadFailure(text.c_str(), caption.c_str());
    backgroundFailures.clear();
    missingName = missing_;
    return result_;
}

// Goes through the same entries as the load and fills in the texture numbers of their materials.
// It needs a current GL context and does nothing when there is no catalogue. The cache lives for
// one call, so pictures are shared within a call but not between two.
void loadCatalogueTextures(FILE* stream, const std::vector<ArchiveEntry>& entries) {
    if (!loadedCatalogue) return;
    // Models sharing a picture share its texture: each file is read, decoded and uploaded once.
    ArchiveTextureCache textures;
    // A material without a picture gets 0, which in OpenGL means no texture, and the archive is
    // not searched for an empty name.
    auto load = [&](const std::string& name) -> GLuint {
        return name.empty() ? 0 : textures.load(name, stream, entries);
    };
    for (const CatalogueEntry& entry : catalogueEntries(*loadedCatalogue)) {
        for (Model::Material& material : entry.model->materials) {
            material.texture = load(material.textureFile);
            material.alphaTexture = load(material.alphaFile);
        }
    }
}

// Drops the borrowed pointers before the models they refer to. Afterwards compileDeferredLists
// finds an empty queue and returns true, and loadCatalogueTextures returns at once.
void destroyCatalogue() {
    deferredModels.clear();
    nextDeferred = 0;
    models = nullptr;
    loadedCatalogue.reset();
}
