// The lyrics' glyph picture as GL textures: "LyricGlyphs.bmp" from the asset archive (see
// player/assets/lyric_glyphs_format.h) made into two alpha textures, the glyphs and their
// outlines, with every cell's advance. Main thread, with the GL context current.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "player/assets/archive_format.h"

// The textures: 0 the glyphs' coverage, 1 their outlines; 0 when the picture is missing or broken.
extern GLuint lyricGlyphTexture[2];
// Each cell's advance in pixels of the picture; empty when the picture is missing or broken.
extern std::vector<uint8_t> lyricGlyphAdvances;
// Counts the loads: GL objects made for an earlier count belong to a context that is gone.
extern int lyricGlyphsGeneration;

// Loads the picture from the open archive into the textures.
// A missing picture leaves both at 0 and the words undrawn; a broken one says why on standard
// error too. False in both cases.
bool loadLyricGlyphs(FILE* stream, const std::vector<ArchiveEntry>& entries);
// Deletes the textures (the window teardown calls this while the context lives).
void deleteLyricGlyphs();
