#include "platform/cp437.h"

#include <array>
#include <unordered_map>

namespace talno {
namespace {

// Glyphs of bytes 0 to 31, 127, and 128 to 255.
constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Characters that code page 437's glyphs also stand for: Greek letters and
// the mathematical signs drawn alike, and the compatibility forms that
// Unicode gives as the same character.
constexpr struct {
  char32_t ch;
  uint8_t byte;
} kAlternatives[] = {
    {0x03B2, 0xE1},  // Greek small beta, for the sharp s
    {0x03BC, 0xE6},  // Greek small mu, for the micro sign
    {0x2211, 0xE4},  // n-ary summation, for capital sigma
    {0x2126, 0xEA},  // ohm sign, for capital omega
    {0x00F0, 0xEB},  // small eth, for delta
    {0x2202, 0xEB},  // partial differential, for delta
    {0x03D5, 0xED},  // phi symbol, for small phi
    {0x2205, 0xED},  // empty set, for small phi
    {0x2300, 0xED},  // diameter sign, for small phi
    {0x03F5, 0xEE},  // lunate epsilon, for epsilon
    {0x2208, 0xEE},  // element of, for epsilon
    {0x2A7E, 0xF2},  // slanted greater-than or equal
    {0x2A7D, 0xF3},  // slanted less-than or equal
    {0x2218, 0xF8},  // ring operator, for the degree sign
    {0x2022, 0xF9},  // bullet, for the bullet operator
    {0x22C5, 0xFA},  // dot operator, for the middle dot
    {0x2713, 0xFB},  // check mark, for the square root
    {0x25AA, 0xFE},  // small black square
    {0x212B, 0x8F},  // angstrom sign, for A with ring
    {0x212A, 'K'},   // kelvin sign
};

const std::unordered_map<char32_t, uint8_t>& ReverseMap() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<char32_t, uint8_t>();
    for (int b = 0; b < 128; ++b) m->emplace(kHigh[b], uint8_t(128 + b));
    for (const auto& alternative : kAlternatives) {
      m->emplace(alternative.ch, alternative.byte);
    }
    return m;
  }();
  return *map;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) {
  if (byte < 32) return kLow[byte];
  if (byte == 127) return 0x2302;
  if (byte < 128) return byte;
  return kHigh[byte - 128];
}

int UnicodeToCp437(char32_t ch) {
  if (ch >= 32 && ch < 127) return static_cast<int>(ch);
  const auto& map = ReverseMap();
  const auto it = map.find(ch);
  return it == map.end() ? -1 : it->second;
}

void AppendUtf8(char32_t ch, std::string& out) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(Cp437ToUnicode(static_cast<uint8_t>(c)), out);
  return out;
}

}  // namespace talno
