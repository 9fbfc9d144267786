// The bytes the painter sends for a change of screen, on a made-up
// xterm-like description: nothing for a screen the terminal shows already,
// only the changed stretch of a row, a colour sequence only where the look
// changes, the terminal's own scroll for a scrolled screen, the terminal's
// last cell written without a scroll, the line-drawing set where the locale
// has no box characters; and the padding delays taken out of a
// description's strings.
#include "platform/terminal/screen_painter.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace talno {
namespace {

TerminalStrings Xterm() {
  TerminalStrings strings;
  strings.cup = "\x1b[%i%p1%d;%p2%dH";
  strings.clear = "\x1b[H\x1b[2J";
  strings.sgr0 = "\x1b[m";
  strings.bold = "\x1b[1m";
  strings.rev = "\x1b[7m";
  strings.smacs = "\x1b(0";
  strings.rmacs = "\x1b(B";
  strings.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m";
  strings.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%d%;m";
  strings.op = "\x1b[39;49m";
  strings.rmam = "\x1b[?7l";
  strings.smam = "\x1b[?7h";
  strings.am = true;
  strings.xenl = true;
  return strings;
}

std::vector<Glyph> UnicodeGlyphs() {
  std::vector<Glyph> glyphs(256);
  for (int byte = 0; byte < 256; ++byte) {
    glyphs[byte].ch =
        static_cast<wchar_t>(Cp437ToUnicode(static_cast<uint8_t>(byte)));
  }
  return glyphs;
}

constexpr ColourSetting kSixteen{ColourForm::kSixteen, 256};

// A painter that has painted `screen` once.
struct Painted {
  explicit Painted(const ScreenModel& first, TerminalStrings strings = Xterm(),
                   ColourSetting colours = kSixteen)
      : painter(std::move(strings), colours, UnicodeGlyphs(), true),
        shown(first) {
    painter.Paint(first, nullptr, 0);
  }
  std::string Next(const ScreenModel& screen) {
    std::string bytes = painter.Paint(screen, &shown, 0);
    shown = screen;
    return bytes;
  }
  ScreenPainter painter;
  ScreenModel shown;
};

// Light grey on black (the cleared screen's colours) is ANSI 7 on 0.
constexpr char kGreyOnBlack[] = "\x1b[m\x1b[37m\x1b[40m";

TEST(ScreenPainterTest, AScreenTheTerminalShowsSendsNothing) {
  ScreenModel screen;
  screen.Write("Hello");
  Painted painted(screen);
  EXPECT_EQ(painted.Next(screen), "");
  // A blank in another text colour looks the same, unless the cursor
  // stands on it (the cursor shows the colour).
  ScreenModel other = screen;
  other.SetForeground(14);
  other.MoveCursor(40, 10);
  other.Write(" ");
  other.MoveCursor(screen.cursor_column(), screen.cursor_row());
  EXPECT_EQ(painted.Next(other), "");
  ScreenModel moved = other;
  moved.MoveCursor(41, 10);
  EXPECT_EQ(painted.Next(moved), "\x1b[10;41H");
  // Under the cursor the blank is written in its colour (yellow, ANSI 11).
  Painted fresh(screen);
  ScreenModel under = other;
  under.MoveCursor(40, 10);
  EXPECT_EQ(fresh.Next(under), "\x1b[10;40H\x1b[93m \x1b[10;40H");
}

TEST(ScreenPainterTest, OnlyTheChangedStretchOfARowIsWritten) {
  ScreenModel screen;
  Painted painted(screen);
  ScreenModel changed = screen;
  changed.MoveCursor(10, 3);
  changed.Write("a");
  changed.MoveCursor(14, 3);
  changed.Write("b");
  changed.MoveCursor(1, 1);
  // From the first change to the last, the cells between included; the
  // pen's colours were set by the first paint, so none are sent.
  EXPECT_EQ(painted.Next(changed), "\x1b[3;10Ha   b\x1b[1;1H");
}

TEST(ScreenPainterTest, TheFirstPaintClearsInTheTerminalsColoursThenWrites) {
  ScreenModel screen;
  screen.Write("A");
  ScreenPainter painter(Xterm(), kSixteen, UnicodeGlyphs(), true);
  const std::string bytes = painter.Paint(screen, nullptr, 0);
  // Plain (out of the line-drawing set too), then only the colours.
  const std::string start = std::string("\x1b(B\x1b[m\x1b[39;49m") +
                            "\x1b[H\x1b[2J" + "\x1b[1;1H\x1b[37m\x1b[40mA";
  EXPECT_EQ(bytes.substr(0, start.size()), start);
  // Every row is written, each from its first column.
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    EXPECT_NE(bytes.find("\x1b[" + std::to_string(row) + ";1H"),
              std::string::npos)
        << row;
  }
  // The cursor last, after the terminal's last cell written with the
  // margins off.
  const std::string end = std::string("\x1b[?7l \x1b[?7h") + "\x1b[1;2H";
  EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
}

