// Code page 437 printed for a print command: each byte in the locale's
// character set, '?' where that set has no such character.
#include "platform/locale_text.h"

#include <gtest/gtest.h>

#include <clocale>

namespace talno::testing {
namespace {

struct ConversionCase {
  const char* name;
  const char* charset;
  const char* cp437;
  const char* expected;
};

class Cp437ConverterTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Cp437ConverterTest, EachByteBecomesItsCharacterOrAQuestionMark) {
  const ConversionCase& c = GetParam();
  EXPECT_EQ(Cp437Converter(c.charset).Convert(c.cp437), c.expected);
}

// é 0x82, ü 0x81, ½ 0xAB, ß 0xE1, ║ 0xBA, ░ 0xB0, ¥ 0x9D.
INSTANTIATE_TEST_SUITE_P(
    Charsets, Cp437ConverterTest,
    ::testing::Values(
        ConversionCase{"Utf8", "UTF-8", "Caf\x82 \x81 \xAB \xE1 \xBA\xB0\r\n",
                       "Café ü ½ ß ║░\r\n"},
        ConversionCase{"Latin1KeepsItsLettersOnly", "ISO-8859-1",
                       "Caf\x82 \x9D \xBA\r\n", "Caf\xE9 \xA5 ?\r\n"},
        ConversionCase{"AsciiHasNoAccents", "ASCII", "Caf\x82 \xBA 1,  T\r\n",
                       "Caf? ? 1,  T\r\n"},
        ConversionCase{"UnknownSetKeepsAscii", "NO-SUCH-CHARSET", "Caf\x82\r\n",
                       "Caf?\r\n"}),
    [](const ::testing::TestParamInfo<ConversionCase>& param_info) {
      return param_info.param.name;
    });

TEST(Cp437ConverterLocaleTest, WithoutANameTheLocaleDecides) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  EXPECT_EQ(Cp437Converter().Convert("\x82t\x82"), "été");
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  EXPECT_EQ(Cp437Converter().Convert("\x82t\x82"), "?t?");
  EXPECT_NE(std::setlocale(LC_ALL, saved.c_str()), nullptr);
}

}  // namespace
}  // namespace talno::testing
