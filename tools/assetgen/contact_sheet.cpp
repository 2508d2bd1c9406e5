// korvane-contact-sheet: draws every model of the archive alone, from one fixed viewing
// direction, with the player's lights and render state, into tiles of PNG contact sheets.
//
//   korvane-contact-sheet ARCHIVE.ZRC OUT_FOLDER [--tile PIXELS] [--columns N] [--rows N]
//
// Each sheet "sheet-NN.png" comes with "sheet-NN.txt", the model names tile by tile (left to
// right, top to bottom). The camera looks from the front, a little from the right and above,
// and stands back far enough to fit the model's bounding sphere. It also writes "stage-*.png":
// the models placed on stage as the player's drawing places them, seen from several of its
// camera views (1024 x 768), and the two HUD font pictures as "Font0.png" and "Font1.png".
// Runs on SDL's offscreen driver.
#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "player/assets/archive.h"
#include "player/assets/bmp_format.h"
#include "player/assets/model.h"
#include "tools/assetgen/asset_set.h"
#include "tools/assetgen/stage_preview.h"

namespace {

// Lets a unique_ptr close a stdio file on whichever path leaves the function.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};

// Writes 8-bit RGB from a tightly packed buffer of width x height x 3 bytes whose first row is the
// bottom one. Returns false when the file can't be opened or libpng reports an error.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbBottomUp) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // Copes with either pointer being null, so one call covers both ways the setup can fail.
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // libpng reports errors by jumping back here with a non-zero value, so this must be set before
    // the calls below that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG stores the top row first, so the rows go out from the last to the first: for a height of
    // 768, from row 767 down to row 0.
    for (int y = height - 1; y >= 0; --y)
        png_write_row(png, const_cast<png_bytep>(&rgbBottomUp[size_t(y) * size_t(width) * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Textures of shiny parts, which the instruments draw sphere-mapped.
bool drawnSphereMapped(const Model& model) {
    // One matching material is enough to have the whole model drawn sphere-mapped.
    static const char* const shiny[] = {"Chrome.bmp", "Brass.bmp", "Bronze.bmp", "Silver.bmp", "GoldLacquer.bmp", "Glass.bmp"};
    for (const Model::Material& m : model.materials)
        for (const char* s : shiny)
            if (m.textureFile == s) return true;
    return false;
}

// Needs a current GL context. Called once: the tiles change just the viewport and the matrices
// themselves, and otherwise build on this state.
void setRenderState() {
    glClearColor(0.16f, 0.16f, 0.2f, 1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    // Chooses how coordinates would be generated but does not switch generation on; the same goes
    // for the blend function below, as blending is not enabled here.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    // Keeps normals at unit length after the modelview matrix is applied, so that a scale in it
    // doesn't change the brightness.
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // The player's three lights, fixed to the viewer as its start view leaves them.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // OpenGL transforms a light's position by the modelview matrix current when the position is
    // set, and keeps the result in eye space. The view must therefore be loaded before the loop
    // below, and each tile's own gluLookAt later leaves the lights where they are relative to the
    // camera.
    gluLookAt(0, 50, 50, 0, 0, 0, 0, 1, 0);
    // The other two lights keep OpenGL's default black specular colour, so highlights come from
    // light 0 alone.
    const GLfloat specular[] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    // One row per light: ambient, diffuse, position. The last 1 in each position makes it a point
    // in space, not a direction.
    const GLfloat lights[3][3][4] = {{{0.25f, 0.25f, 0.25f, 1}, {1, 1, 1, 1}, {15, 75, 5, 1}},
                                     {{0.025f, 0.025f, 0.025f, 1}, {0.5f, 0.5f, 1, 1}, {-25, 5, 25, 1}},
                                     {{0.25f, 0.25f, 0.25f, 1}, {1, 1, 1, 1}, {-15, 45, 35, 1}}};
    for (int i = 0; i < 3; ++i) {
        GLenum light = GLenum(GL_LIGHT0 + i);
        glLightfv(light, GL_AMBIENT, lights[i][0]);
        glLightfv(light, GL_DIFFUSE, lights[i][1]);
        glLightfv(light, GL_POSITION, lights[i][2]);
        glEnable(light);
    }
}

}  // namespace

// Draws the sheets first, then the stage views, then the font pictures, all from one open archive.
// Returns 2 for a wrong command line and 1 for a failure that ends the run; a model that can't be
// loaded is reported, leaves its tile blank and does not change the status.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: korvane-contact-sheet ARCHIVE.ZRC OUT_FOLDER [--tile PIXELS] [--columns N] [--rows N]\n");
        return 2;
    }
    std::string archivePath = argv[1], outDir = argv[2];
    int tile = 256, columns = 6, rows = 4;
    // Options are read in pairs: an unknown one is skipped with its value, and a last one without
    // a value is ignored. Text that is not a number reads as 0 and is clamped to the lowest value,
    // so "--tile abc" gives 32.
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        int v = std::atoi(argv[i + 1]);
        if (a == "--tile") tile = std::clamp(v, 32, 1024);
        if (a == "--columns") columns = std::clamp(v, 1, 16);
        if (a == "--rows") rows = std::clamp(v, 1, 16);
    }
    FILE* rawStream = nullptr;
    std::vector<ArchiveEntry> entries;
    std::string error;
    if (!openArchive(archivePath, rawStream, entries, error)) {
        std::fprintf(stderr, "korvane-contact-sheet: %s\n", error.c_str());
        return 1;
    }
    // Takes over the open stream, which the lookups below read from until main returns.
    std::unique_ptr<FILE, FileCloser> stream(rawStream);

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "korvane-contact-sheet: %s\n", SDL_GetError());
        return 1;
    }
    // The defaults give 256 x 6 = 1536 by 256 x 4 = 1024. The lower limits make room for the 1024
    // x 768 stage views; a smaller sheet is written at that size with its unused part left in the
    // clear colour.
    int width = std::max(tile * columns, 1024), height = std::max(tile * rows, 768);
    SDL_Window* window = SDL_CreateWindow("contact sheet", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "korvane-contact-sheet: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(window, context);
    setRenderState();

    std::vector<std::string> names = assetgen::modelNames();
    const int perSheet = columns * rows;
    int sheets = 0;
    // The last sheet may be partly filled: with 24 tiles to a sheet, 50 models make 3 sheets.
    for (size_t first = 0; first < names.size(); first += size_t(perSheet), ++sheets) {
        glViewport(0, 0, width, height);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        std::string index;
        for (int k = 0; k < perSheet && first + size_t(k) < names.size(); ++k) {
            const std::string& name = names[first + size_t(k)];
            // Noted before loading, so the text still matches the tiles when a model is missing.
            index += name + "\n";
            Ms3dModel model;
            if (!model.loadFromArchive(name, stream.get(), entries)) {
                std::fprintf(stderr, "korvane-contact-sheet: %s is not in the archive\n", name.c_str());
                continue;
            }
            model.loadTexturesFromArchive(stream.get(), entries);
            // Starts inside out, so the first vertex replaces both ends.
            float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
            for (const Model::Vertex& v : model.vertices)
                for (int i = 0; i < 3; ++i) {
                    lo[i] = std::min(lo[i], v.position[i]);
                    hi[i] = std::max(hi[i], v.position[i]);
                }
            float centre[3], radius = 0;
            for (int i = 0; i < 3; ++i) {
                centre[i] = (lo[i] + hi[i]) * 0.5f;
                // Sums the squares of half the box's sides; the root is half its diagonal. Sides
                // of 3, 6 and 0 give 2.25 + 9 = 11.25, a radius of about 3.35.
                radius += (hi[i] - lo[i]) * (hi[i] - lo[i]) * 0.25f;
            }
            // The lower limit keeps the near plane and the distance above zero for a model shrunk
            // to a point.
            radius = std::max(std::sqrt(radius), 0.01f);
            int col = k % columns, row = k / columns;
            // GL counts y from the bottom, while rows are counted from the top. With the default
            // sizes, k = 8 is column 2, row 1, and its tile starts at x = 512, y = 1024 - 512 =
            // 512.
            glViewport(col * tile, height - (row + 1) * tile, tile, tile);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            gluPerspective(30, 1, radius * 0.05, radius * 20);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            // One fixed viewing direction: from the front, a little right and above.
            const float dir[3] = {0.45f, 0.35f, 0.82f};
            // A sphere just touches the sides of a 30 degree view at radius / sin(15), about 3.86
            // radii away; the 1.05 adds a margin. At some 4.05 radii the sphere lies well between
            // the near plane at 0.05 and the far plane at 20 radii.
            float distance = radius / std::sin(15.0f * 3.14159265f / 180) * 1.05f;
            gluLookAt(centre[0] + dir[0] * distance, centre[1] + dir[1] * distance, centre[2] + dir[2] * distance,
                      centre[0], centre[1], centre[2], 0, 1, 0);
            if (drawnSphereMapped(model))
                model.drawSphereMapped();
            else
                model.draw();
        }
        glFinish();
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
        // By default each row read back is padded to a multiple of 4 bytes. A width of 1025 would
        // then take 3076 bytes a row instead of the 3075 that the buffer and writePng count on.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        char stem[64];
        // The stem starts with the slash that joins it to the output folder, which must already
        // exist. The loop raises sheets after its body, hence the + 1.
        std::snprintf(stem, sizeof stem, "/sheet-%02d", sheets + 1);
        if (!writePng(outDir + stem + ".png", width, height, pixels) ||
            !writeWholeFile(outDir + stem + ".txt", index.data(), index.size(), error)) {
            std::fprintf(stderr, "korvane-contact-sheet: cannot write %s%s.png\n", outDir.c_str(), stem);
            return 1;
        }
    }
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::string> views;
    // Draws into the same window, so it runs once the sheets have been read back. Picture i
    // belongs to the name views[i].
    if (!assetgen::renderStagePreview(stream.get(), entries, 1024, 768, pictures, views, error)) {
        std::fprintf(stderr, "korvane-contact-sheet: %s\n", error.c_str());
        return 1;
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (!writePng(outDir + "/stage-" + views[i] + ".png", 1024, 768, pictures[i])) {
            std::fprintf(stderr, "korvane-contact-sheet: cannot write %s/stage-%s.png\n", outDir.c_str(), views[i].c_str());
            return 1;
        }
    }
    for (const char* font : {"Font0", "Font1"}) {
        std::vector<uint8_t> bytes;
        BmpImage picture;
        // Each step needs the one before it, and the chain stops at the first that fails. The
        // decoded rows are handed over bottom first, as writePng expects.
        if (!findArchiveFile(stream.get(), entries, std::string(font) + ".bmp", bytes) ||
            !decodeBmp(bytes.data(), bytes.size(), picture, error) ||
            !writePng(outDir + "/" + font + ".png", picture.width, picture.height, picture.rgb)) {
            std::fprintf(stderr, "korvane-contact-sheet: cannot show %s.bmp\n", font);
            return 1;
        }
    }
    std::printf("%d contact sheets of %zu models and %zu stage views in %s\n", sheets, names.size(), views.size(), outDir.c_str());
    // The context goes before its window, and both before SDL itself is shut down.
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
