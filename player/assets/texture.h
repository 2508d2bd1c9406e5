// BMP pictures from the asset archive as OpenGL textures. Main thread, GL context current.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "player/assets/archive_format.h"

// Makes a new RGB texture (linear filters, no mipmaps) from a BMP file's bytes and leaves it
// bound to GL_TEXTURE_2D; texture row 0 is the first row the file stores. Returns 0, creating no
// texture object, for bytes that are not a BMP or whose sizes do not fit them.
GLuint makeTextureFromBmp(const uint8_t* data, size_t size);
GLuint makeTextureFromBmp(const std::vector<uint8_t>& bytes);
// True for a texture makeTextureFromBmp made whose every pixel is black (0, 0, 0).
bool textureIsBlack(GLuint texture);

// Looks name up in the open archive and makes a texture of it; 0 when the name is not there or the
// file is not a usable BMP. Every call makes a new texture object (there is no cache).
GLuint loadArchiveTexture(const std::string& name, FILE* stream, const std::vector<ArchiveEntry>& entries);

// One texture per archive file for a set of models loaded together: a name asked for again (ASCII
// case ignored) gets the texture made the first time, so that a picture many models share is
// read, decoded and uploaded once.
class ArchiveTextureCache {
public:
    // The texture of name (0 when it is not there or not a usable BMP), made on the first request.
    GLuint load(const std::string& name, FILE* stream, const std::vector<ArchiveEntry>& entries);

private:
    std::unordered_map<std::string, GLuint> made_;   // lower-case name -> texture (0 = unusable)
};
