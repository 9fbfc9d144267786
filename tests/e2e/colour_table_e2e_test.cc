// Every PC text colour on every background, in every colour form, read at
// the pseudo-terminal: the chart program draws them through the terminal
// layer; each form is reached as a user reaches it (the terminal type, what
// the emulator announces) and as TALNO_COLOURS forces it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

// The PC's sixteen colours, and the ANSI colour of the same name.
constexpr uint32_t kPc[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA,
                              0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                              0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// Swaps the blue and red bits: the PC counts blue as 1 and red as 4, ANSI counts red as 1 and blue
// as 4, and green is 2 in both. PC brown, 6, is ANSI 3.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// The low three bits pick the hue and the bright half keeps its offset of 8: PC light red, 12,
// gives kAnsi[4] + 8 = 9.
int AnsiOf(int colour) { return kAnsi[colour & 7] + (colour >= 8 ? 8 : 0); }

// What the cells must hold: RGB values, indices from the upper part of the 256-colour palette,
// sixteen indices, eight indices with bold for the bright letters, or default colours told apart
// by attributes alone.
enum class Form { kDirect, k256, k16, k8, kNone };

// One way to reach a form: term and env are what the program is given, form is what its cells are
// then checked against, and name ends the test's name.
struct FormCase {
  const char* name;
  std::string term;
  std::map<std::string, std::string> env;
  Form form;
};

class ColourTableTest : public ::testing::TestWithParam<FormCase> {};

// Cells stand three columns apart, starting at column 1: text colour 15 is read at column 46.
// Backgrounds 0 to 7 take rows 1 to 8.
int ColumnOf(int foreground) { return 1 + 3 * foreground; }
int RowOf(int background) { return 1 + background; }

TEST_P(ColourTableTest, EveryColourOnEveryBackgroundIsRight) {
  SessionOptions options;
  options.binary = TALNO_COLOUR_CHART;
  options.term = GetParam().term;
  options.extra_env = GetParam().env;
  PtySession session(options);
  session.Start();
  // Waits on black text over light grey, in the row of the last background. That cell shows its
  // letter in each form, whereas black on black at column 1, row 1 is a blank in three of them.
  ASSERT_TRUE(session.WaitUntil([&] { return session.Text(1, 8, 1) == "X"; }))
      << session.Dump();
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      // Names the pair in a failure message; the line number alone would not tell which of the 128
      // pairs went wrong.
      SCOPED_TRACE(::testing::Message()
                   << "text " << foreground << " on " << background);
      const int column = ColumnOf(foreground);
      const int row = RowOf(background);
      const std::string text = session.Text(column, row, 1);
      switch (GetParam().form) {
        case Form::kDirect:
          EXPECT_EQ(text, "X");
          // The last argument picks the side: true reads the letter's colour, false its
          // background's.
          EXPECT_EQ(session.PaletteIndex(column, row, true), kDirectColour);
          EXPECT_EQ(session.PaletteIndex(column, row, false), kDirectColour);
          // Black as one step above zero: values below 8 would be palette
          // colours.
          EXPECT_EQ(session.Rgb(column, row, true),
                    foreground == 0 ? 0x010101u : kPc[foreground]);
          EXPECT_EQ(session.Rgb(column, row, false),
                    background == 0 ? 0x010101u : kPc[background]);
          break;
        case Form::k256:
          EXPECT_EQ(text, "X");
          // Indices 0 to 15 are the ones terminals commonly let a colour scheme change, so a PC
          // colour must be drawn from the cube and greys above them.
          EXPECT_GE(session.PaletteIndex(column, row, true), 16);
          EXPECT_GE(session.PaletteIndex(column, row, false), 16);
          // Within a few steps of the PC's value.
          EXPECT_EQ(session.Foreground(column, row), foreground);
          EXPECT_EQ(session.Background(column, row), background);
          break;
        case Form::k16:
          // Bright letters must come from indices 8 to 15 here; bold is the way of the
          // eight-colour form.
          EXPECT_FALSE(session.Bold(column, row));
          // The break leaves only the switch, so the loops go on to the next pair and no colours
          // are asked of the blank.
          if (foreground == 0 && background == 0) {
            EXPECT_EQ(text, " ");  // black on black: a blank
            break;
          }
          EXPECT_EQ(text, "X");
          // PC yellow, 14, must arrive as kAnsi[6] + 8 = 11.
          EXPECT_EQ(session.PaletteIndex(column, row, true),
                    AnsiOf(foreground));
          EXPECT_EQ(session.PaletteIndex(column, row, false),
                    AnsiOf(background));
          break;
        case Form::k8:
          if (foreground == 0 && background == 0) {
            EXPECT_EQ(text, " ");
            break;
          }
          EXPECT_EQ(text, "X");
          EXPECT_EQ(session.PaletteIndex(column, row, false),
                    kAnsi[background]);
          // 8 & 7 is 0, so the general rule below would expect bold black on black, a letter that
          // may not be seen. This one pair is checked by a rule of its own.
          if (foreground == 8 && background == 0) {
            // Dark grey on black keeps its letter, in light grey.
            EXPECT_EQ(session.PaletteIndex(column, row, true), 7);
            EXPECT_FALSE(session.Bold(column, row));
            break;
          }
          // With eight indices only the hue fits; bold carries the bright half. Light red, 12, is
          // index 1 with bold, and red, 4, is index 1 without it.
          EXPECT_EQ(session.PaletteIndex(column, row, true),
                    kAnsi[foreground & 7]);
          EXPECT_EQ(session.Bold(column, row), foreground >= 8);
          break;
        case Form::kNone:
          EXPECT_EQ(session.PaletteIndex(column, row, true), kDefaultColour);
          EXPECT_EQ(session.PaletteIndex(column, row, false), kDefaultColour);
          // Text in its own background shows nothing; a background that
          // is not the screen's (light grey) stands out in reverse video.
          EXPECT_EQ(text, foreground == background ? " " : "X");
          // Blanks are checked as well: colour 3 on 3 shows no letter, but its cell must still be
          // reversed.
          EXPECT_EQ(session.Reverse(column, row), background != 7);
          EXPECT_EQ(session.Bold(column, row),
                    foreground >= 8 && foreground != background);
          break;
      }
    }
  }
  // Ends the chart program; a status other than 0 fails the test even when the cells were right.
  session.Send("q");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
}

