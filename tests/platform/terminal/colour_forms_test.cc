// Which terminal descriptions are tried for a terminal type, and how far the
// colours may go: what TALNO_COLOURS forces, what COLORTERM and the terminal
// emulators' own variables announce, and what stays as the type says; and
// how a cell is drawn in each form.
#include "platform/terminal/colour_forms.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace talno {
namespace {

using Environment = std::map<std::string, std::string>;

// Looks names up in the map instead of the process environment, so variables set on the machine
// running the tests have no effect. An unset name gives nullptr, as getenv does, which keeps it
// distinct from one set to an empty string. The pointers returned point into `env`, which outlives
// the call.
ColourChoice Choose(const std::string& term, const Environment& env) {
  return ChooseColourTypes(term, [&](const char* name) -> const char* {
    const auto found = env.find(name);
    return found == env.end() ? nullptr : found->second.c_str();
  });
}

struct ChoiceCase {
  const char* name;
  std::string term;
  Environment env;
  // In the order they are to be tried: the richer description first, the terminal's own type last
  // as the fallback.
  std::vector<std::string> types;
  // Empty unless TALNO_COLOURS forces a form; an announcement by COLORTERM or an emulator changes
  // the types and sets no limit.
  std::optional<ColourForm> at_most;
};

class ColourChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ColourChoiceTest, TriesTheTypesInOrder) {
  const ColourChoice choice = Choose(GetParam().term, GetParam().env);
  EXPECT_EQ(choice.types, GetParam().types);
  EXPECT_EQ(choice.at_most, GetParam().at_most);
}

