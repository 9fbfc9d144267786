// Code page 437: the glyph of every byte, and the way back from Unicode.
#ifndef TALNO_PLATFORM_CP437_H_
#define TALNO_PLATFORM_CP437_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace talno {

// The Unicode character shown for a CP437 byte (all 256; byte 0 is a blank).
char32_t Cp437ToUnicode(uint8_t byte);

// The CP437 byte of a printable character (32 to 126 and the glyphs of 128
// to 255, and the characters those glyphs also stand for, such as Greek
// small beta for the sharp s), or -1 when code page 437 has none.
int UnicodeToCp437(char32_t ch);

// A whole string of CP437 bytes in UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);

// Appends the UTF-8 form of one character.
void AppendUtf8(char32_t ch, std::string& out);

}  // namespace talno

#endif  // TALNO_PLATFORM_CP437_H_