// The forced cases pick a terminal type or announcement that points to another form, so they pass
// only if TALNO_COLOURS wins: plain "xterm" gives eight colours in Colours8 and direct colour in
// DirectForced.
INSTANTIATE_TEST_SUITE_P(
    Forms, ColourTableTest,
    ::testing::Values(FormCase{"Direct",
                               "xterm-256color",
                               {{"COLORTERM", "truecolor"}},
                               Form::kDirect},
                      FormCase{"DirectForced",
                               "xterm",
                               {{"TALNO_COLOURS", "direct"}},
                               Form::kDirect},
                      FormCase{"Colours256", "xterm-256color", {}, Form::k256},
                      FormCase{"Colours256AnnouncedByXterm",
                               "xterm",
                               {{"XTERM_VERSION", "XTerm(379)"}},
                               Form::k256},
                      FormCase{"Colours256Forced",
                               "xterm-direct",
                               {{"TALNO_COLOURS", "256"}},
                               Form::k256},
                      FormCase{"Colours16", "xterm-16color", {}, Form::k16},
                      FormCase{
                          "Colours16Forced",
                          "xterm-256color",
                          {{"TALNO_COLOURS", "16"}, {"COLORTERM", "truecolor"}},
                          Form::k16},
                      FormCase{"Colours8", "xterm", {}, Form::k8},
                      FormCase{"Colours8Forced",
                               "xterm-256color",
                               {{"TALNO_COLOURS", "8"}},
                               Form::k8},
                      FormCase{"WithoutColours", "vt100", {}, Form::kNone},
                      FormCase{"WithoutColoursForced",
                               "xterm-256color",
                               {{"TALNO_COLOURS", "none"}},
                               Form::kNone}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace talno::e2e
