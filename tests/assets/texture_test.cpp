/*
 * Turns small BMP pictures into OpenGL textures and reads the texels back to compare them with the
 * source bytes. The same pictures are loaded straight from memory, by name from an archive, and
 * through a cache that hands out one texture per file; the black mark is checked separately. The
 * tests share one GL context and its binding state, so each first asserts that the context is
 * usable and deletes the textures it made.
 */
#include "player/assets/texture.h"

#include <gtest/gtest.h>

#include "player/assets/archive.h"
#include "player/assets/bmp_format.h"
#include "tests/assets/format_fixtures.h"
#include "tests/assets/gl_context.h"

// Declared outside the unnamed namespace so that it refers to the function defined elsewhere;
// inside, it would name a different, file-local function.
GlContext& gl();

namespace {

// Leaves the texture bound. Pack alignment 1 makes GL write rows without gaps: at the default 4, a
// 3-pixel row of 9 bytes would advance by 12, and a 3 by 2 picture would write 21 bytes into an
// 18-byte vector. The default is put back afterwards.
std::vector<uint8_t> readBack(GLuint texture, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> pixels(size_t(width) * height * 3);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

// Asks about whatever texture is bound at the moment, so the caller must have the right one bound.
GLint level0(GLenum what) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, what, &value);
    return value;
}

