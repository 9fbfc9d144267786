// How the screen reaches different terminals and what it costs: the PC
// colours in each colour form, reverse video without colours, a terminal
// without cursor addressing refused, redraws that send only what changed,
// and a stop from outside followed by a continue.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "e2e/e2e_steps.h"
#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

// Cells of the title screen and the colours the program gives them.
struct ColouredCell {
  int column;
  int row;
  int foreground;
  int background;
};
constexpr ColouredCell kTitleCells[] = {
    {1, 1, 15, 7},    // the frame: white on light grey
    {7, 3, 4, 4},     // a letter of the large title: red on red
    {16, 10, 14, 7},  // the author: yellow
    {22, 22, 6, 7},   // the prompt: brown
};

TEST(ScreenFormsE2eTest, On256ColoursEveryColourIsANearPcColourOfTheFixedPart) {
  PtySession session;  // xterm-256color
  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  for (const ColouredCell& cell : kTitleCells) {
    SCOPED_TRACE(testing::Message()
                 << "column " << cell.column << ", row " << cell.row);
    // Read by the PC palette: within a few steps of the PC's value.
    EXPECT_EQ(session.Foreground(cell.column, cell.row), cell.foreground);
    EXPECT_EQ(session.Background(cell.column, cell.row), cell.background);
    // From the cube or the grey ramp, which colour themes leave alone.
    EXPECT_GE(session.PaletteIndex(cell.column, cell.row, true), 16);
    EXPECT_GE(session.PaletteIndex(cell.column, cell.row, false), 16);
  }
  // The two the terminal's own palette shows worst.
  EXPECT_EQ(session.PaletteIndex(1, 1, false), 248);   // light grey
  EXPECT_EQ(session.PaletteIndex(22, 22, true), 130);  // brown
}

TEST(ScreenFormsE2eTest, WithDirectColourTheValuesAreThePcs) {
  SessionOptions options;
  options.extra_env["COLORTERM"] = "truecolor";
  PtySession session(options);
  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  EXPECT_EQ(session.PaletteIndex(1, 1, true), kDirectColour);
  EXPECT_EQ(session.Rgb(1, 1, true), 0xFFFFFFu);
  EXPECT_EQ(session.Rgb(1, 1, false), 0xAAAAAAu);
  EXPECT_EQ(session.Rgb(7, 3, false), 0xAA0000u);
  EXPECT_EQ(session.Rgb(16, 10, true), 0xFFFF55u);
  EXPECT_EQ(session.Rgb(22, 22, true), 0xAA5500u);
}

// Terminals with the ANSI colours only: their colours by name, the bright
// half as bold where there are eight.
struct AnsiCase {
  const char* term;
  bool bright_as_bold;
};

class AnsiColoursTest : public ::testing::TestWithParam<AnsiCase> {};

