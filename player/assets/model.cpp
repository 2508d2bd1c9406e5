#include "player/assets/model.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

#include "player/assets/archive.h"
#include "player/assets/draw_counts.h"
#include "player/assets/texture.h"

static_assert(sizeof(Model::SlotVertex) == 32, "slot vertices are 32 bytes, interleaved");
static_assert(offsetof(Model::SlotVertex, s) == 12 && offsetof(Model::SlotVertex, normal) == 20,
              "texture coordinates at byte 12, normals at byte 20");

namespace {
std::atomic<bool> detailLevelsOn{false};   // set by the main thread; read by a model loader thread too
bool alphaPassesKeepDepthTest = false;
float nearestDepth = INFINITY;   // see nearestDrawnDepth
uint32_t detailFrame = 1;   // counts beginDetailFrame calls
// A draw at a coarser level than the draw before it waits until the model is this much smaller
// than the level's limit; it goes back to the finer level as soon as it is past the limit.
constexpr float kLevelSwitchMargin = 0.85f;

// Compiles a slot's list from its vertex array; false when GL gives no list name.
bool compileSlotList(Model::MaterialSlot& record) {
    record.displayList = glGenLists(1);
    if (record.displayList == 0) return false;
    const char* base = reinterpret_cast<const char*>(record.vertices.data());
    glNewList(record.displayList, GL_COMPILE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Model::SlotVertex), base);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Model::SlotVertex), base + offsetof(Model::SlotVertex, s));
    glNormalPointer(GL_FLOAT, sizeof(Model::SlotVertex), base + offsetof(Model::SlotVertex, normal));
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(record.triangleCount * 3));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEndList();
    return true;
}
}  // namespace

void setDetailLevelsEnabled(bool on) { detailLevelsOn.store(on, std::memory_order_relaxed); }
bool detailLevelsEnabled() { return detailLevelsOn.load(std::memory_order_relaxed); }
void setAlphaPassesKeepDepthTest(bool on) { alphaPassesKeepDepthTest = on; }
float nearestDrawnDepth() { return nearestDepth; }
void resetNearestDrawnDepth() { nearestDepth = INFINITY; }
void beginDetailFrame() { ++detailFrame; }

// GL objects (lists, textures) live as long as the context; the owner of the context releases them.
Model::~Model() = default;

void Model::setupJoints() {
    for (Joint& joint : joints) {
        joint.local = Matrix4();
        joint.local.setRotationRadians(joint.rotation);
        joint.local.setTranslation(joint.translation);
        if (joint.parent < 0 || joint.parent >= int(joints.size()))
            joint.absolute = joint.local;
        else
            joint.absolute = joints[joint.parent].absolute * joint.local;
    }
    for (Vertex& vertex : vertices) {
        if (vertex.joint < 0) continue;
        const Matrix4& absolute = joints[vertex.joint].absolute;
        absolute.inverseTranslateVector(vertex.position);
        absolute.inverseRotateVector(vertex.position);
    }
    for (Triangle& triangle : triangles) {
        for (int corner = 0; corner < 3; ++corner) {
            const Vertex& vertex = vertices[triangle.vertices[corner]];
            if (vertex.joint >= 0) joints[vertex.joint].absolute.inverseRotateVector(triangle.normals[corner]);
        }
    }
}

void Model::resetPose() {
    for (Joint& joint : joints) joint.final = joint.absolute;
}

int Model::slotOfMesh(const Mesh& mesh) const {
    if (mesh.material < 0) return 0;
    if (mesh.material < int(materials.size())) return mesh.material + 1;
    return -1;
}

// One corner as drawn: a vertex with a joint goes through the joint's final matrix, and its normal
// is rotated and made unit length (a zero-length normal is kept as stored).
void Model::writeCorner(const Triangle& triangle, int corner, SlotVertex& out) const {
    const Vertex& vertex = vertices[triangle.vertices[corner]];
    const float* stored = triangle.normals[corner];
    for (int i = 0; i < 3; ++i) {
        out.position[i] = vertex.position[i];
        out.normal[i] = stored[i];
    }
    out.s = triangle.s[corner];
    out.t = triangle.t[corner];
    if (vertex.joint < 0) return;
    const Matrix4& final = joints[vertex.joint].final;
    final.transformPoint(out.position);
    float normal[3] = {stored[0], stored[1], stored[2]};
    final.rotateVector(normal);
    float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (length > 0.0f && std::isfinite(length))
        for (int i = 0; i < 3; ++i) out.normal[i] = normal[i] / length;
}