TEST(Texture, FourByTwoPictureBecomesAnRgbTextureInFileRowOrder) {
    ASSERT_TRUE(gl().ok()) << gl().error();
    std::vector<uint8_t> rgb;
    // Pixel i gets 10i+1, 10i+2, 10i+3, ending with 71, 72, 73. No value repeats, so swapped
    // channels, rows or columns all show up.
    for (int i = 0; i < 8; ++i) rgb.insert(rgb.end(), {uint8_t(10 * i + 1), uint8_t(10 * i + 2), uint8_t(10 * i + 3)});
    auto file = writeBmp24(4, 2, rgb);
    // The first pixel stored in the file is blue 3, green 2, red 1.
    ASSERT_EQ(file[54], 3);
    GLuint texture = makeTextureFromBmp(file);
    ASSERT_NE(texture, 0u);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), texture);
    EXPECT_EQ(level0(GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(level0(GL_TEXTURE_HEIGHT), 2);
    EXPECT_EQ(level0(GL_TEXTURE_INTERNAL_FORMAT), 3);  // three components, as uploaded
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    // GL's default minifying filter needs mipmaps, and a texture without them would be incomplete,
    // so the loader has to set this itself.
    EXPECT_EQ(filter, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    auto texels = readBack(texture, 4, 2);
    EXPECT_EQ(texels, rgb);  // texel (0, 0) = 1, 2, 3
    glDeleteTextures(1, &texture);
}

TEST(Texture, RowsThatNeedPaddingUploadWithoutShear) {
    ASSERT_TRUE(gl().ok()) << gl().error();
    std::vector<uint8_t> rgb;
    // Three pixels take 9 bytes, which BMP pads to 12. If the upload took the padded rows as
    // tightly packed, the second row would start 3 bytes early and shift by one pixel.
    for (int i = 0; i < 6; ++i) rgb.insert(rgb.end(), {uint8_t(i), uint8_t(100 + i), uint8_t(200 + i)});
    GLuint texture = makeTextureFromBmp(writeBmp24(3, 2, rgb));
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(readBack(texture, 3, 2), rgb);
    glDeleteTextures(1, &texture);
}

TEST(Texture, BadBytesGiveZeroAndCreateNoTextureObject) {
    ASSERT_TRUE(gl().ok()) << gl().error();
    auto good = writeBmp24(4, 2, std::vector<uint8_t>(24, 7));
    auto noMagic = good;
    noMagic[1] = 'N';
    // Rows of 12 bytes need no padding, so the 3 bytes removed are the whole last pixel.
    auto cut = std::vector<uint8_t>(good.begin(), good.end() - 3);
    for (const auto& bytes : {noMagic, cut, std::vector<uint8_t>{}}) {
        GLuint before = 0, after = 0;
        // Names generated just before and after the call act as probes. This counts on the driver
        // handing out names in sequence: had the loader kept one, after would be before + 2. The
        // first probe must stay allocated until the comparison, or its name could be handed out
        // again.
        glGenTextures(1, &before);
        EXPECT_EQ(makeTextureFromBmp(bytes), 0u);
        glGenTextures(1, &after);
        EXPECT_EQ(after, before + 1);  // no name was taken in between
        glDeleteTextures(1, &before);
        glDeleteTextures(1, &after);
    }
}

TEST(Texture, EveryArchiveRequestMakesANewTexture) {
    ASSERT_TRUE(gl().ok()) << gl().error();
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(buildArchive({{"Wood.bmp", writeBmp24(4, 4, std::vector<uint8_t>(48, 9))}, {"Junk.bmp", {1, 2, 3}}},
                             archive, error));
    auto stream = streamWith(archive);
    std::vector<ArchiveEntry> entries;
    ASSERT_TRUE(readArchiveDirectory(stream.get(), entries, error)) << error;
    GLuint first = loadArchiveTexture("Wood.bmp", stream.get(), entries);
    // Names match regardless of letter case, yet the second request still yields a separate
    // texture, so the caller has two to delete.
    GLuint second = loadArchiveTexture("wood.BMP", stream.get(), entries);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(loadArchiveTexture("Missing.bmp", stream.get(), entries), 0u);
    EXPECT_EQ(loadArchiveTexture("Junk.bmp", stream.get(), entries), 0u);
    glDeleteTextures(1, &first);
    glDeleteTextures(1, &second);
}

}  // namespace

TEST(Texture, CacheMakesOneTexturePerArchiveFile) {
    ASSERT_TRUE(gl().ok()) << gl().error();
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(buildArchive({{"Wood.bmp", writeBmp24(4, 4, std::vector<uint8_t>(48, 9))},
                              {"Brass.bmp", writeBmp24(2, 2, std::vector<uint8_t>(12, 200))},
                              {"Junk.bmp", {1, 2, 3}}},
                             archive, error));
    auto stream = streamWith(archive);
    std::vector<ArchiveEntry> entries;
    ASSERT_TRUE(readArchiveDirectory(stream.get(), entries, error)) << error;
    ArchiveTextureCache cache;
    GLuint wood = cache.load("Wood.bmp", stream.get(), entries);
    GLuint brass = cache.load("Brass.bmp", stream.get(), entries);
    EXPECT_NE(wood, 0u);
    EXPECT_NE(brass, 0u);
    EXPECT_NE(wood, brass);
    EXPECT_EQ(cache.load("wood.BMP", stream.get(), entries), wood);   // letter case ignored
    EXPECT_EQ(cache.load("Brass.bmp", stream.get(), entries), brass);
    // Junk.bmp is in the archive but cannot be decoded. Asking twice checks that a repeated
    // failure still gives 0.
    for (const char* unusable : {"Missing.bmp", "Junk.bmp", "Junk.bmp"})
        EXPECT_EQ(cache.load(unusable, stream.get(), entries), 0u) << unusable;
    // Reading the texels after all the other requests shows that the cached name still holds its
    // own picture.
    EXPECT_EQ(readBack(brass, 2, 2), std::vector<uint8_t>(12, 200));
    glDeleteTextures(1, &wood);
    glDeleteTextures(1, &brass);
}

// Only a picture with every byte 0 makes a texture marked black; a texture name made again from
// another picture loses the mark.
TEST(Texture, OnlyAnAllBlackPictureIsMarkedBlack) {
    ASSERT_TRUE(gl().ok()) << gl().error();
    struct Case {
        const char* name;
        std::vector<uint8_t> rgb;
        bool black;
    };
    std::vector<uint8_t> oneBlue(12, 0);
    // Byte 11 is the blue of the last of four pixels, so a check that stops early or skips a
    // channel would wrongly call this picture black.
    oneBlue[11] = 1;
    const Case cases[] = {
        {"black", std::vector<uint8_t>(12, 0), true},
        {"one blue byte of 1", oneBlue, false},
        {"grey", std::vector<uint8_t>(12, 128), false},
    };
    for (const Case& c : cases) {
        GLuint texture = makeTextureFromBmp(writeBmp24(2, 2, c.rgb));
        ASSERT_NE(texture, 0u) << c.name;
        EXPECT_EQ(textureIsBlack(texture), c.black) << c.name;
        // Deleting here lets GL give the black picture's name to the next case, which must then
        // not inherit the mark.
        glDeleteTextures(1, &texture);
    }
    // Zero is what a failed load returns, and it must not count as a black picture.
    EXPECT_FALSE(textureIsBlack(0));
}
