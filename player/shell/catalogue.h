// The model catalogue: every model the player will ever draw, loaded once at start-up from the
// asset archive in a fixed order into the slots of player/instruments/models.h, with the texture
// replacements that make coloured variants of one file, and the textures loaded in a second step.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "player/assets/archive_format.h"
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
// Loads the textures of every model of the catalogue (after the per-song reset); models naming the
// same picture share one texture.
void loadCatalogueTextures(FILE* stream, const std::vector<ArchiveEntry>& entries);
// Frees the catalogue and sets `models` to null (the GL context must be current).
void destroyCatalogue();
