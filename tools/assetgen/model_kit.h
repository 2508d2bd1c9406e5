// Shared pieces of the model recipes: material presets, bell flares, floor shadows, strings, hands,
// and the recipe list that maps every model file name to the function that builds it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/assetgen/mesh_builder.h"
#include "tools/assetgen/texture_maker.h"

namespace assetgen {

// A model file and the function that builds it.
struct ModelRecipe {
    std::string name;
    std::function<Mesh()> build;
};
using RecipeList = std::vector<ModelRecipe>;
// Adds "<stem><n>.ms3d" for n = first .. first + count - 1: build(n - first) builds each.
void addNumbered(RecipeList& list, const std::string& stem, int count, const std::function<Mesh(int)>& build, int first = 0);
// Adds "<stem>Up<k>.ms3d" and "<stem>Down<k>.ms3d" for keys 0..count-1: key(k, down) builds each.
void addKeyPairs(RecipeList& list, const std::string& stem, int count, Mesh (*key)(int, bool));

// Material presets (texture names refer to makeAllTextures).
MeshMaterial lacquered(const std::string& name, const std::string& texture);  // glossy, white-lit texture
MeshMaterial matte(const std::string& name, const std::string& texture);      // dull, white-lit texture
MeshMaterial shiny(const std::string& name, const std::string& texture);      // metal for sphere maps
MeshMaterial coloured(const std::string& name, Rgb colour, float shininess);  // untextured colour
MeshMaterial glowing(const std::string& name, const std::string& texture);    // emissive (HUD, backdrop)
// Two-pass alpha material: the frame is multiplied by mask, then colour is added; both show
// their pictures unlit.
MeshMaterial alphaMapped(const std::string& name, const std::string& colour, const std::string& mask);
MeshMaterial shadowMaterial();  // darkens the floor through "Shadow.bmp" and adds nothing

// A six-sided solid from its bottom face and its top face (top[i] lies over bottom[i]; both
// counter-clockwise seen from the top side); for tapered necks, boards and headstocks.
void hexahedron(MeshBuilder& b, const Vec3 bottom[4], const Vec3 top[4]);

// Outline of a waisted body (guitar, violin) in the x/y plane, counter-clockwise: a lower and an
// upper bout (ellipses) joined at a waist of half width waist.
struct BoutShape {
    float lowerY, lowerRx, lowerRy;
    float upperY, upperRx, upperRy;
    float waist;
};
std::vector<Vec2> boutOutline(const BoutShape& s, int steps);

// A bell flare along +y from y0: radius grows from r0 to r1 over length, opening at the end, with
// its inside facing inwards; segments facets round and steps bands along its length.
void flare(MeshBuilder& b, float y0, float length, float r0, float r1, int segments = 18, int steps = 8);

// A soft shadow quad on the floor plane y = 0.1, spanning x0..x1 and z0..z1.
void shadowQuad(MeshBuilder& b, float x0, float z0, float x1, float z1);

// A thin string along +y from 0 to length, with a sideways bulge (amplitude in x) of the
// fundamental shape sin(pi y / length) plus a small second harmonic (frame variation).
void stringAlongY(MeshBuilder& b, float length, float radius, float amplitude, float harmonic);
// The x bulge of vibration frame 0..4 for a string whose largest swing is a.
float vibrationAmplitude(int frame, float a);
float vibrationHarmonic(int frame, float a);

// A hand: palm centred at the origin, fingers along -z, back of the hand up (+y).
// curl[i] in 0..1 for thumb, index, middle, ring, little finger (0 straight, 1 fully bent down);
// spread in degrees between neighbouring fingers.
void hand(MeshBuilder& b, const float curl[5], float spread, bool left);

}  // namespace assetgen
