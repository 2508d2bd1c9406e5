#include "player/assets/model.h"

#include <cmath>
#include <cstddef>

#include "player/assets/archive.h"
#include "player/assets/texture.h"

static_assert(sizeof(Model::SlotVertex) == 32, "slot vertices are 32 bytes, interleaved");
static_assert(offsetof(Model::SlotVertex, s) == 12 && offsetof(Model::SlotVertex, normal) == 20,
              "texture coordinates at byte 12, normals at byte 20");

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
    bool listsRefused = false;
    for (MaterialSlot& record : slots) {
        if (!record.listPending) continue;
        record.listPending = false;
        if (listsRefused) continue;
        record.displayList = glGenLists(1);
        if (record.displayList == 0) {
            listsRefused = true;  // this and every later slot draw in immediate mode
            continue;
        }
        const char* base = reinterpret_cast<const char*>(record.vertices.data());
        glNewList(record.displayList, GL_COMPILE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(SlotVertex), base);
        glTexCoordPointer(2, GL_FLOAT, sizeof(SlotVertex), base + offsetof(SlotVertex, s));
        glNormalPointer(GL_FLOAT, sizeof(SlotVertex), base + offsetof(SlotVertex, normal));
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(record.triangleCount * 3));
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glEndList();
    }
}

bool Model::usesDisplayLists() const {
    for (size_t slot = 0; slot < slots.size(); ++slot)
        if (slotUsed[slot] && slots[slot].displayList == 0) return false;
    return true;
}

void Model::drawMeshImmediate(const Mesh& mesh) const {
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
// time in immediate mode); the piece may be drawn more than once (the two alpha passes).
template <typename DrawPart>
void Model::drawSlot(int slot, bool lists, DrawPart drawPart) {
    if (lists) {
        GLuint list = slots[slot].displayList;
        drawPart([list] { glCallList(list); });
    } else {
        for (const Mesh& mesh : meshes)
            if (slotOfMesh(mesh) == slot) drawPart([this, &mesh] { drawMeshImmediate(mesh); });
    }
}

void Model::applyMaterialColours(const Material& material) const {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material.ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material.diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material.specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, material.emissive);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material.shininess);
}

void Model::draw() {
    compilePendingLists();
    bool texturing = glIsEnabled(GL_TEXTURE_2D);
    bool lists = usesDisplayLists();
    auto once = [](auto drawPiece) { drawPiece(); };
    if (!slots.empty() && slotUsed[0]) {
        glDisable(GL_TEXTURE_2D);
        drawSlot(0, lists, once);
    }
    for (size_t m = 0; m < materials.size(); ++m) {
        int slot = int(m) + 1;
        if (!slotUsed[slot]) continue;
        const Material& material = materials[m];
        applyMaterialColours(material);
        if (material.alphaTexture != 0) {
            glDisable(GL_DEPTH_TEST);
            auto twoPasses = [&material](auto drawPiece) {
                glBlendFunc(GL_DST_COLOR, GL_ZERO);
                glEnable(GL_BLEND);
                glBindTexture(GL_TEXTURE_2D, material.alphaTexture);
                drawPiece();
                glBlendFunc(GL_ONE, GL_ONE);
                glBindTexture(GL_TEXTURE_2D, material.texture);
                drawPiece();
            };
            drawSlot(slot, lists, twoPasses);
            glDisable(GL_BLEND);
            glEnable(GL_DEPTH_TEST);
        } else if (material.texture != 0) {
            glBindTexture(GL_TEXTURE_2D, material.texture);
            glEnable(GL_TEXTURE_2D);
            drawSlot(slot, lists, once);
        } else {
            glDisable(GL_TEXTURE_2D);
            drawSlot(slot, lists, once);
        }
    }
    restoreTexturing(texturing);
}

void Model::drawSphereMapped() {
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    draw();
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

bool Model::applyFirstMaterial() {
    bool texturing = glIsEnabled(GL_TEXTURE_2D);
    for (size_t slot = 1; slot < slots.size(); ++slot) {
        if (!slotUsed[slot]) continue;
        const Material& material = materials[slot - 1];
        applyMaterialColours(material);
        glBindTexture(GL_TEXTURE_2D, material.texture);
        glEnable(GL_TEXTURE_2D);
        break;
    }
    return texturing;
}

void Model::drawGeometry() {
    compilePendingLists();
    if (usesDisplayLists()) {
        for (const MaterialSlot& slot : slots)
            if (slot.displayList != 0) glCallList(slot.displayList);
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