void Model::buildArrays() {
    hasBounds = false;
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        if (!slotUsed[slot]) continue;
        MaterialSlot& record = slots[slot];
        size_t count = 0;
        for (const Mesh& mesh : meshes)
            if (slotOfMesh(mesh) == int(slot)) count += mesh.triangles.size();
        record.vertices.assign(count * 3, SlotVertex{});
        size_t next = 0;
        for (const Mesh& mesh : meshes) {
            if (slotOfMesh(mesh) != int(slot)) continue;
            for (int32_t index : mesh.triangles)
                for (int corner = 0; corner < 3; ++corner) writeCorner(triangles[index], corner, record.vertices[next++]);
        }
        record.arrayBuilt = true;
        record.triangleCount = int32_t(count);
        for (const SlotVertex& v : record.vertices) {
            for (int i = 0; i < 3; ++i) {
                if (!hasBounds || v.position[i] < boundsMin[i]) boundsMin[i] = v.position[i];
                if (!hasBounds || v.position[i] > boundsMax[i]) boundsMax[i] = v.position[i];
            }
            hasBounds = true;
        }
    }
}

void Model::buildDisplayLists() {
    buildArraysDeferringLists();
    compilePendingLists();
}

void Model::buildArraysDeferringLists() {
    buildArrays();
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        slots[slot].listPending = slotUsed[slot] != 0;
        listsPending_ = listsPending_ || slots[slot].listPending;
    }
}

void Model::compilePendingLists() {
    if (!listsPending_) return;
    // Lists do not nest: while another list is being compiled the model draws in immediate mode
    // (into that list) and keeps its own lists pending.
    GLint compiling = 0;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    if (compiling != 0) return;
    listsPending_ = false;
    bool listsRefused = false;   // once GL gives no name, this and every later slot draw in immediate mode
    auto compile = [&listsRefused](MaterialSlot& record) {
        if (!record.listPending) return;
        record.listPending = false;
        if (!listsRefused && !compileSlotList(record)) listsRefused = true;
    };
    for (MaterialSlot& record : slots) compile(record);
    for (DetailLevel& level : levels_)
        for (MaterialSlot& record : level.slots) compile(record);
}

bool Model::addDetailLevel(Model& coarse, float maxPixels) {
    if (coarse.materials.size() != materials.size() || coarse.slots.size() != slots.size() ||
        coarse.slotUsed.size() != slotUsed.size())
        return false;
    for (size_t slot = 0; slot < slots.size(); ++slot)
        if (coarse.slotUsed[slot] && (!slotUsed[slot] || !coarse.slots[slot].arrayBuilt)) return false;
    DetailLevel level;
    level.maxPixels = maxPixels;
    level.slots = std::move(coarse.slots);
    coarse.slots.assign(level.slots.size(), MaterialSlot{});
    for (MaterialSlot& record : level.slots) {
        record.listPending = record.triangleCount > 0 && record.displayList == 0;
        listsPending_ = listsPending_ || record.listPending;
    }
    auto finer = levels_.begin();
    while (finer != levels_.end() && finer->maxPixels > maxPixels) ++finer;
    levels_.insert(finer, std::move(level));
    return true;
}

const Model::MaterialSlot& Model::slotRecord(int level, int slot) const {
    return level == 0 ? slots[size_t(slot)] : levels_[size_t(level - 1)].slots[size_t(slot)];
}

bool Model::levelReady(int level) const {
    for (const MaterialSlot& record : levels_[size_t(level - 1)].slots)
        if (record.triangleCount > 0 && record.displayList == 0) return false;
    return true;
}

