// How each code page 437 byte is drawn on the terminal: its Unicode
// character where the locale can show it, else the line-drawing character
// closest in shape (boxes and blocks), else '?'.
#ifndef TALNO_PLATFORM_TERMINAL_GLYPHS_H_
#define TALNO_PLATFORM_TERMINAL_GLYPHS_H_

#include <vector>

namespace talno {

// How one CP437 byte is drawn: a character and extra attributes (ncurses
// attr_t bits: the line-drawing set, whose characters are then the bytes
// the terminal's set has for them).
struct Glyph {
  wchar_t ch = L'?';
  unsigned attrs = 0;
};

// The glyphs of all 256 bytes in the current locale, by byte. Needs the
// ncurses screen started (the line-drawing set is the terminal's).
std::vector<Glyph> BuildGlyphs();

}  // namespace talno

#endif  // TALNO_PLATFORM_TERMINAL_GLYPHS_H_