// A richer type replaces the colour suffix instead of adding to it: xterm-16color is raised to
// xterm-256color, and tmux-256color to tmux-direct. Forcing direct or 256 puts such a type in
// front, even when 256 is a step down from xterm-direct. Forcing 16, 8 or none leaves the type
// alone and limits only the form, and it also silences COLORTERM and the emulators' variables.
INSTANTIATE_TEST_SUITE_P(
    Environments, ColourChoiceTest,
    ::testing::Values(
        ChoiceCase{"NothingSaysMore", "xterm", {}, {"xterm"}, std::nullopt},
        ChoiceCase{"XtermAnnouncesItself",
                   "xterm",
                   {{"XTERM_VERSION", "XTerm(379)"}},
                   {"xterm-256color", "xterm"},
                   std::nullopt},
        ChoiceCase{"VteAnnouncesItself",
                   "xterm-16color",
                   {{"VTE_VERSION", "7006"}},
                   {"xterm-256color", "xterm-16color"},
                   std::nullopt},
        ChoiceCase{"KonsoleAnnouncesItself",
                   "xterm-color",
                   {{"KONSOLE_VERSION", "221202"}},
                   {"xterm-256color", "xterm-color"},
                   std::nullopt},
        ChoiceCase{"AnEmptyAnnouncementIsNone",
                   "xterm",
                   {{"XTERM_VERSION", ""}},
                   {"xterm"},
                   std::nullopt},
        ChoiceCase{"AlreadyTwoHundredFiftySix",
                   "xterm-256color",
                   {{"XTERM_VERSION", "XTerm(379)"}},
                   {"xterm-256color"},
                   std::nullopt},
        // Only an xterm-like type is raised by an emulator's variable: the
        // console or a multiplexer inside that emulator is not it.
        ChoiceCase{"NotXtermLike",
                   "linux",
                   {{"XTERM_VERSION", "XTerm(379)"}},
                   {"linux"},
                   std::nullopt},
        ChoiceCase{"ColortermTruecolor",
                   "xterm-256color",
                   {{"COLORTERM", "truecolor"}},
                   {"xterm-direct", "xterm-256color"},
                   std::nullopt},
        ChoiceCase{"Colorterm24bitOnAnyType",
                   "tmux-256color",
                   {{"COLORTERM", "24bit"}},
                   {"tmux-direct", "tmux-256color"},
                   std::nullopt},
        ChoiceCase{"ColortermOfAnotherKind",
                   "xterm",
                   {{"COLORTERM", "yes"}},
                   {"xterm"},
                   std::nullopt},
        ChoiceCase{"ForcedDirect",
                   "xterm",
                   {{"TALNO_COLOURS", "direct"}},
                   {"xterm-direct", "xterm"},
                   ColourForm::kDirect},
        ChoiceCase{"Forced256FromDirect",
                   "xterm-direct",
                   {{"TALNO_COLOURS", "256"}},
                   {"xterm-256color", "xterm-direct"},
                   ColourForm::k256},
        ChoiceCase{"ForcedSixteenOverTheAnnouncements",
                   "xterm-256color",
                   {{"TALNO_COLOURS", "16"}, {"COLORTERM", "truecolor"}},
                   {"xterm-256color"},
                   ColourForm::kSixteen},
        ChoiceCase{"ForcedEight",
                   "xterm-direct",
                   {{"TALNO_COLOURS", "8"}},
                   {"xterm-direct"},
                   ColourForm::kEight},
        ChoiceCase{"ForcedNone",
                   "xterm-256color",
                   {{"TALNO_COLOURS", "none"}, {"XTERM_VERSION", "1"}},
                   {"xterm-256color"},
                   ColourForm::kNone}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ColourChoiceTest, AFormTalnoColoursDoesNotKnowIsRefusedByName) {
  try {
    // The word "truecolor" is understood in COLORTERM but is not one of the forms of
    // TALNO_COLOURS. The refusal lists the accepted words and quotes the one given.
    Choose("xterm", {{"TALNO_COLOURS", "truecolor"}});
    ADD_FAILURE() << "accepted";
  } catch (const std::invalid_argument& mistake) {
    EXPECT_STREQ(mistake.what(),
                 "TALNO_COLOURS is direct, 256, 16, 8 or none, not "
                 "'truecolor'");
  }
}

// The nearest palette indices, against the values the palette has: each PC
// colour is within 10 steps of its index's value in every channel (the
// brown #AA5500 is the farthest, at #AF5F00).
TEST(ColourFormsTest, TheNearest256ColoursAreCloseToThePcColours) {
  // The values a channel can take in the 6 by 6 by 6 colour cube of the 256-colour palette. The
  // steps are uneven, 95 first and then 40 each, so a level has to be looked up and not multiplied
  // out.
  constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  for (int colour = 0; colour < 16; ++colour) {
    const int index = Nearest256Colour(colour);
    // Indices 0 to 15 are turned down because terminals commonly let the user change those
    // colours, so their values cannot be relied on.
    ASSERT_GE(index, 16) << colour;
    int value[3];
    if (index < 232) {
      // Undoes index = 16 + 36 * red + 6 * green + blue. For index 130 the remainder is 114: 114 /
      // 36 is 3, giving 175; 114 / 6 is 19 and 19 % 6 is 1, giving 95; 114 % 6 is 0, giving 0.
      // That is #AF5F00.
      value[0] = kLevels[(index - 16) / 36];
      value[1] = kLevels[((index - 16) / 6) % 6];
      value[2] = kLevels[(index - 16) % 6];
    } else {
      // Indices from 232 are the grey ramp, with the same value in all three channels: 232 is 8,
      // 240 is 88 and 255 is 238.
      value[0] = value[1] = value[2] = 8 + 10 * (index - 232);
    }
    const uint32_t pc = PcColour(colour);
    // The colour is packed as 0xRRGGBB, so #AA5500 comes apart as 170, 85 and 0. Red is taken by
    // the shift alone, which relies on the top byte being zero.
    const int wanted[3] = {static_cast<int>(pc >> 16),
                           static_cast<int>((pc >> 8) & 0xFF),
                           static_cast<int>(pc & 0xFF)};
    for (int c = 0; c < 3; ++c) {
      // For the brown the differences are 5, 10 and 0, so green sits exactly on the limit; a
      // tighter bound would fail there.
      EXPECT_LE(std::abs(value[c] - wanted[c]), 10)
          << "colour " << colour << " index " << index;
    }
  }
}

struct CellCase {
  const char* name;
  ColourForm form;
  int foreground;
  int background;
  // The curses colour pair expected back. Pair 0 is the terminal's own default colours, and the
  // cases without colour use it throughout.
  int pair;
  bool bold;
  bool reverse;
  // True when the character must be replaced by a space, which is how text in the colour of its
  // background stays invisible in a form that cannot draw that pair of colours.
  bool blank;
};

TEST(ColourFormsTest, ACellIsDrawnInThePairAndAttributesOfItsForm) {
  // Yellow on blue (14 on 1) is pair 31 in the direct form, 1 + 14 + 16, and pair 30 in sixteen
  // colours, 14 + 16. With eight colours the foreground loses its bright bit: 14 becomes 6 with
  // bold, and 6 + 8 is pair 14. Black or dark grey on black would come to pair 0 that way, so both
  // take pair 7; only true black on black also loses its character.
  const CellCase cases[] = {
      {"DirectAnyColour", ColourForm::kDirect, 14, 1, 1 + 14 + 16, false, false,
       false},
      {"SixteenBright", ColourForm::kSixteen, 14, 1, 14 + 16, false, false,
       false},
      {"EightBrightIsBold", ColourForm::kEight, 14, 1, 6 + 8, true, false,
       false},
      {"EightBlackOnBlackIsABlankInGrey", ColourForm::kEight, 0, 0, 7, false,
       false, true},
      {"EightDarkGreyOnBlackKeepsItsCharacter", ColourForm::kEight, 8, 0, 7,
       false, false, false},
      // A blank, reversed off the screen's background: a title letter's
      // block keeps its shape.
      {"NoneTextInItsBackgroundIsABlank", ColourForm::kNone, 3, 3, 0, false,
       true, true},
      {"NoneBrightIsBold", ColourForm::kNone, 15, 0, 0, true, false, false},
      {"NoneOtherBackgroundIsReversed", ColourForm::kNone, 0, 7, 0, false, true,
       false},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.name);
    // ColourCell changes the character and the attributes in place, so both are set afresh for
    // each case; otherwise a blank or a bold from one case would show in the next.
    wchar_t ch = L'x';
    unsigned attrs = 0;
    // The 256 is the number of pairs the terminal offers, well above the highest pair used here,
    // 31. The screen's background of 0 decides the reversing without colour: backgrounds 3 and 7
    // differ from it and are reversed, while bright white on 0 is not.
    const int pair = ColourCell({c.form, 256}, c.foreground, c.background,
                                /*screen_background=*/0, ch, attrs);
    EXPECT_EQ(pair, c.pair);
    EXPECT_EQ((attrs & A_BOLD) != 0, c.bold);
    EXPECT_EQ((attrs & A_REVERSE) != 0, c.reverse);
    EXPECT_EQ(ch, c.blank ? L' ' : L'x');
  }
}

TEST(ColourFormsTest, APairBeyondWhatTheTerminalHasFallsBackToItsOwn) {
  wchar_t ch = L'x';
  unsigned attrs = 0;
  // White on grey would be pair 15 + 7 * 16 = 127, but a terminal with 64 pairs stops at 63. The
  // answer is then pair 0, the terminal's default colours, and not a number curses could not draw.
  EXPECT_EQ(ColourCell({ColourForm::kSixteen, 64}, 15, 7, 0, ch, attrs), 0);
}

}  // namespace
}  // namespace talno
