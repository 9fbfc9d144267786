#include "platform/terminal/glyphs.h"

#include <curses.h>
#include <term.h>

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

// The line-drawing character of VT100 letter `letter` as the terminal has
// it: the byte its acsc pairs with the letter, in the line-drawing set; or,
// where its set has none, the plain character that stands in for it.
Glyph InTerminalSet(char letter) {
  const char* pairs = tigetstr("acsc");
  const char* enter = tigetstr("smacs");
  const auto usable = [](const char* text) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): tigetstr's mark for none.
    return text != nullptr && text != reinterpret_cast<char*>(-1) &&
           text[0] != '\0';
  };
  if (usable(pairs) && usable(enter)) {
    for (size_t at = 0; pairs[at] != '\0' && pairs[at + 1] != '\0'; at += 2) {
      if (pairs[at] == letter) {
        return {static_cast<wchar_t>(static_cast<unsigned char>(pairs[at + 1])),
                static_cast<unsigned>(A_ALTCHARSET)};
      }
    }
  }
  switch (letter) {
    case 'x':
      return {L'|', 0};
    case 'q':
      return {L'-', 0};
    case 'a':
      return {L':', 0};
    case '0':
      return {L'#', 0};
    default:
      return {L'+', 0};  // the corners and tees
  }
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
      if ((attrs & A_ALTCHARSET) != 0 && chars[0] > 0 && chars[0] < 128) {
        glyph = InTerminalSet(static_cast<char>(chars[0]));
      }
    }  // else the '?' of Glyph
  }
  return glyphs;
}

}  // namespace talno
