// The key decoder: UTF-8 and one-byte input, bytes that do not decode,
// characters cut into pieces, the terminal's key sequences, unknown control
// sequences, Alt and a lone Esc.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace talno {
namespace {

using Codes = std::vector<uint8_t>;

// Key strings of a terminal in keypad mode, as a terminal description
// gives them.
std::vector<KeySequence> XtermKeys() {
  const std::map<std::string, std::string> strings = {
      {"kbs", "\x7f"},      {"kcuu1", "\x1bOA"},  {"kcud1", "\x1bOB"},
      {"kcuf1", "\x1bOC"},  {"kcub1", "\x1bOD"},  {"khome", "\x1bOH"},
      {"kend", "\x1bOF"},   {"kpp", "\x1b[5~"},   {"knp", "\x1b[6~"},
      {"kich1", "\x1b[2~"}, {"kdch1", "\x1b[3~"}, {"kf1", "\x1bOP"},
      {"kf10", "\x1b[21~"}, {"kf12", "\x1b[24~"}, {"kent", "\x1bOM"},
      {"kcbt", "\x1b[Z"},
  };
  // A capability that is not in the map comes back as an empty string, which yields no key
  // sequence.
  return TerminalKeySequences([&](const char* capability) {
    const auto it = strings.find(capability);
    return it == strings.end() ? std::string() : it->second;
  });
}

// Decodes the bytes as one complete input. The timeout at the end stands for silence after the
// last byte: without it a final Esc would stay held and the lone Esc case would give no codes.
Codes Decode(std::string_view bytes) {
  KeyDecoder decoder(XtermKeys());
  Codes codes;
  decoder.Feed(bytes, codes);
  decoder.EscapeTimeout(codes);
  return codes;
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  // Keys without a character of their own take two entries, 0 and then a scan code: the up arrow
  // is 0, 72.
  Codes codes;
};

class KeyDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoderTest, GivesTheDosCodes) {
  EXPECT_EQ(Decode(GetParam().bytes), GetParam().codes);
}

