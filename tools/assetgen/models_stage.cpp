/*
 * Leaves the recipe list unchanged, as the stage adder appends nothing.
 */
#include "tools/assetgen/model_kit.h"
namespace assetgen {
void addStageModels(RecipeList&) {}
}