int Model::pickLevel(const Footprint& where) {
    if (levels_.empty() || !detailLevelsEnabled()) return 0;
    if (levelFrame_ != detailFrame) {
        levelFrame_ = detailFrame;
        levelDraw_ = 0;
    }
    const size_t draw = levelDraw_++;
    const int before = draw < drawLevels_.size() ? drawLevels_[draw] : 0;
    int level = 0;
    if (where.outside) {
        level = before;   // not drawn: the instance keeps what it had
    } else if (usesDisplayLists()) {
        for (int candidate = 1; candidate <= int(levels_.size()); ++candidate) {
            const float limit = levels_[size_t(candidate - 1)].maxPixels * (before >= candidate ? 1.0f : kLevelSwitchMargin);
            if (!(where.pixels <= limit) || !levelReady(candidate)) break;
            level = candidate;
        }
    }
    if (draw >= drawLevels_.size()) drawLevels_.resize(draw + 1, 0);
    drawLevels_[draw] = uint8_t(level);
    return where.outside ? 0 : level;
}

// The box's eight corners go through the projection and model-view matrices; when all of them lie
// beyond the same one of the six clip planes, so does everything inside the box, and nothing of the
// model would reach the picture. A box with a corner that is not finite is never left out, nor is a
// model drawn into a list being compiled (the matrices then are not those the list will run with);
// neither has a size on screen. The size is the diagonal of the window-space box of the corners.
Model::Footprint Model::footprint() const {
    Footprint result;
    result.pixels = INFINITY;
    if (!hasBounds) return result;
    GLint compiling = 0;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    if (compiling != 0) return result;
    GLfloat modelView[16], projection[16];
    GLint viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLfloat m[16];   // projection * modelView, column-major like GL's
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + r] * modelView[c * 4 + k];
            m[c * 4 + r] = sum;
        }
    int outside[6] = {0, 0, 0, 0, 0, 0};   // corners beyond -x, +x, -y, +y, -z, +z
    bool behindEye = false;
    float nearest = INFINITY;   // the least clip w of the corners: their eye distance in a perspective view
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {(corner & 1) ? boundsMax[0] : boundsMin[0], (corner & 2) ? boundsMax[1] : boundsMin[1],
                            (corner & 4) ? boundsMax[2] : boundsMin[2]};
        float clip[4];
        for (int r = 0; r < 4; ++r) clip[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
        for (float value : clip)
            if (!std::isfinite(value)) return result;
        for (int axis = 0; axis < 3; ++axis) {
            if (clip[axis] < -clip[3]) ++outside[axis * 2];
            if (clip[axis] > clip[3]) ++outside[axis * 2 + 1];
        }
        nearest = std::min(nearest, clip[3]);
        if (clip[3] <= 1e-6f) {
            behindEye = true;
            continue;
        }
        for (int axis = 0; axis < 2; ++axis) {
            const float window = (clip[axis] / clip[3] * 0.5f + 0.5f) * float(viewport[2 + axis]);
            lo[axis] = std::min(lo[axis], window);
            hi[axis] = std::max(hi[axis], window);
        }
    }
    for (int count : outside)
        if (count == 8) result.outside = true;
    if (!behindEye) result.pixels = std::hypot(hi[0] - lo[0], hi[1] - lo[1]);
    if (!result.outside) nearestDepth = std::min(nearestDepth, std::max(nearest, 0.0f));
    return result;
}

bool Model::outsideView() const { return footprint().outside; }

bool Model::usesDisplayLists() const {
    for (size_t slot = 0; slot < slots.size(); ++slot)
        if (slotUsed[slot] && slots[slot].displayList == 0) return false;
    return true;
}

void Model::drawMeshImmediate(const Mesh& mesh) const {
    drawCounts.draws += 1;
    drawCounts.triangles += int64_t(mesh.triangles.size());
    glBegin(GL_TRIANGLES);
    for (int32_t index : mesh.triangles) {
        for (int corner = 0; corner < 3; ++corner) {
            SlotVertex v;
            writeCorner(triangles[index], corner, v);
            glTexCoord2f(v.s, v.t);
            glNormal3fv(v.normal);
            glVertex3fv(v.position);
        }
    }
    glEnd();
}

