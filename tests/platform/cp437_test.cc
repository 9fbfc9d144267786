// Code page 437 both ways: every glyph against the C library's own table,
// every glyph back to its byte, and the characters the glyphs also stand
// for.
#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace talno {
namespace {

// The character the C library gives for one CP437 byte: an oracle that owes
// nothing to the program's table.
char32_t LibraryGlyph(uint8_t byte) {
  iconv_t convert = iconv_open("UTF-32LE", "IBM437");
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure mark.
  EXPECT_NE(convert, reinterpret_cast<iconv_t>(-1));
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char* in_at = in;
  char* out_at = reinterpret_cast<char*>(out);
  size_t in_left = 1;
  size_t out_left = 4;
  iconv(convert, &in_at, &in_left, &out_at, &out_left);
  iconv_close(convert);
  return static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) |
                               (out[3] << 24));
}

TEST(Cp437Test, EveryHighByteIsTheLibrarysGlyphAndComesBack) {
  for (int byte = 128; byte < 256; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_EQ(glyph, LibraryGlyph(static_cast<uint8_t>(byte)))
        << "byte " << byte;
    EXPECT_EQ(UnicodeToCp437(glyph), byte) << "byte " << byte;
  }
}

TEST(Cp437Test, PrintableAsciiIsItselfAndControlsHaveNoCode) {
  for (char32_t ch = 32; ch < 127; ++ch) {
    EXPECT_EQ(UnicodeToCp437(ch), static_cast<int>(ch));
  }
  for (char32_t ch : {char32_t{0}, char32_t{10}, char32_t{27}, char32_t{127}}) {
    EXPECT_EQ(UnicodeToCp437(ch), -1)
        << "U+" << std::hex << static_cast<uint32_t>(ch);
  }
  EXPECT_EQ(UnicodeToCp437(0x20AC), -1);  // the euro sign has no cell
  EXPECT_EQ(UnicodeToCp437(0x263A), -1);  // nor does a glyph of a control
}

struct Alternative {
  char32_t ch;
  int byte;
};

class Cp437AlternativeTest : public ::testing::TestWithParam<Alternative> {};

TEST_P(Cp437AlternativeTest, TypesTheCellThatLooksTheSame) {
  const Alternative alternative = GetParam();
  EXPECT_EQ(UnicodeToCp437(alternative.ch), alternative.byte);
  // The cell itself stays its own glyph, which is not the alternative.
  const char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(alternative.byte));
  EXPECT_NE(glyph, alternative.ch);
  EXPECT_EQ(UnicodeToCp437(glyph), alternative.byte);
}

INSTANTIATE_TEST_SUITE_P(
    Alternatives, Cp437AlternativeTest,
    ::testing::Values(Alternative{0x03B2, 225},  // beta and the sharp s
                      Alternative{0x03BC, 230},  // mu and the micro sign
                      Alternative{0x2211, 228},  // summation and sigma
                      Alternative{0x2126, 234},  // ohm and omega
                      Alternative{0x2208, 238},  // element of and epsilon
                      Alternative{0x03D5, 237},  // the two small phis
                      Alternative{0x2205, 237},  // empty set and phi
                      Alternative{0x2202, 235},  // partial and delta
                      Alternative{0x2022, 249},  // the two bullets
                      Alternative{0x212B, 143},  // angstrom and A ring
                      Alternative{0x212A, 'K'}));

TEST(Cp437Test, SharpSAndMicroSignAreTheCellsOwnGlyphs) {
  EXPECT_EQ(UnicodeToCp437(0x00DF), 225);
  EXPECT_EQ(UnicodeToCp437(0x00B5), 230);
}

}  // namespace
}  // namespace talno
