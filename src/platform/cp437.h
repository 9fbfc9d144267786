// Code page 437: the glyph of every byte, and the way back from Unicode.
#ifndef TALNO_PLATFORM_CP437_H_
#define TALNO_PLATFORM_CP437_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talno {

// The Unicode character shown for a CP437 byte (all 256; byte 0 is a blank).
char32_t Cp437ToUnicode(uint8_t byte);

// The CP437 byte of a printable character (32 to 126 and the glyphs of 128
// to 255, and the characters those glyphs also stand for, such as Greek
// small beta for the sharp s), or -1 when code page 437 has none.
int UnicodeToCp437(char32_t ch);

// The nearest form in code page 437 bytes of a character that code page 437
// lacks, for typing and for import: typographic quotes and apostrophes the
// straight ones, dashes a hyphen, the ellipsis three full stops, spaces of
// other widths a blank, a letter with a mark code page 437 lacks the letter
// without it ("\u00e3" a, "\u0142" l), a ligature its letters. Empty for the
// invisible ones (soft hyphen, zero-width space). Nothing for a character
// code page 437 has (UnicodeToCp437) or one without a sensible form (the
// euro sign, Chinese characters).
std::optional<std::string_view> NearestCp437Form(char32_t ch);

// A whole string of CP437 bytes in UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);

// Appends the UTF-8 form of one character.
void AppendUtf8(char32_t ch, std::string& out);

}  // namespace talno

#endif  // TALNO_PLATFORM_CP437_H_
