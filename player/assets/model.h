// Loaded MilkShape 3D models: their data, the bind-pose set-up done once at load, and the draw
// operations. Everything here runs on the main thread with the GL context current.
//
// A model is drawn rigidly: the caller places it with the GL matrix stack. Geometry is compiled
// into one display list per material slot at load; slot 0 gathers the meshes without a material,
// slot m + 1 the meshes of material m.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "player/assets/archive_format.h"
#include "player/assets/matrix4.h"

// Called when a model file is found but cannot be parsed, with the message text and caption.
// The shell installs one that shows a message box and asks the main loop to end; the default
// writes "caption: text" to standard error.
using ModelLoadFailureHandler = void (*)(const char* text, const char* caption);
void setModelLoadFailureHandler(ModelLoadFailureHandler handler);
// Reports a failure through the current handler (as a model that does not parse does).
void reportModelLoadFailure(const char* text, const char* caption);

// Levels of detail are read with their models and drawn in a model's place only while this is on.
// Off (the default), every model draws at full detail and the archive's level files are not read:
// at 320 x 240 the levels still move the picture past the reference frames' limits, and on the
// software renderer they do not make a frame cheaper. Set it before the models are loaded.
void setDetailLevelsEnabled(bool on);
bool detailLevelsEnabled();
// Starts a new frame for the levels' memory: a model's n-th draw in a frame is taken as the same
// instance as its n-th draw in the frame before, whose level it keeps unless its size on screen
// moved clearly past the level's limit (so that levels do not flicker). Main thread.
void beginDetailFrame();

// Alpha-masked materials are drawn without the depth test; while this is on they keep it instead
// (writing no depth), for pieces laid onto what is already drawn, behind anything nearer. Main thread.
void setAlphaPassesKeepDepthTest(bool on);

// The nearest eye distance of any model drawn (in view) since the last reset; infinite when none
// was. For drawing what is near before what is far. Main thread.
float nearestDrawnDepth();
void resetNearestDrawnDepth();

// Cleans a material's texture file name: leading '.' and '\' are skipped, unless the name is made
// of nothing else (then it is kept whole).
std::string cleanTextureName(const std::string& name);

class Model {
public:
    struct Vertex {
        int8_t joint = -1;          // the joint the vertex follows; -1 = none
        float position[3] = {};     // joint-space after setupJoints for a vertex with a joint
    };
    struct Triangle {
        float normals[3][3] = {};   // one per corner; joint-space after setupJoints
        float s[3] = {};
        float t[3] = {};            // 1 - t of the file, so that t = 0 is the first BMP row
        int32_t vertices[3] = {};
    };
    struct Mesh {
        int32_t material = -1;      // negative = no material
        int32_t triangleCount = 0;
        std::vector<int32_t> triangles;
    };
    struct Material {
        float ambient[4] = {}, diffuse[4] = {}, specular[4] = {}, emissive[4] = {};
        float shininess = 0;
        GLuint texture = 0;         // colour texture; 0 = none
        std::string textureFile;    // cleaned colour texture file name; may be empty
        GLuint alphaTexture = 0;    // alpha-mask texture; 0 = none
        std::string alphaFile;      // cleaned alpha-mask file name; may be empty
    };
    struct Key {
        int32_t joint = 0;
        float time = 0;             // milliseconds
        float value[3] = {};
    };
    struct Joint {
        float rotation[3] = {};     // Euler radians about x, y, z, relative to the parent
        float translation[3] = {};
        Matrix4 absolute, local, final;
        std::vector<Key> rotationKeys, translationKeys;
        int32_t parent = -1;        // -1 = root
    };
    // One interleaved vertex of a slot's array: 32 bytes.
    struct SlotVertex {
        float position[3];
        float s, t;
        float normal[3];
    };
    struct MaterialSlot {
        bool arrayBuilt = false;
        std::vector<SlotVertex> vertices;
        GLuint displayList = 0;     // 0 = none
        bool listPending = false;   // the list is compiled at the model's first draw
        int32_t triangleCount = 0;
    };

    // A coarser version of the geometry, drawn in the model's place while the model covers at most
    // maxPixels on screen: one record per material slot of the model, the slots the coarse
    // geometry leaves empty with no triangles.
    struct DetailLevel {
        float maxPixels = 0;
        std::vector<MaterialSlot> slots;
    };

    Model() = default;
    virtual ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Looks name up in the borrowed archive and loads it; false (no message) when it is not there.
    virtual bool loadFromArchive(const std::string& name, FILE* stream, const std::vector<ArchiveEntry>& entries) = 0;

    void setupJoints();                  // bind-pose joint matrices; geometry moved into joint space
    void resetPose();                    // every joint's final matrix = its absolute matrix
    void buildDisplayLists();            // one vertex array and one display list per used slot
    // Builds the vertex arrays now and leaves the lists to compilePendingLists (or the first draw).
    void buildArraysDeferringLists();
    void compilePendingLists();          // compiles the lists left pending; nothing when none is
    bool hasPendingLists() const { return listsPending_; }