// Draws one slot through drawPart, which draws a piece of it (the slot's list, or one mesh at a
// time in immediate mode); the piece may be drawn more than once (the two alpha passes). A slot not
// seen still goes through drawPart, with no geometry, so that the state it leaves is the same.
template <typename DrawPart>
void Model::drawSlot(int slot, int level, bool lists, bool seen, DrawPart drawPart) {
    const MaterialSlot& record = slotRecord(lists ? level : 0, slot);
    if (!seen || (lists && record.displayList == 0)) {   // not in view, or a level leaves the slot empty
        drawCounts.culledTriangles += record.triangleCount;
        drawPart([] {});
    } else if (lists) {
        GLuint list = record.displayList;
        const int32_t triangles = record.triangleCount;
        drawPart([list, triangles] {
            drawCounts.draws += 1;
            drawCounts.triangles += triangles;
            glCallList(list);
        });
    } else {
        for (const Mesh& mesh : meshes)
            if (slotOfMesh(mesh) == slot) drawPart([this, &mesh] { drawMeshImmediate(mesh); });
    }
}

void Model::applyMaterialColours(const Material& material) const {
    drawCounts.materials += 1;
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material.ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material.diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material.specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, material.emissive);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material.shininess);
}

// Every used slot in order, each under its material's colours and texturing; drawSlots(slot,
// passes) draws the slot's geometry through passes, which sets each pass's blending and texture
// around a piece of it. GL_TEXTURE_2D is restored afterwards.
template <typename DrawSlots>
void Model::drawByMaterial(DrawSlots drawSlots) {
    const bool texturing = glIsEnabled(GL_TEXTURE_2D);
    auto once = [](auto drawPiece) { drawPiece(); };
    if (!slots.empty() && slotUsed[0]) {
        glDisable(GL_TEXTURE_2D);
        drawSlots(0, once);
    }
    for (size_t m = 0; m < materials.size(); ++m) {
        int slot = int(m) + 1;
        if (!slotUsed[slot]) continue;
        const Material& material = materials[m];
        applyMaterialColours(material);
        if (material.alphaTexture != 0) {
            if (alphaPassesKeepDepthTest)
                glDepthMask(GL_FALSE);
            else
                glDisable(GL_DEPTH_TEST);
            auto twoPasses = [&material](auto drawPiece) {
                glBlendFunc(GL_DST_COLOR, GL_ZERO);
                glEnable(GL_BLEND);
                glBindTexture(GL_TEXTURE_2D, material.alphaTexture);
                drawPiece();
                glBlendFunc(GL_ONE, GL_ONE);
                glBindTexture(GL_TEXTURE_2D, material.texture);
                drawCounts.textureBinds += 2;
                // The colour pass adds the texture times the lit colour: nothing for a black
                // texture (the floor shadows), so it is left out.
                if (!textureIsBlack(material.texture)) drawPiece();
            };
            drawSlots(slot, twoPasses);
            glDisable(GL_BLEND);
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
        } else if (material.texture != 0) {
            glBindTexture(GL_TEXTURE_2D, material.texture);
            drawCounts.textureBinds += 1;
            glEnable(GL_TEXTURE_2D);
            drawSlots(slot, once);
        } else {
            glDisable(GL_TEXTURE_2D);
            drawSlots(slot, once);
        }
    }
    restoreTexturing(texturing);
}

void Model::draw() {
    if (modelDrawWatcher != nullptr) modelDrawWatcher(*this);
    compilePendingLists();
    drawCounts.modelDraws += 1;
    const bool lists = usesDisplayLists();
    const Footprint where = footprint();
    const int level = pickLevel(where);
    drawByMaterial([&](int slot, auto passes) { drawSlot(slot, level, lists, !where.outside, passes); });
}

bool Model::hasAlphaMaterial() const {
    for (size_t m = 0; m < materials.size(); ++m)
        if (slotUsed[m + 1] && materials[m].alphaTexture != 0) return true;
    return false;
}

