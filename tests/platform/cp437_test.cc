// Code page 437 both ways: every glyph against the C library's own table,
// every glyph back to its byte, the characters the glyphs also stand for,
// and the nearest forms of characters code page 437 lacks.
#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <optional>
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

struct NearestCase {
  char32_t ch;
  const char* form;  // code page 437 bytes
};

class Cp437NearestTest : public ::testing::TestWithParam<NearestCase> {};

TEST_P(Cp437NearestTest, TakesTheFormOfTheSameMeaning) {
  const std::optional<std::string_view> form = NearestCp437Form(GetParam().ch);
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(*form, GetParam().form);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Cp437NearestTest,
    ::testing::Values(
        NearestCase{0x2019, "'"}, NearestCase{0x2018, "'"},    // quotes
        NearestCase{0x201C, "\""}, NearestCase{0x201E, "\""},  // double
        NearestCase{0x2013, "-"}, NearestCase{0x2014, "-"},    // dashes
        NearestCase{0x2212, "-"},                              // minus sign
        NearestCase{0x2026, "..."},                            // ellipsis
        NearestCase{0x202F, " "}, NearestCase{0x2009, " "},    // spaces
        NearestCase{0x00AD, ""}, NearestCase{0x200B, ""},      // invisible
        NearestCase{0x00E3, "a"}, NearestCase{0x0151, "o"},    // ã ő
        NearestCase{0x0142, "l"}, NearestCase{0x015B, "s"},    // ł ś
        NearestCase{0x0110, "D"}, NearestCase{0x00F8, "o"},    // Đ ø
        NearestCase{0x0153, "oe"}, NearestCase{0x1E9E, "SS"},  // œ ẞ
        // A mark code page 437 has is kept: ǟ ä, ấ â, ǖ ü.
        NearestCase{0x01DF, "\x84"}, NearestCase{0x1EA5, "\x83"},
        NearestCase{0x01D6, "\x81"}));

TEST(Cp437Test, WhatCodePage437HasOrCannotShowHasNoNearestForm) {
  for (char32_t ch : {char32_t{'a'}, char32_t{0x00E9}, char32_t{0x00A0},
                      char32_t{0x2022}, char32_t{0x20AC}, char32_t{0x4E2D},
                      char32_t{0x263A}, char32_t{0x1F600}}) {
    EXPECT_FALSE(NearestCp437Form(ch).has_value())
        << "U+" << std::hex << static_cast<uint32_t>(ch);
  }
}

// Every form stands for a character code page 437 lacks, and is made of
// printable code page 437 characters only.
TEST(Cp437Test, EveryNearestFormIsPrintableTextForACharacterCp437Lacks) {
  int forms = 0;
  for (char32_t ch = 0; ch < 0x30000; ++ch) {
    const std::optional<std::string_view> form = NearestCp437Form(ch);
    if (!form) continue;
    ++forms;
    EXPECT_LT(UnicodeToCp437(ch), 0)
        << "U+" << std::hex << static_cast<uint32_t>(ch);
    for (char c : *form) {
      const auto byte = static_cast<uint8_t>(c);
      EXPECT_TRUE(byte >= 32 && byte != 127 && byte != '?')
          << "U+" << std::hex << static_cast<uint32_t>(ch);
    }
  }
  EXPECT_GT(forms, 500);
}

// The C library's transliteration (C.UTF-8 to ASCII), an oracle that owes
// nothing to the program's table; nullopt when it has none. The library
// takes its rules from the program's locale, set here for the call.
std::optional<std::string> LibraryTransliteration(char32_t ch) {
  const std::string before = setlocale(LC_CTYPE, nullptr);
  EXPECT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr) << "no C.UTF-8 locale";
  std::string utf8;
  AppendUtf8(ch, utf8);
  iconv_t convert = iconv_open("ASCII//TRANSLIT", "UTF-8");
  char out[16] = {};
  char* in_at = utf8.data();
  char* out_at = out;
  size_t in_left = utf8.size();
  size_t out_left = sizeof out - 1;
  const size_t result = iconv(convert, &in_at, &in_left, &out_at, &out_left);
  iconv_close(convert);
  // Back to the locale the test had; it was there a moment ago.
  (void)setlocale(LC_CTYPE, before.c_str());
  if (result == static_cast<size_t>(-1)) return std::nullopt;
  return std::string(out);
}

// Letters whose form is plain ASCII are those the C library gives, but for a
// few taken by their look: the capital thorn as "Th", kra as "k", and the
// DZ digraphs and the long s with a dot, which it does not know.
TEST(Cp437Test, LettersBecomeWhatTheLibraryTransliteratesThemTo) {
  const std::u32string by_look = U"\u00DE\u0138\u01C4\u01C5\u01C6\u1E9B";
  int compared = 0;
  for (char32_t ch = 0xC0; ch < 0x1F00; ++ch) {
    if (ch == 0x250) ch = 0x1E00;  // the Latin blocks
    const std::optional<std::string_view> form = NearestCp437Form(ch);
    if (!form || form->empty() || by_look.find(ch) != std::u32string::npos) {
      continue;
    }
    const bool ascii_letters =
        std::all_of(form->begin(), form->end(),
                    [](char c) { return std::isalpha(c) != 0 && c > 0; });
    if (!ascii_letters) continue;
    ++compared;
    EXPECT_EQ(LibraryTransliteration(ch), std::string(*form))
        << "U+" << std::hex << static_cast<uint32_t>(ch);
  }
  EXPECT_GT(compared, 400);
}

}  // namespace
}  // namespace talno