    // Renames every material's colour texture file equal to oldName (ASCII case ignored).
    void replaceTextureName(const std::string& oldName, const std::string& newName);
    // Makes each material's colour and alpha textures from the borrowed archive (0 for no name).
    void loadTexturesFromArchive(FILE* stream, const std::vector<ArchiveEntry>& entries);

    void draw();                         // full draw with materials; GL_TEXTURE_2D restored
    void drawSphereMapped();             // draw with sphere-map texture generation for S and T
    // Draws count copies, place(k) moving the model-view matrix to copy k (inside a push and pop):
    // the picture of count draws under those matrices, with each material set once for all copies.
    void drawCopies(int count, const std::function<void(int)>& place);
    void drawCopiesSphereMapped(int count, const std::function<void(int)>& place);  // the same, sphere-mapped
    bool applyFirstMaterial();           // first material slot's colours and texture; returns texturing state
    void drawGeometry();                 // geometry only: no material, texture or enable change
    static void restoreTexturing(bool enabled);  // GL_TEXTURE_2D on or off

    // Takes the geometry of coarse (a loaded model of the same materials, its lists not yet compiled)
    // as a level drawn while the model covers at most maxPixels on screen; false, taking nothing,
    // when coarse does not fit (other materials, a slot the model does not use, not loaded).
    bool addDetailLevel(Model& coarse, float maxPixels);
    size_t detailLevelCount() const { return levels_.size(); }

    bool usesDisplayLists() const;       // every used slot has a display list
    bool outsideView() const;            // the posed geometry lies wholly outside the current view volume
    // Where the posed model lies on screen: wholly outside the view volume, or else the diagonal of
    // its box's outline in pixels (infinite when part of it lies behind the eye).
    struct Footprint {
        bool outside = false;
        float pixels = 0;
    };
    Footprint footprint() const;
    int slotOfMesh(const Mesh& mesh) const;  // the mesh's slot, or -1 for a material index >= M

    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
    std::vector<Mesh> meshes;
    std::vector<Material> materials;
    std::vector<Joint> joints;
    std::vector<uint8_t> slotUsed;       // material count + 1 flags
    std::vector<MaterialSlot> slots;     // material count + 1 slots
    // Set before a load: the lists are compiled at the first draw instead of at load, so that a
    // model never drawn costs no list (start-up leaves them to the first frames).
    bool deferLists = false;
    bool hasBounds = false;              // boundsMin/Max hold the box of every slot's vertices
    float boundsMin[3] = {}, boundsMax[3] = {};

private:
    void buildArrays();
    bool listsPending_ = false;          // some slot's list is pending
    struct Copy {
        GLfloat matrix[16];              // the copy's model-view matrix
        bool seen;                       // some of it may lie inside the view
        int level;                       // its level of detail (0 = full)
    };
    std::vector<DetailLevel> levels_;    // coarser levels, finest first
    std::vector<uint8_t> drawLevels_;    // the level of each draw of the last frame, in draw order
    uint32_t levelFrame_ = 0;            // the frame drawLevels_ is being filled for
    size_t levelDraw_ = 0;               // the next draw's place in that frame
    // The level for the next draw (the next instance) of the model covering footprint on screen.
    int pickLevel(const Footprint& footprint);
    const MaterialSlot& slotRecord(int level, int slot) const;
    bool levelReady(int level) const;    // every slot of the level with triangles has its list
    std::vector<Copy> copies_;           // drawCopies' scratch, kept to spare an allocation per draw

    bool hasAlphaMaterial() const;       // some used material has an alpha-mask texture
    template <typename DrawSlots> void drawByMaterial(DrawSlots drawSlots);

    void applyMaterialColours(const Material& material) const;
    void writeCorner(const Triangle& triangle, int corner, SlotVertex& out) const;
    void drawMeshImmediate(const Mesh& mesh) const;
    template <typename DrawPart> void drawSlot(int slot, int level, bool lists, bool seen, DrawPart drawPart);
};

// When set, called with each model as it is drawn (draw, drawSphereMapped, drawGeometry, and
// each copy of drawCopies), under the model-view it is drawn with: for tools and tests that
// measure where the parts of a picture lie. Main thread.
inline void (*modelDrawWatcher)(const Model& model) = nullptr;

class Ms3dModel : public Model {
public:
    bool loadFromArchive(const std::string& name, FILE* stream, const std::vector<ArchiveEntry>& entries) override;
    // Parses a MilkShape 3D file and finishes the load (joints, pose, display lists). On failure
    // reports "Couldn't load the model <name>" through the failure handler and returns false;
    // loadError then holds the reason.
    bool parseMs3d(const uint8_t* data, size_t size, const std::string& name);
    // The same parse, reporting nothing: false with the reason in loadError.
    bool readMs3d(const uint8_t* data, size_t size);
    // Takes the model's coarser levels ("<stem>.lod<L>.ms3d") from the archive where there are any.
    void loadDetailLevels(const std::string& name, FILE* stream, const std::vector<ArchiveEntry>& entries);

    std::string loadError;               // why the last parse failed; empty after a good one
};