// Each copy's model-view matrix and whether it is seen are taken once; then every material is set
// once and the copies' pieces of its slot drawn under their own matrices. The picture is that of
// the copies drawn one after another, as long as nothing is blended: a model with an alpha-masked
// material (drawn without the depth test), or one drawn into a list being compiled (the matrices
// read back would not be those the list runs with) or without lists, is drawn copy by copy.
void Model::drawCopies(int count, const std::function<void(int)>& place) {
    if (count <= 0) return;
    compilePendingLists();
    GLint compiling = 0;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    if (compiling != 0 || !usesDisplayLists() || hasAlphaMaterial()) {
        for (int k = 0; k < count; ++k) {
            glPushMatrix();
            place(k);
            draw();
            glPopMatrix();
        }
        return;
    }
    copies_.resize(size_t(count));
    for (int k = 0; k < count; ++k) {
        glPushMatrix();
        place(k);
        if (modelDrawWatcher != nullptr) modelDrawWatcher(*this);
        glGetFloatv(GL_MODELVIEW_MATRIX, copies_[size_t(k)].matrix);
        const Footprint where = footprint();
        copies_[size_t(k)].seen = !where.outside;
        copies_[size_t(k)].level = pickLevel(where);
        glPopMatrix();
    }
    drawCounts.modelDraws += count;
    drawByMaterial([this](int slot, auto passes) {
        for (const Copy& copy : copies_) {
            drawSlot(slot, copy.level, true, copy.seen, [&copy, &passes](auto drawPiece) {
                if (!copy.seen) return;   // nothing to draw, and no pass sets state of its own here
                passes([&copy, &drawPiece] {
                    glPushMatrix();
                    glLoadMatrixf(copy.matrix);
                    drawPiece();
                    glPopMatrix();
                });
            });
        }
    });
}

namespace {
// Runs a draw with sphere-map texture generation for S and T switched on.
template <typename Draw>
void sphereMapped(Draw draw) {
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    draw();
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}
}  // namespace

void Model::drawCopiesSphereMapped(int count, const std::function<void(int)>& place) {
    sphereMapped([&] { drawCopies(count, place); });
}

void Model::drawSphereMapped() {
    sphereMapped([&] { draw(); });
}

bool Model::applyFirstMaterial() {
    bool texturing = glIsEnabled(GL_TEXTURE_2D);
    for (size_t slot = 1; slot < slots.size(); ++slot) {
        if (!slotUsed[slot]) continue;
        const Material& material = materials[slot - 1];
        applyMaterialColours(material);
        glBindTexture(GL_TEXTURE_2D, material.texture);
        drawCounts.textureBinds += 1;
        glEnable(GL_TEXTURE_2D);
        break;
    }
    return texturing;
}

void Model::drawGeometry() {
    if (modelDrawWatcher != nullptr) modelDrawWatcher(*this);
    compilePendingLists();
    drawCounts.modelDraws += 1;
    const Footprint where = footprint();
    const int level = pickLevel(where);
    if (where.outside) {
        for (const MaterialSlot& slot : slots) drawCounts.culledTriangles += slot.triangleCount;
        return;
    }
    if (usesDisplayLists()) {
        for (const MaterialSlot& slot : level == 0 ? slots : levels_[size_t(level - 1)].slots) {
            if (slot.displayList == 0) continue;
            drawCounts.draws += 1;
            drawCounts.triangles += slot.triangleCount;
            glCallList(slot.displayList);
        }
        return;
    }
    for (const Mesh& mesh : meshes)
        if (slotOfMesh(mesh) >= 0) drawMeshImmediate(mesh);
}

void Model::restoreTexturing(bool enabled) {
    if (enabled)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
}

void Model::replaceTextureName(const std::string& oldName, const std::string& newName) {
    for (Material& material : materials)
        if (!material.textureFile.empty() && equalsIgnoringAsciiCase(material.textureFile.c_str(), oldName.c_str()))
            material.textureFile = newName;
}

void Model::loadTexturesFromArchive(FILE* stream, const std::vector<ArchiveEntry>& entries) {
    for (Material& material : materials) {
        material.texture = material.textureFile.empty() ? 0 : loadArchiveTexture(material.textureFile, stream, entries);
        material.alphaTexture = material.alphaFile.empty() ? 0 : loadArchiveTexture(material.alphaFile, stream, entries);
    }
}
