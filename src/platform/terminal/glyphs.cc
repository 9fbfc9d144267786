#include "platform/terminal/glyphs.h"

#include <curses.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "platform/cp437.h"

namespace talno {
namespace {

// The line-drawing character closest in shape to a CP437 box or block
// character, for terminals whose locale cannot show the real one.
const cchar_t* LineDrawingFor(uint8_t byte) {
  // By the VT100 letter of the line-drawing character.
  static constexpr struct {
    char letter;
    const char* bytes;
  } kShapes[] = {
      {'x', "\xB3\xBA"},              // │ ║
      {'q', "\xC4\xCD"},              // ─ ═
      {'u', "\xB4\xB5\xB6\xB9"},      // ┤ ╡ ╢ ╣
      {'t', "\xC3\xC6\xC7\xCC"},      // ├ ╞ ╟ ╠
      {'w', "\xC2\xCB\xD1\xD2"},      // ┬ ╦ ╤ ╥
      {'v', "\xC1\xCA\xCF\xD0"},      // ┴ ╩ ╧ ╨
      {'n', "\xC5\xCE\xD7\xD8"},      // ┼ ╬ ╫ ╪
      {'k', "\xBF\xB7\xB8\xBB"},      // ┐ ╖ ╕ ╗
      {'j', "\xD9\xBC\xBD\xBE"},      // ┘ ╝ ╜ ╛
      {'l', "\xDA\xC9\xD5\xD6"},      // ┌ ╔ ╒ ╓
      {'m', "\xC0\xC8\xD3\xD4"},      // └ ╚ ╙ ╘
      {'a', "\xB0\xB1\xB2"},          // ░ ▒ ▓
      {'0', "\xDB\xDC\xDD\xDE\xDF"},  // █ ▄ ▌ ▐ ▀
  };
  if (byte == 0) return nullptr;
  for (const auto& shape : kShapes) {
    if (std::strchr(shape.bytes, byte) != nullptr) {
      return NCURSES_WACS(shape.letter);
    }
  }
  return nullptr;
}

// Whether the locale can write the character as one column.
bool Showable(char32_t ch) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const auto wide = static_cast<wchar_t>(ch);
  return std::wcrtomb(bytes, wide, &state) != static_cast<size_t>(-1) &&
         ::wcwidth(wide) == 1;
}

}  // namespace

std::vector<Glyph> BuildGlyphs() {
  std::vector<Glyph> glyphs(256);
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t ch = Cp437ToUnicode(static_cast<uint8_t>(byte));
    Glyph& glyph = glyphs[byte];
    if (ch < 127 || Showable(ch)) {
      glyph.ch = static_cast<wchar_t>(ch);
    } else if (const cchar_t* line = LineDrawingFor(static_cast<uint8_t>(byte));
               line != nullptr) {
      wchar_t chars[CCHARW_MAX + 1] = {};
      attr_t attrs = 0;
      short pair = 0;
      getcchar(line, chars, &attrs, &pair, nullptr);
      glyph.ch = chars[0];
      glyph.attrs = static_cast<unsigned>(attrs);
    }  // else the '?' of Glyph
  }
  return glyphs;
}

}  // namespace talno
