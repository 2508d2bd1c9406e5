#include "player/shell/lyric_glyphs.h"

#include <string>

#include "player/assets/archive.h"
#include "player/assets/bmp_format.h"
#include "player/assets/lyric_glyphs_format.h"

GLuint lyricGlyphTexture[2] = {0, 0};
std::vector<uint8_t> lyricGlyphAdvances;
int lyricGlyphsGeneration = 0;

bool loadLyricGlyphs(FILE* stream, const std::vector<ArchiveEntry>& entries) {
    deleteLyricGlyphs();
    ++lyricGlyphsGeneration;
    std::vector<uint8_t> bytes;
    if (!findArchiveFile(stream, entries, lyric_glyphs::kPictureName, bytes)) return false;
    BmpImage picture;
    std::string error;
    std::vector<uint8_t> advances;
    if (!decodeBmp(bytes.data(), bytes.size(), picture, error) || !lyric_glyphs::readAdvances(picture, advances, error)) {
        std::fprintf(stderr, "korvane: %s: %s; the words are not shown\n", lyric_glyphs::kPictureName, error.c_str());
        return false;
    }
    // One channel of the picture as the texture's alpha: red the glyphs, green their outlines.
    std::vector<uint8_t> alpha(size_t(picture.width) * size_t(picture.height));
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(2, lyricGlyphTexture);
    for (int channel = 0; channel < 2; ++channel) {
        for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = picture.rgb[i * 3 + size_t(channel)];
        glBindTexture(GL_TEXTURE_2D, lyricGlyphTexture[channel]);
        // No mipmaps: the software renderer builds its code for making them at the first use, a
        // quarter of a second of start-up, and the words are drawn at about the picture's size.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, picture.width, picture.height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, 0);
    lyricGlyphAdvances = std::move(advances);
    return true;
}

void deleteLyricGlyphs() {
    if (lyricGlyphTexture[0] != 0) glDeleteTextures(2, lyricGlyphTexture);
    lyricGlyphTexture[0] = lyricGlyphTexture[1] = 0;
    lyricGlyphAdvances.clear();
}