// Bytes that do not decode are dropped without taking valid neighbours along: in E2 95 'z' the cut
// character goes and the z stays. Unknown control sequences vanish whole, so none of their digits
// are typed. Esc O x matches no key string, so it falls back to Alt+O (0, 24) and a plain x. Some
// literals are split because a hex escape takes in all hex digits that follow: "\x1b" joined to
// "f" would be one escape. The NUL case needs a counted string, as a literal would end at once.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDecoderTest,
    ::testing::Values(
        DecodeCase{"Ascii", "aZ 9~", {'a', 'Z', ' ', '9', '~'}},
        DecodeCase{"Controls", "\r\x01\x1a", {13, 1, 26}},
        DecodeCase{"BackspaceBothWays", std::string("\x7f\x08"), {8, 8}},
        DecodeCase{"CtrlAt", std::string(1, '\0'), {0, 3}},
        DecodeCase{
            "Utf8ToCp437", "\xc3\xa9\xc3\xbc\xe2\x95\xac", {130, 129, 206}},
        DecodeCase{"NoCp437CellDropped",
                   "a\xe2\x82\xac"
                   "b",
                   {'a', 'b'}},
        // "São – l’él…": the nearest forms of what code page 437 lacks.
        DecodeCase{
            "MissingCharactersTypeTheirNearestForms",
            "S\xc3\xa3o \xe2\x80\x93 l\xe2\x80\x99\xc3\xa9l"
            "\xe2\x80\xa6",
            {'S', 'a', 'o', ' ', '-', ' ', 'l', '\'', 130, 'l', '.', '.', '.'}},
        DecodeCase{"SoftHyphenTypesNothing",
                   "a\xc2\xad"
                   "b",
                   {'a', 'b'}},
        DecodeCase{"Latin1ByteDroppedAlone",
                   "caf\xe9 au lait",
                   {'c', 'a', 'f', ' ', 'a', 'u', ' ', 'l', 'a', 'i', 't'}},
        DecodeCase{"InvalidLeadBytes",
                   "\xff"
                   "a\xc0\xaf"
                   "b\xf5"
                   "c",
                   {'a', 'b', 'c'}},
        DecodeCase{"StrayContinuation",
                   "\x80"
                   "a\xbf",
                   {'a'}},
        DecodeCase{"Overlong",
                   "\xe0\x80\xaf"
                   "x",
                   {'x'}},
        DecodeCase{"Surrogate",
                   "\xed\xa0\x80"
                   "y",
                   {'y'}},
        DecodeCase{"CutShortByAscii",
                   "\xe2\x95"
                   "z",
                   {'z'}},
        DecodeCase{
            "Arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {0, 72, 0, 80, 0, 77, 0, 75}},
        DecodeCase{"EditingKeys",
                   "\x1bOH\x1bOF\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
                   {0, 71, 0, 79, 0, 73, 0, 81, 0, 82, 0, 83}},
        DecodeCase{
            "FunctionKeys", "\x1bOP\x1b[21~\x1b[24~", {0, 59, 0, 68, 0, 134}},
        DecodeCase{"KeypadEnterAndBackTab", "\x1bOM\x1b[Z", {13, 0, 15}},
        DecodeCase{"UnknownControlSequences",
                   "a\x1b[1~\x1b[4~\x1b[25~\x1b[2;2~\x1b[1;5A"
                   "b",
                   {'a', 'b'}},
        DecodeCase{"AltLettersAndDigits",
                   "\x1b"
                   "f\x1bM\x1b"
                   "7\x1b"
                   "0",
                   {0, 33, 0, 50, 0, 126, 0, 129}},
        DecodeCase{"EscBeforeAKeyWithoutAlt", "\x1b-", {27, '-'}},
        DecodeCase{"TwoEscapes", "\x1b\x1b", {27, 27}},
        DecodeCase{"LoneEsc", "\x1b", {27}},
        DecodeCase{"UnknownSs3IsAltO", "\x1bOx", {0, 24, 'x'}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(KeyDecoderPiecesTest, ACharacterMayComeAByteAtATime) {
  // Every way of cutting the bytes gives the same keys, and nothing comes
  // out before a character is complete.
  const std::string bytes =
      "\xc3\xa9\x1bOA\xe2\x95\xac"
      "q";
  // The reference is 130, 0, 72, 206, 'q': two characters and an arrow key followed by a plain
  // letter, so that the cuts fall inside each kind of sequence.
  const Codes whole = Decode(bytes);
  // Nine bytes give the cuts 1 to 8; a cut at 0 or 9 would leave one piece empty.
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    // A new decoder for each cut, since a decoder keeps unfinished bytes between calls.
    // EscapeTimeout is not called here, so an Esc at the end of the first piece must be completed
    // by the second.
    KeyDecoder decoder(XtermKeys());
    Codes codes;
    decoder.Feed(std::string_view(bytes).substr(0, cut), codes);
    decoder.Feed(std::string_view(bytes).substr(cut), codes);
    EXPECT_EQ(codes, whole) << "cut after " << cut;
  }
  KeyDecoder decoder(XtermKeys());
  Codes codes;
  decoder.Feed("\xe2", codes);
  decoder.Feed("\x95", codes);
  EXPECT_TRUE(codes.empty());
  EXPECT_FALSE(decoder.EscapeHeld());  // no timer for a partial character
  // E2 95 AC is now complete and gives the single code 206.
  decoder.Feed("\xac", codes);
  EXPECT_EQ(codes, Codes{206});
}

// Esc O may be Alt+O or the start of an arrow key, so the decoder gives nothing and reports the
// Esc as held. The A settles it as the up arrow, and the hold ends with it.
TEST(KeyDecoderPiecesTest, AnEscWaitsForTheRestOfItsSequence) {
  KeyDecoder decoder(XtermKeys());
  Codes codes;
  decoder.Feed("\x1bO", codes);
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(decoder.EscapeHeld());
  decoder.Feed("A", codes);
  EXPECT_EQ(codes, (Codes{0, 72}));
  EXPECT_FALSE(decoder.EscapeHeld());
}

TEST(KeyDecoderOneByteTest, HighBytesUseTheLocalesCharacters) {
  // The table covers bytes 0x80 to 0xFF, indexed from 0. Entries left at zero mean that the byte
  // has no character.
  KeyDecoder::ByteCharacters latin1{};
  // In Latin-1 the bytes from 0xA0 up equal their Unicode code points, so each maps to itself.
  for (int byte = 0xA0; byte < 0x100; ++byte) latin1[byte - 0x80] = byte;
  KeyDecoder decoder(XtermKeys(), latin1);
  Codes codes;
  // With a byte table, E9 is a character by itself and not the start of a UTF-8 sequence. It
  // becomes é, code 130, and DF becomes ß, code 225.
  decoder.Feed("caf\xe9\x80\xdf", codes);  // 0x80 has no character here
  EXPECT_EQ(codes, (Codes{'c', 'a', 'f', 130, 225}));
}

// The backspace string is a single 0x7F and the other capabilities are empty, so only the up arrow
// makes an entry.
TEST(TerminalKeySequencesTest, OnlyStringsThatBeginWithEscCount) {
  const std::vector<KeySequence> sequences =
      TerminalKeySequences([](const char* capability) {
        // Copied to a string because comparing the char pointer with a literal would compare
        // addresses, not text.
        const std::string name = capability;
        if (name == "kbs") return std::string("\x7f");
        if (name == "kcuu1") return std::string("\x1b[A");
        return std::string();
      });
  ASSERT_EQ(sequences.size(), 1u);
  EXPECT_EQ(sequences[0].bytes, "\x1b[A");
  EXPECT_EQ(sequences[0].codes, (Codes{0, 72}));
}

}  // namespace
}  // namespace talno
