// The song's words on screen: the line being sung and the next one, the sung part of the line in
// its own colour from the moment each syllable begins, on a dark band with outlined letters. They
// stand under the song's fill bar at the top of the picture, above the band on stage (which the
// camera keeps in the middle and lower part) and clear of the HUD line at the bottom left. A page
// break clears them; a jump or a pause shows the line of the song's time now. The lines are laid
// out once each (lyric_layout.h) and drawn from that every frame. Main thread.
#pragma once

#include "player/music/lyrics.h"
#include "player/shell/lyric_layout.h"

// The colours of the words not yet sung, of the sung part, and of the next line (red, green, blue).
constexpr float kUnsungColour[3] = {1.0f, 1.0f, 1.0f};
constexpr float kSungColour[3] = {1.0f, 0.72f, 0.1f};
constexpr float kNextLineColour[3] = {0.78f, 0.78f, 0.78f};
// The HUD line's colour where it is drawn with the words' letters.
constexpr float kHudColour[3] = {1.0f, 0.8f, 0.3f};

// The words shown from now on (the loaded song's; none without words), with nothing laid out yet.
void setShowLyrics(Lyrics lyrics);
// The words shown.
const Lyrics& showLyrics();
// Reads the words of the loaded song (none without one) and shows them; a karaoke title becomes
// the song's name on the HUD.
void showSongLyrics();

// The words at the song's time now, when lyricsShown is 1 and the song has words.
void drawLyrics();
// The words at music time `at` of the song, into the current viewport.
void drawLyricsAt(MUSIC_TIME at);
// The HUD line at (x, y) of the 640 x 480 text space (y from the top, the bottom of its letters'
// cells) at the HUD font's scale, with the words' letters and an outline, when it holds letters
// beyond ASCII, which the HUD's font lacks (a karaoke title, a song's file name); false, drawing
// nothing, for a plain ASCII line (the HUD's font draws it) or without the words' letters.
bool drawWideHudText(int x, int y, float scale, const char* text);
// Draws words once with every state drawLyrics uses (the software renderer builds its code for a
// state at its first draw), so that the first line of a song does not stall the show.
void warmUpLyricsDrawing();
