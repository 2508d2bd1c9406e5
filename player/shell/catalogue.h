// The model catalogue: every model the player will ever draw, loaded once at start-up from the
// asset archive in a fixed order into the slots of player/instruments/models.h, with the texture
// replacements that make coloured variants of one file, and the textures loaded in a second step.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "player/assets/archive_format.h"
#include "player/assets/model.h"
#include "player/instruments/models.h"

// The message and caption start-up shows when a required model is missing (the same for every model).
constexpr const char* kModelLoadMessage = "Couldn't load the model data\\model.ms3d";
constexpr const char* kModelLoadCaption = "Error";

// A texture name swapped in a model's materials right after it is loaded.
struct TextureReplacement {
    const char* oldName;
    const char* newName;
};

// One model of the catalogue: its archive name, its slot, whether start-up needs it, and its
// texture replacements in the order they are applied.
struct CatalogueEntry {
    std::string name;
    Ms3dModel* model;
    bool required;
    std::vector<TextureReplacement> replacements;
};

// Every entry of the catalogue in load order (269 models), pointing into catalogue's slots.
std::vector<CatalogueEntry> catalogueEntries(ModelCatalogue& catalogue);

// Creates the catalogue and loads every entry from the open archive, applying its replacements,
// then publishes it in `models`. Stops at the first required entry that does not load and returns
// false with that entry's name in missingName (`models` then holds what was loaded so far).
// With deferLists the display lists are left to compileDeferredLists or each model's first draw.
bool loadCatalogue(FILE* stream, const std::vector<ArchiveEntry>& entries, std::string& missingName,
                   bool deferLists = false);
// Compiles the display lists left pending by loadCatalogue, in catalogue order, until budget has
// passed; true when none is left (GL context current).
bool compileDeferredLists(std::chrono::microseconds budget);
// Loads the catalogue (display lists left pending) on a thread of its own, from a stream of its
// own on the archive file, while the caller opens the window and starts the music: parsing needs
// no GL. A model that does not parse is reported when the load is finished, on the finishing thread.
class BackgroundCatalogueLoad {
public:
    BackgroundCatalogueLoad() = default;
    ~BackgroundCatalogueLoad();   // waits for the thread (its result is dropped)
    BackgroundCatalogueLoad(const BackgroundCatalogueLoad&) = delete;
    BackgroundCatalogueLoad& operator=(const BackgroundCatalogueLoad&) = delete;

    // Starts loading archivePath's models (entries: its directory, kept alive by the caller).
    void start(const std::string& archivePath, const std::vector<ArchiveEntry>& entries);
    // Waits for the load, makes handler the model failure handler and reports through it the models
    // that did not parse, and returns as loadCatalogue does. When the thread could not open the
    // archive or could not be started, loads here from stream and entries instead.
    bool finish(FILE* stream, const std::vector<ArchiveEntry>& entries, ModelLoadFailureHandler handler,
                std::string& missingName);

private:
    std::thread thread_;
    bool loaded_ = false;                  // written by the thread; read after the join
    bool result_ = false;
    std::string missing_;
};

// Loads the textures of every model of the catalogue (after the per-song reset); models naming the
// same picture share one texture.
void loadCatalogueTextures(FILE* stream, const std::vector<ArchiveEntry>& entries);
// Frees the catalogue and sets `models` to null (the GL context must be current).
void destroyCatalogue();