TEST(ScreenPainterTest, AColourSequenceOnlyWhereTheLookChanges) {
  ScreenModel screen;
  Painted painted(screen);
  ScreenModel changed = screen;
  changed.MoveCursor(1, 2);
  changed.Write("a");
  changed.SetBackground(1);
  changed.Write("b");
  changed.SetForeground(4);
  changed.Write("c");
  changed.SetForeground(12);  // bright red: ANSI 9
  changed.Write("d");
  changed.MoveCursor(1, 3);
  changed.Write("e");  // same look on the next row: nothing sent
  changed.SetForeground(7);
  changed.SetBackground(0);
  changed.MoveCursor(1, 1);
  // Blue (DOS 1) is ANSI 4, red (DOS 4) ANSI 1.
  EXPECT_EQ(painted.Next(changed),
            "\x1b[2;1Ha\x1b[44mb\x1b[31mc\x1b[91md\x1b[3;1He\x1b[1;1H");
}

TEST(ScreenPainterTest, BoldAndReverseSetTheAttributesThenBothColours) {
  ScreenModel screen;
  screen.SetForeground(15);
  screen.SetBackground(1);
  screen.Write("X");
  ScreenPainter eight(Xterm(), {ColourForm::kEight, 64}, UnicodeGlyphs(), true);
  // White is bright light grey: bold on eight colours.
  EXPECT_NE(
      eight.Paint(screen, nullptr, 0).find("\x1b[m\x1b[1m\x1b[37m\x1b[44mX"),
      std::string::npos);
  // Without colours a cell off the screen's background is reversed, and
  // no colour sequence is sent.
  ScreenPainter none(Xterm(), {}, UnicodeGlyphs(), true);
  const std::string bytes = none.Paint(screen, nullptr, 0);
  EXPECT_NE(bytes.find("\x1b[m\x1b[1m\x1b[7mX"), std::string::npos) << bytes;
  for (const char* colour : {"\x1b[37m", "\x1b[44m", "\x1b[39;49m"}) {
    EXPECT_EQ(bytes.find(colour), std::string::npos) << bytes;
  }
}

// How the terminal's last cell (row 25, column 80 of a terminal of exactly
// 80x25) is written, by what the description offers.
struct LastCellCase {
  const char* name;
  bool rmam;  // margins can be turned off
  bool xenl;  // the wrap waits for the next character
  int height;
  std::string expected;
};

class LastCellTest : public ::testing::TestWithParam<LastCellCase> {};