TEST_P(AnsiColoursTest, TheTitleHasItsColoursByName) {
  SessionOptions options;
  options.term = GetParam().term;
  PtySession session(options);
  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  for (const ColouredCell& cell : kTitleCells) {
    SCOPED_TRACE(testing::Message()
                 << "column " << cell.column << ", row " << cell.row);
    EXPECT_EQ(session.Foreground(cell.column, cell.row), cell.foreground);
    EXPECT_EQ(session.Background(cell.column, cell.row), cell.background);
    EXPECT_LT(session.PaletteIndex(cell.column, cell.row, true), 16);
    EXPECT_EQ(session.Bold(cell.column, cell.row),
              GetParam().bright_as_bold && cell.foreground >= 8);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, AnsiColoursTest,
                         ::testing::Values(AnsiCase{"xterm", true},
                                           AnsiCase{"linux", true},
                                           AnsiCase{"xterm-16color", false}),
                         [](const auto& param_info) {
                           std::string name = param_info.param.term;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

TEST(ScreenFormsE2eTest, WithoutColoursTheTitleStandsOutInReverseVideo) {
  SessionOptions options;
  options.term = "vt100";
  PtySession session(options);
  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  // The letters (red on red, most of the screen light grey): solid blocks
  // of reverse video, their dots hidden as on the PC.
  const std::string title_row = session.Text(7, 3, 7);
  EXPECT_EQ(title_row, "       ") << session.Dump();
  for (int column = 7; column <= 13; ++column) {
    EXPECT_TRUE(session.Reverse(column, 3)) << "column " << column;
  }
  EXPECT_FALSE(session.Reverse(14, 3));  // between two letters
  // The rest is the screen's own: plain, bright text bold.
  EXPECT_FALSE(session.Reverse(1, 1));
  EXPECT_FALSE(session.Reverse(16, 10));
  EXPECT_TRUE(session.Bold(16, 10));
  EXPECT_EQ(session.Text(16, 10, 18), "Hilda M. Brennecke");
  EXPECT_FALSE(session.Bold(22, 22));
  ASSERT_TRUE(SendAndWaitForMainMenu(session, "m"));
  EXPECT_FALSE(session.Reverse(30, 3));
}

// A fresh xterm says TERM=xterm and announces itself in XTERM_VERSION: the
// light grey ground is then the palette's #A8A8A8 (index 248), not the
// terminal's own "white" (#E5E5E5 in xterm), which it stays without it.
TEST(ScreenFormsE2eTest, AnXtermThatAnnouncesItselfGets256Colours) {
  for (const bool announced : {true, false}) {
    SCOPED_TRACE(announced ? "XTERM_VERSION set" : "nothing announced");
    SessionOptions options;
    options.term = "xterm";
    if (announced) options.extra_env["XTERM_VERSION"] = "XTerm(379)";
    PtySession session(options);
    session.Start();
    ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
    EXPECT_EQ(session.PaletteIndex(1, 1, false), announced ? 248 : 7);
    EXPECT_EQ(session.Background(1, 1), 7);
  }
}

TEST(ScreenFormsE2eTest, AColourFormTheProgramDoesNotKnowIsRefused) {
  SessionOptions options;
  options.extra_env["TALNO_COLOURS"] = "truecolor";
  PtySession session(options);
  session.Start();
  EXPECT_EQ(session.WaitForExit(), 1) << session.Dump();
  EXPECT_EQ(session.OutputAfterRestore(),
            "talno: TALNO_COLOURS is direct, 256, 16, 8 or none, not "
            "'truecolor'\n");
}

TEST(ScreenFormsE2eTest, ATerminalWithoutCursorAddressingIsRefused) {
  SessionOptions options;
  options.term = "dumb";
  PtySession session(options);
  session.Start();
  EXPECT_EQ(session.WaitForExit(), 1) << session.Dump();
  EXPECT_EQ(session.OutputAfterRestore(),
            "talno: cannot use this terminal (TERM is dumb)\n");
}

TEST(ScreenFormsE2eTest, AScreenRedrawnAsItselfSendsNothing) {
  PtySession session;
  ASSERT_TRUE(StartAtMainMenu(session));
  // Keys that are no item clear the main menu and draw it again.
  // (Not Esc: a key sent within the escape delay after it would make Alt.)
  for (const char* key : {"4", "z", kUp}) {
    const size_t before = session.Output().size();
    session.Send(key);
    ASSERT_TRUE(session.WaitUntil([] { return true; }));
    EXPECT_EQ(session.Output().size(), before) << "after " << key;
  }
  // Going to another screen sends its changes, never an erase of the
  // whole screen.
  const size_t before = session.Output().size();
  ASSERT_TRUE(SendAndWaitForRow(session, "2", 2, kTrueFalseMenu));
  const std::string sent = session.Output().substr(before);
  EXPECT_GT(sent.size(), 0u);
  EXPECT_EQ(sent.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(sent.find("\x1b[J"), std::string::npos);
}

// How often the program's process has given up the processor: at each
// system call that waits, and at each wake-up.
long ContextSwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  long total = 0;
  std::string line;
  while (std::getline(status, line)) {
    if (line.find("ctxt_switches:") != std::string::npos) {
      total += std::stol(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

TEST(ScreenFormsE2eTest, AProgramWaitingForAKeyIsNeverWoken) {
  PtySession session;
  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(session.WaitUntil([] { return true; }));
  const long before = ContextSwitches(session.Pid());
  ASSERT_GT(before, 0);
  // No timer, no polling: the wait for a key is one call that sleeps.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(ContextSwitches(session.Pid()), before);
  EXPECT_TRUE(session.Idle());
  // It still answers at once.
  EXPECT_TRUE(SendAndWaitForRow(session, "2", 2, kTrueFalseMenu));
}

TEST(ScreenFormsE2eTest, AfterAStopAndAContinueTheScreenAndRawModeAreBack) {
  PtySession session;
  ASSERT_TRUE(StartAtMainMenu(session));
  const termios raw = session.Modes();
  ASSERT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);

  session.Signal(SIGSTOP);
  ASSERT_TRUE(session.WaitUntil([] { return true; }));
  // What a shell does meanwhile: its own modes, and its own text.
  termios cooked = raw;
  cooked.c_lflag |= ICANON | ECHO | ISIG;
  cooked.c_iflag |= ICRNL;
  session.SetModes(cooked);
  session.WriteOverScreen("\x1b[H\x1b[2J[1]+  Stopped     talno\r\n$ fg\r\n");
  ASSERT_EQ(session.FindRow("M A I N  M E N U"), 0);

  session.Signal(SIGCONT);
  ASSERT_TRUE(session.WaitForRow(3, "M A I N  M E N U")) << session.Dump();
  EXPECT_EQ(session.FindRow("Stopped"), 0) << session.Dump();
  EXPECT_EQ(session.Foreground(33, 3), 8);
  const termios back = session.Modes();
  EXPECT_EQ(back.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(back.c_iflag & ICRNL, 0u);
  // Enter is 13 again: the true/false menu and back by its item 5.
  ASSERT_TRUE(SendAndWaitForRow(session, "2", 2, kTrueFalseMenu));
  ASSERT_TRUE(SendAndWaitForMainMenu(session, "5"));
  session.Send("5");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
}

TEST(ScreenFormsE2eTest, StoppedFromAShellWithJobControlItComesBackWithFg) {
  SessionOptions options;
  options.binary = "/bin/bash";
  options.arguments = {"--norc", "--noprofile", "-i"};
  options.extra_env["PS1"] = "$ ";
  PtySession session(options);
  session.Start();
  ASSERT_TRUE(session.WaitForText("$")) << session.Dump();
  session.Send("sh -c 'echo $$ > pid; exec " + std::string(TALNO_BINARY) +
               "'\r");
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  ASSERT_TRUE(SendAndWaitForMainMenu(session, "m"));
  const std::optional<std::string> pid = session.folder().Read("pid");
  ASSERT_TRUE(pid.has_value());
  ASSERT_EQ(::kill(std::stoi(*pid), SIGTSTP), 0);
  // Given back: the shell says so below the screen and takes a command.
  ASSERT_TRUE(session.WaitForText("Stopped")) << session.Dump();
  EXPECT_GT(session.FindRow("Stopped"), 22) << session.Dump();
  session.Send("fg\r");
  ASSERT_TRUE(session.WaitUntil([&] {
    return AtMainMenu(session) && session.FindRow("Stopped") == 0;
  })) << session.Dump();
  EXPECT_EQ(session.Modes().c_lflag & (ICANON | ECHO), 0u);
  ASSERT_TRUE(SendAndWaitForRow(session, "2", 2, kTrueFalseMenu));
}

}  // namespace
}  // namespace talno::e2e
