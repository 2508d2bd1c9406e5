// The model recipes of every instrument family, one folder each, and of the stage. Each adder
// appends its models' recipes to the list; asset_set.cpp calls them in the archive's order.
#pragma once

#include "tools/assetgen/model_kit.h"

namespace assetgen {

// keyboards/
void addPianoModels(RecipeList& list);      // case, keys (up and down), stand
void addAccordionModels(RecipeList& list);  // keys, bellows fold, the two halves with hands

// percussion/
void addDrumModels(RecipeList& list);       // drum kit, hand percussion, world drums, tubular bells
void addMalletModels(RecipeList& list);     // xylophone bars, case, legs, mallet and its hit shadow
void addMusicBoxModels(RecipeList& list);   // cylinder, pins, comb, teeth, case

// strings/
void addStringModels(RecipeList& list);     // guitar, bass, bowed strings, harp, ensembles, choir

// brass/
void addBrassSectionModels(RecipeList& list);  // the section's horn on its pole
void addBrassModels(RecipeList& list);         // French horn, tuba, trumpet, trombone

// woodwinds/
void addSaxophoneModels(RecipeList& list);     // the four bodies and bells
void addSaxophoneKeyModels(RecipeList& list);  // the twenty keys, up and down
void addWoodwindModels(RecipeList& list);      // flutes, reeds, shakuhachi, shanai, keys, fingers

// small_winds/
void addWhistleModels(RecipeList& list);
void addCornerWindModels(RecipeList& list);  // pan pipe, harmonica, blown bottle, steam puff
void addRecorderModels(RecipeList& list);    // recorder and its hand poses
void addOcarinaModels(RecipeList& list);     // ocarina and its hand poses

// world/
void addBagpipeModels(RecipeList& list);
void addWorldStringModels(RecipeList& list);  // sitar, banjo, shamisen, koto, kalimba

// effects/
void addEffectModels(RecipeList& list);  // the sound-effect props

// stage/
void addStageModels(RecipeList& list);  // stage, backdrop, fill bar, floor shadows

}  // namespace assetgen