TEST_P(LastCellTest, IsWrittenWithoutAScroll) {
  TerminalStrings strings = Xterm();
  if (!GetParam().rmam) strings.rmam = strings.smam = "";
  strings.xenl = GetParam().xenl;
  strings.height = GetParam().height;
  ScreenModel screen;
  Painted painted(screen, strings);
  // The last two cells blue (a write there would scroll the model too).
  ScreenModel changed = screen;
  changed.SetBackground(1);
  changed.Blank(79, 25);
  changed.Blank(80, 25);
  EXPECT_EQ(painted.Next(changed), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, LastCellTest,
    ::testing::Values(
        LastCellCase{"MarginsOff", true, true, 25,
                     "\x1b[25;79H\x1b[44m \x1b[?7l \x1b[?7h\x1b[1;1H"},
        LastCellCase{"WrapWaits", false, true, 25,
                     "\x1b[25;79H\x1b[44m  \x1b[1;1H"},
        LastCellCase{"NeitherLeftAsItIs", false, false, 25,
                     "\x1b[25;79H\x1b[44m \x1b[1;1H"},
        LastCellCase{"TallerTerminalWritesIt", false, false, 30,
                     "\x1b[25;79H\x1b[44m  \x1b[1;1H"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A screen of numbered lines that scrolls up by one: the terminal scrolls
// too (within the screen's rows on a taller one) and only the new bottom
// row is written; a screen scrolled and then changed all over is written
// in place.
struct ScrollCase {
  const char* name;
  int height;
  bool redrawn;  // every row different after the scroll
  std::string start;
};

class ScrollTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollTest, UsesTheTerminalsScrollWhereItSavesRows) {
  TerminalStrings strings = Xterm();
  strings.ind = "\n";
  strings.csr = "\x1b[%i%p1%d;%p2%dr";
  strings.height = GetParam().height;
  ScreenModel screen;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    screen.MoveCursor(1, row);
    screen.Write("line " + std::to_string(row));
  }
  Painted painted(screen, strings);
  ScreenModel scrolled = screen;
  scrolled.LineEnd();  // from row 25: up by one
  scrolled.Write(GetParam().redrawn ? "" : "line 26");
  if (GetParam().redrawn) {
    for (int row = 1; row <= ScreenModel::kRows; ++row) {
      scrolled.MoveCursor(1, row);
      scrolled.Write("other " + std::to_string(row));
    }
  }
  const std::string bytes = painted.Next(scrolled);
  EXPECT_EQ(bytes.substr(0, GetParam().start.size()), GetParam().start)
      << bytes;
  EXPECT_EQ(bytes.find('\n') != std::string::npos, !GetParam().redrawn)
      << bytes;
  // Scrolled, no row above the bottom one is written.
  if (!GetParam().redrawn) {
    EXPECT_EQ(bytes.find("\x1b[24;1H"), std::string::npos) << bytes;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScrollTest,
    ::testing::Values(
        ScrollCase{"WholeTerminal", 25, false,
                   "\x1b[25;1H\n\x1b[25;1Hline 26   "},
        ScrollCase{"TallerTerminalScrollsTheScreensRows", 30, false,
                   "\x1b[1;25r\x1b[25;1H\n\x1b[1;30r\x1b[25;1Hline 26   "},
        ScrollCase{"ChangedAllOverIsWrittenInPlace", 25, true,
                   "\x1b[1;1Hother 1"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ScreenPainterTest, WithoutUnicodeBoxesComeFromTheLineDrawingSet) {
  std::vector<Glyph> glyphs = UnicodeGlyphs();
  glyphs[0xC4] = {L'q', static_cast<unsigned>(A_ALTCHARSET)};  // ─
  ScreenModel screen;
  ScreenPainter painter(Xterm(), kSixteen, glyphs, false);
  (void)painter.Paint(screen, nullptr, 0);
  ScreenModel changed = screen;
  changed.MoveCursor(5, 5);
  changed.Write(
      "a\xC4\xC4"
      "b");
  changed.MoveCursor(1, 1);
  EXPECT_EQ(painter.Paint(changed, &screen, 0),
            std::string("\x1b[5;5Ha") + "\x1b[m\x1b(0\x1b[37m\x1b[40mqq" +
                "\x1b(B" + kGreyOnBlack + "b\x1b[1;1H");
}

TEST(ScreenPainterTest, PaddingDelaysAreTakenOut) {
  EXPECT_EQ(WithoutPadding("\x1b[m$<2>"), "\x1b[m");
  EXPECT_EQ(WithoutPadding("$<5*/>\x1b[H$<1.5>x"), "\x1b[Hx");
  // What only looks like a delay stays.
  EXPECT_EQ(WithoutPadding("$<x>$<2"), "$<x>$<2");
  EXPECT_EQ(WithoutPadding("$5"), "$5");
}

}  // namespace
}  // namespace talno
