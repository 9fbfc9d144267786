// The bank editor through the real program (talno edit): browsing, finding,
// correcting, removing, undoing and printing a picked test, with the bank
// files compared byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_steps.h"
#include "e2e/pty_session.h"
#include "support/bank_bytes.h"

namespace talno::e2e {
namespace {

using talno::testing::BankBytes;
using talno::testing::MultipleChoiceBankBytes;

// Each title stands in row 1 of its own list, which makes it the sign of which kind of question
// the editor is showing.
constexpr char kTrueFalseTitle[] = "TRUE/FALSE QUESTIONS";
constexpr char kMultipleChoiceTitle[] = "MULTIPLE-CHOICE QUESTIONS";

// One question to a line: the answer letter, a space, the text and CR LF. A question's code is its
// place in the file, so these are codes 1 to 4. A hex escape runs on while hex digits follow; here
// the l and the v end them, so take care when changing the letters behind one.
const char kTrueFalseBank[] =
    "T The sun is a star.\r\n"
    "F Ice is hot.\r\n"
    "T L'\x82l\x8Ave lit un livre.\r\n"  // L'élève, in code page 437
    "F Fish fly.\r\n";

// Codes 1 to 4 again, in this order. Every allowed number of choices occurs, and three choices
// occur twice (codes 1 and 3), so a change to one of those groups also shows whether the other is
// left as it was.
MultipleChoiceBankBytes MultipleChoiceBank() {
  return BankBytes({
      {3, 'b', "Which is even?", {"1", "2", "3"}},
      {5, 'e', "Pick the fifth.", {"v", "w", "x", "y", "z"}},
      {3, 'a', "Which is red?", {"Blood", "Grass", "Sky"}},
      {4, 'c', "Which is a bird?", {"Cat", "Dog", "Owl", "Ant"}},
  });
}

// Called before the session starts, so that the editor or the menus find the bank in place when
// they first read it.
void WriteBank(PtySession& session) {
  session.folder().Write("tfquest.dat", kTrueFalseBank);
  MultipleChoiceBank().WriteTo(session.folder());
}

// With no folder after "edit", the editor works on the bank in the session's own folder. Tests
// that share a bank between two programs add the path of the other session's folder.
SessionOptions EditorOptions() {
  SessionOptions options;
  options.arguments = {"edit"};
  return options;
}

::testing::AssertionResult StartEditor(PtySession& session) {
  session.Start();
  // The editor opens on the true/false list, so that title is the sign that it is ready for keys.
  if (session.WaitForRow(1, kTrueFalseTitle)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no editor\n" << session.Dump();
}

// The row of the list that shows question `code` is selected: white on blue.
bool Selected(const PtySession& session, int row) {
  // Colours are palette numbers: background 1 is blue and foreground 15 is bright white. One cell,
  // in column 20, stands for the whole row.
  return session.Background(20, row) == 1 && session.Foreground(20, row) == 15;
}

TEST(EditorE2eTest, BrowsesBothKindsAndEndsWithStatusZero) {
  PtySession session(EditorOptions());
  WriteBank(session);
  ASSERT_TRUE(StartEditor(session));
  // The list begins in row 3, so question n stands in row n + 2 as long as the list has not
  // scrolled. The row numbers in the tests below rest on this.
  EXPECT_NE(session.Row(3).find("The sun is a star."), std::string::npos)
      << session.Dump();
  EXPECT_TRUE(Selected(session, 3)) << session.Dump();
  session.Press(VTERM_KEY_DOWN);
  ASSERT_TRUE(session.WaitUntil([&] { return Selected(session, 4); }))
      << session.Dump();
  // Digits and Enter go straight to a code: 4 lands in row 4 + 2 = 6.
  session.Send("4\r");
  ASSERT_TRUE(session.WaitUntil([&] { return Selected(session, 6); }))
      << session.Dump();
  session.Press(VTERM_KEY_HOME);
  ASSERT_TRUE(session.WaitUntil([&] { return Selected(session, 3); }));

  ASSERT_TRUE(SendAndWaitForRow(session, "\t", 1, kMultipleChoiceTitle));
  // The choices of the selected question are shown below the list, the first of them in row 17.
  EXPECT_TRUE(session.WaitForRow(17, "a, 1")) << session.Dump();
  // End selects question 4, whose choices a to d fill rows 17 to 20. Its answer is c, hence the
  // test of row 19 for colour 4, red.
  session.Press(VTERM_KEY_END);
  ASSERT_TRUE(session.WaitForRow(20, "d, Ant")) << session.Dump();
  EXPECT_EQ(session.Foreground(4, 19), 4) << "the answer letter stands out";

  session.PressFunctionKey(1);
  ASSERT_TRUE(session.WaitForText("THE KEYS OF THE EDITOR"));
  // Any key closes the help; the space must lead back to the list the help was opened from, not to
  // the opening one.
  ASSERT_TRUE(SendAndWaitForRow(session, " ", 1, kMultipleChoiceTitle));
  session.Send("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  // Moving about must not write to the bank.
  EXPECT_TRUE(FileHolds(session, "tfquest.dat", kTrueFalseBank));
}

TEST(EditorE2eTest, FindsAWordWithItsAccentsFoldedAndCountsTheMatches) {
  PtySession session(EditorOptions());
  WriteBank(session);
  ASSERT_TRUE(StartEditor(session));
  // The slash opens the find line and the letters after it go into it. Plain capitals must match
  // the accented lower-case word, and the count follows the typing, before Enter.
  ASSERT_TRUE(SendAndWaitForRow(session, "/ELEVE", 23, "Find: ELEVE"));
  EXPECT_NE(session.Row(23).find("1 question holds them"), std::string::npos)
      << session.Dump();
  // Enter goes to the match, question 3 in row 5, but leaves the line open: the five deletes sent
  // later still wipe out the five letters of ELEVE.
  session.Send("\r");
  ASSERT_TRUE(session.WaitUntil([&] { return Selected(session, 5); }))
      << session.Dump();
  // The file holds code page 437 bytes while the screen is compared with the accented letters of
  // this source, so this also checks the conversion for display.
  EXPECT_NE(session.Row(5).find("L'élève lit un livre."), std::string::npos);
  // Two words, both needed: "is" alone is in three questions.
  session.Send(std::string(5, '\x7f') + "is");
  // Words match inside other words too: besides questions 1 and 2, the "is" in "Fish" makes the
  // third.
  ASSERT_TRUE(session.WaitForRow(23, "3 questions hold them"))
      << session.Dump();
  // Only question 1 holds both "is" and "sun", so the selection goes back to row 3.
  session.Send(" sun\r");
  ASSERT_TRUE(session.WaitUntil([&] { return Selected(session, 3); }))
      << session.Dump();
  // Esc closes the line; F3 goes on with the same words, wrapping round.
  ASSERT_TRUE(SendAndWaitForRow(session, kEsc, 23, "Q or Esc leaves"));
  // The only match is already selected, so the search goes round the whole list and comes back to
  // question 1.
  session.PressFunctionKey(3);
  ASSERT_TRUE(session.WaitForRow(23, "Question 1 holds")) << session.Dump();
  EXPECT_TRUE(Selected(session, 3));
}

TEST(EditorE2eTest, CorrectsTheTextAndTheAnswerOfATrueFalseQuestion) {
  PtySession session(EditorOptions());
  WriteBank(session);
  ASSERT_TRUE(StartEditor(session));
  session.Press(VTERM_KEY_DOWN);
  ASSERT_TRUE(
      SendAndWaitForRow(session, "\r", 1, "CORRECT TRUE/FALSE QUESTION 2"));
  // The cursor stands after the text.
  EXPECT_EQ(session.Cursor(), (CursorPosition{14 + 11, 3})) << session.Dump();
  // The text begins in column 14 and "Ice is hot." has 11 characters, which puts the cursor in
  // column 25. Four deletes take away "hot." and leave "Ice is " for the new word.
  session.Send(std::string(4, '\x7f') + "cold.");
  // Down goes from the text to the answer. The x is refused with a message and the form stays
  // open, so the t after it is still taken; it is stored as a capital T.
  session.Press(VTERM_KEY_DOWN);
  session.Send("x");
  ASSERT_TRUE(session.WaitForRow(23, "The answer is T or F."))
      << session.Dump();
  session.Send("t");
  // F2 saves and returns to the list, where question 2 stands in row 4.
  session.PressFunctionKey(2);
  ASSERT_TRUE(session.WaitForRow(23, "Question 2 is saved.")) << session.Dump();
  EXPECT_NE(session.Row(4).find("T        Ice is cold."), std::string::npos)
      << session.Dump();
  EXPECT_TRUE(FileHolds(session, "tfquest.dat",
                        "T The sun is a star.\r\n"
                        "T Ice is cold.\r\n"
                        "T L'\x82l\x8Ave lit un livre.\r\n"
                        "F Fish fly.\r\n"));

  // Esc after a change asks; N drops it and the file stays as it is.
  ASSERT_TRUE(SendAndWaitForRow(session, "\r", 1, "QUESTION 2"));
  // A single character is enough to count as a change. It must not turn up in the file compared
  // after the N.
  session.Send("!");
  ASSERT_TRUE(SendAndWaitForRow(session, kEsc, 23, "Keep the changes?"));
  ASSERT_TRUE(SendAndWaitForRow(session, "n", 1, kTrueFalseTitle));
  EXPECT_TRUE(FileHolds(session, "tfquest.dat",
                        "T The sun is a star.\r\n"
                        "T Ice is cold.\r\n"
                        "T L'\x82l\x8Ave lit un livre.\r\n"
                        "F Fish fly.\r\n"));
  session.Send("q");
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(EditorE2eTest, AFourthChoiceMovesTheGroupToTheFileOfFourChoices) {
  PtySession session(EditorOptions());
  WriteBank(session);
  ASSERT_TRUE(StartEditor(session));
  ASSERT_TRUE(SendAndWaitForRow(session, "\t", 1, kMultipleChoiceTitle));
  // This Enter only ends the code and selects question 3; the next one opens it for correction.
  session.Send("3\r");
  ASSERT_TRUE(SendAndWaitForRow(session, "\r", 1,
                                "CORRECT MULTIPLE-CHOICE QUESTION 3"));
  // To choice b, and a new choice after it: the answer a stays a.
  for (int i = 0; i < 3; ++i) session.Press(VTERM_KEY_DOWN);
  // Three presses of Down pass the answer and choice a and stop at b. F7 opens an empty choice
  // behind it, so "Rust" becomes c and "Sky" moves from c to d.
  session.PressFunctionKey(7);
  session.Send("Rust");
  session.PressFunctionKey(2);
  ASSERT_TRUE(session.WaitForRow(23, "Question 3 is saved.")) << session.Dump();
  const MultipleChoiceBankBytes after = BankBytes({
      {3, 'b', "Which is even?", {"1", "2", "3"}},
      {5, 'e', "Pick the fifth.", {"v", "w", "x", "y", "z"}},
      {4, 'a', "Which is red?", {"Blood", "Grass", "Rust", "Sky"}},
      {4, 'c', "Which is a bird?", {"Cat", "Dog", "Owl", "Ant"}},
  });
  // All four files are compared because the group has to leave the file of three choices as well
  // as join the file of four, while the file of five stays as it was.
  for (int file = 0; file < 4; ++file) {
    EXPECT_TRUE(FileHolds(session, MultipleChoiceBankBytes::kFileNames[file],
                          after.Bytes(file)));
  }
  session.Send("q");
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(EditorE2eTest, RemovesOneOfEachKindAndUndoesBackToTheOpeningBytes) {
  PtySession session(EditorOptions());
  WriteBank(session);
  // The same bytes WriteBank has just put in the folder, kept to compare with after the undos.
  const MultipleChoiceBankBytes opening = MultipleChoiceBank();
  ASSERT_TRUE(StartEditor(session));
  session.Press(VTERM_KEY_DOWN);
  session.Press(VTERM_KEY_DEL);
  ASSERT_TRUE(session.WaitForRow(
      23, "Remove question 2? The questions after it move up one code. Y/N"))
      << session.Dump();
  ASSERT_TRUE(SendAndWaitForRow(session, "y", 23, "Question 2 is removed."));
  // The questions behind the removed one move up: the old code 3 is now code 2.
  EXPECT_TRUE(FileHolds(session, "tfquest.dat",
                        "T The sun is a star.\r\n"
                        "T L'\x82l\x8Ave lit un livre.\r\n"
                        "F Fish fly.\r\n"));

  ASSERT_TRUE(SendAndWaitForRow(session, "\t", 1, kMultipleChoiceTitle));
  session.Send("2\r");
  session.Press(VTERM_KEY_DEL);
  ASSERT_TRUE(session.WaitForRow(23, "Remove question 2?"));
  ASSERT_TRUE(SendAndWaitForRow(session, "Y", 23, "Question 2 is removed."));
  // The only group of five choices is gone, and the question about red things has become code 2.
  const MultipleChoiceBankBytes removed = BankBytes({
      {3, 'b', "Which is even?", {"1", "2", "3"}},
      {3, 'a', "Which is red?", {"Blood", "Grass", "Sky"}},
      {4, 'c', "Which is a bird?", {"Cat", "Dog", "Owl", "Ant"}},
  });
  for (int file = 0; file < 4; ++file) {
    EXPECT_TRUE(FileHolds(session, MultipleChoiceBankBytes::kFileNames[file],
                          removed.Bytes(file)));
  }
  // A correction on top, then undo, undo, undo.
  ASSERT_TRUE(SendAndWaitForRow(session, "\r", 1, "QUESTION 2"));
  // The selection stayed at code 2 after the removal, so this corrects the question that was code
  // 3 before.
  session.Send("??");
  session.PressFunctionKey(2);
  ASSERT_TRUE(session.WaitForRow(23, "Question 2 is saved."));
  // One history serves both kinds and runs backwards: the correction, the multiple-choice removal,
  // then the true/false removal made first.
  ASSERT_TRUE(SendAndWaitForRow(session, "u", 23, "Undone: the correction"));
  ASSERT_TRUE(SendAndWaitForRow(session, "u", 23, "Undone: the removal"));
  // Two undos have taken back all that was done to the multiple-choice bank, so its files must
  // equal the opening ones already.
  for (int file = 0; file < 4; ++file) {
    EXPECT_TRUE(FileHolds(session, MultipleChoiceBankBytes::kFileNames[file],
                          opening.Bytes(file)));
  }
  // This undo concerns the other kind, so the editor must switch to the true/false list by itself.
  ASSERT_TRUE(SendAndWaitForRow(session, "u", 1, kTrueFalseTitle));
  ASSERT_TRUE(session.WaitForRow(23, "Undone: the removal of question 2."));
  EXPECT_TRUE(FileHolds(session, "tfquest.dat", kTrueFalseBank));
  ASSERT_TRUE(SendAndWaitForRow(session, "u", 23, "Nothing to undo"));
  session.Send("q");
  EXPECT_EQ(session.WaitForExit(), 0);
}

// The marked questions against fast printing of the same codes in the menus:
// the same printer bytes and the same answer key.
TEST(EditorE2eTest, PrintsTheMarkedQuestionsAsFastPrintingPrintsTheirCodes) {
  struct Printout {
    std::string paper;
    std::string answers;
  };
  // Declared outside the block so that both printouts outlive the editor's session and its folder.
  Printout from_editor;
  {
    PtySession session(EditorOptions());
    WriteBank(session);
    ASSERT_TRUE(StartEditor(session));
    ASSERT_TRUE(SendAndWaitForRow(session, "\t", 1, kMultipleChoiceTitle));
    // The space marks the selected question. The keys mark code 4, then 1 (Home), then 2, an order
    // that differs from the order of the list.
    session.Send("4\r ");
    session.Press(VTERM_KEY_HOME);
    session.Send(" 2\r ");
    // Column 12 holds each mark's number, right-aligned in five places: code 4 in row 6 has 1,
    // code 1 in row 3 has 2 and code 2 in row 4 has 3.
    ASSERT_TRUE(session.WaitUntil([&] {
      return session.Text(12, 6, 5) == "    1" &&
             session.Text(12, 3, 5) == "    2" &&
             session.Text(12, 4, 5) == "    3";
    })) << session.Dump();
    ASSERT_TRUE(SendAndWaitForText(session, "p", "press \"P\"."));
    // The codes appear in the order of marking, and that is also the order of the printed test.
    EXPECT_TRUE(session.WaitForText("4 1 2")) << session.Dump();
    ASSERT_TRUE(SendAndWaitForRow(session, "p", 23, "The test of 3 questions"));
    session.Send("q");
    EXPECT_EQ(session.WaitForExit(), 0);
    // LPT1 is a plain file in the session's folder that takes the printer's bytes. It is read
    // after the exit, when the editor has finished writing.
    from_editor = {session.folder().Read("LPT1").value_or(""),
                   session.folder().Read("answer.dat").value_or("")};
  }
  // Default options, without "edit", start the menus. The bank is written afresh, so both programs
  // print from the same questions.
  PtySession session;
  WriteBank(session);
  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(SendAndWaitForRow(session, "1", 2, kMultipleChoiceMenu));
  ASSERT_TRUE(SendAndWaitForText(session, "3", "How many questions"));
  ASSERT_TRUE(SendAndWaitForText(session, "3\r", "Enter the codes"));
  // The codes are typed in the order in which they were marked in the editor; another order would
  // give another paper and another key.
  ASSERT_TRUE(SendAndWaitForText(session, "4 1 2\r", "press \"P\"."));
  ASSERT_TRUE(SendAndWaitForRow(session, "p", 2, kMultipleChoiceMenu));
  EXPECT_TRUE(FileHolds(session, "LPT1", from_editor.paper));
  EXPECT_TRUE(FileHolds(session, "answer.dat", from_editor.answers));
  // Codes 4, 1 and 2 have the answers c, b and e. Spelling them out catches the case where both
  // programs agree on a wrong or empty key.
  EXPECT_EQ(from_editor.answers, "c\r\nb\r\ne\r\n");
}

// "Y" in the entry screen keeps the bank it empties; R in the editor brings
// it back byte for byte, and U puts the new bank back again.
TEST(EditorE2eTest, RestoresTheBankThatAStartOverKeptAndUndoesTheRestore) {
  PtySession menus;
  WriteBank(menus);
  const MultipleChoiceBankBytes opening = MultipleChoiceBank();
  ASSERT_TRUE(StartAtMainMenu(menus));
  ASSERT_TRUE(SendAndWaitForRow(menus, "1", 2, kMultipleChoiceMenu));
  ASSERT_TRUE(SendAndWaitForRow(menus, "1", 1, "If you want to overwrite"));
  ASSERT_TRUE(SendAndWaitForRow(menus, "y", 3, "How many choices"));
  ASSERT_TRUE(SendAndWaitForRow(menus, "3", 5, "Enter question"));
  ASSERT_TRUE(SendAndWaitForRow(menus, "New?\r", 12, "(a,b or c)"));
  ASSERT_TRUE(SendAndWaitForRow(menus, "a", 1, "Enter the first choice:"));
  // Three choices in one go, each ended by Enter; the last leads to the save question.
  ASSERT_TRUE(SendAndWaitForRow(menus, "x\ry\rz\r", 22, "Save this question?"));
  ASSERT_TRUE(SendAndWaitForRow(menus, "y", 23, "Press any key to continue"));
  ASSERT_TRUE(SendAndWaitForRow(menus, "q", 2, kMultipleChoiceMenu));
  const MultipleChoiceBankBytes started_over =
      BankBytes({{3, 'a', "New?", {"x", "y", "z"}}});
  // Checked before the editor starts, so that a failure to start the bank over is not mistaken for
  // a failure to restore it.
  for (int file = 0; file < 4; ++file) {
    ASSERT_TRUE(FileHolds(menus, MultipleChoiceBankBytes::kFileNames[file],
                          started_over.Bytes(file)));
  }

  SessionOptions options = EditorOptions();
  // The editor opens the folder of the menus' session, which is still running. For that reason the
  // files are read through `menus` from here on, not through `editor`.
  options.arguments.push_back(menus.folder().path());
  PtySession editor(options);
  ASSERT_TRUE(StartEditor(editor));
  ASSERT_TRUE(SendAndWaitForRow(editor, "\t", 1, kMultipleChoiceTitle));
  ASSERT_TRUE(SendAndWaitForRow(editor, "r", 23,
                                "Bring back the multiple-choice bank kept"));
  ASSERT_TRUE(SendAndWaitForRow(editor, "y", 23, "The kept bank is back."));
  // Row 6 is code 4, which the new bank of one question does not have, so the list itself must
  // have been read again.
  EXPECT_TRUE(editor.WaitForRow(6, "Which is a bird?")) << editor.Dump();
  for (int file = 0; file < 4; ++file) {
    EXPECT_TRUE(FileHolds(menus, MultipleChoiceBankBytes::kFileNames[file],
                          opening.Bytes(file)));
  }
  ASSERT_TRUE(SendAndWaitForRow(editor, "u", 23,
                                "Undone: the return of the kept bank."));
  // Undoing the restore must bring back the new bank in all its files, not the one that was kept.
  for (int file = 0; file < 4; ++file) {
    EXPECT_TRUE(FileHolds(menus, MultipleChoiceBankBytes::kFileNames[file],
                          started_over.Bytes(file)));
  }
  editor.Send("q");
  EXPECT_EQ(editor.WaitForExit(), 0);
  // The first 5 leaves the multiple-choice menu and the second leaves the program from the main
  // menu.
  menus.Send("5");
  menus.Send("5");
  EXPECT_EQ(menus.WaitForExit(), 0);
}

// A bank that does not read whole: shown as far as it reads, where reading
// stopped said, and every change refused, the files untouched.
TEST(EditorE2eTest, ABankThatDoesNotReadWholeIsShownAndNeverChanged) {
  PtySession session(EditorOptions());
  WriteBank(session);
  // The first line is whole; the second has an x where the number of choices belongs. Only
  // mcquest.dat is replaced, so the files of choices still hold the full bank.
  const std::string broken = "3 b Which is even?\r\nx a Bad count.\r\n";
  session.folder().Write("mcquest.dat", broken);
  ASSERT_TRUE(StartEditor(session));
  // Just the question before the bad line counts, although four were written at first.
  ASSERT_TRUE(SendAndWaitForRow(session, "\t", 1, "1 question"));
  EXPECT_NE(session.Row(23).find("Reading stopped: mcquest.dat line 2"),
            std::string::npos)
      << session.Dump();
  // Delete must be refused at once, with the reason in place of the usual Y/N question.
  session.Press(VTERM_KEY_DEL);
  // The reason runs on in the bottom edge.
  ASSERT_TRUE(session.WaitForRow(
      23, "Not changed, the files do not read whole: mcquest.dat line 2:"))
      << session.Dump();
  EXPECT_NE(session.Row(24).find("is not a number"), std::string::npos)
      << session.Dump();
  // Enter would open a correction; it is refused in the same way, before anything can be typed.
  ASSERT_TRUE(SendAndWaitForRow(session, "\r", 23, "Not changed,"));
  session.Send("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(FileHolds(session, "mcquest.dat", broken));
  EXPECT_TRUE(
      FileHolds(session, "mcchoice.001", MultipleChoiceBank().Bytes(1)));
}

// Another program changing the bank while the editor waits: the list shows
// the change without a key.
TEST(EditorE2eTest, TheListFollowsAChangeMadeByAnotherProgram) {
  PtySession session(EditorOptions());
  WriteBank(session);
  ASSERT_TRUE(StartEditor(session));
  // The whole file is written again with one line more. The new question is code 5 and so belongs
  // in row 7. No key is sent between this and the wait.
  session.folder().Write("tfquest.dat", std::string(kTrueFalseBank) +
                                            "T Added by another program.\r\n");
  ASSERT_TRUE(session.WaitForRow(7, "Added by another program."))
      << session.Dump();
  EXPECT_TRUE(session.WaitForRow(1, "5 questions"));
  EXPECT_TRUE(
      session.WaitForRow(23, "Another program changed these questions"));
  session.Send("q");
  EXPECT_EQ(session.WaitForExit(), 0);
}

// The editor removes and corrects while another TALNO adds questions in the
// same folder: every question saved there is in the bank afterwards.
TEST(EditorE2eTest, EditsBesideAnotherProgramThatSavesLoseNoQuestion) {
  PtySession menus;
  WriteBank(menus);
  ASSERT_TRUE(StartAtMainMenu(menus));
  ASSERT_TRUE(SendAndWaitForRow(menus, "2", 2, kTrueFalseMenu));
  ASSERT_TRUE(SendAndWaitForRow(menus, "1", 1, "If you want to overwrite"));
  // N keeps the bank, so new questions go behind the four that are there. This entry screen stands
  // open before the editor's first change.
  ASSERT_TRUE(SendAndWaitForRow(menus, "n", 5, "Enter new question"));

  SessionOptions options = EditorOptions();
  options.arguments.push_back(menus.folder().path());
  PtySession editor(options);
  ASSERT_TRUE(StartEditor(editor));

  // The other program saves one question, the editor removes code 1, the
  // other saves a second, the editor corrects the last.
  ASSERT_TRUE(SendAndWaitForRow(menus, "Saved first.\r", 12, "T or F"));
  ASSERT_TRUE(SendAndWaitForRow(menus, "t", 22, "Save this question? (Y/N)"));
  ASSERT_TRUE(SendAndWaitForRow(menus, "y", 23, "Press any key to continue"));
  // Waiting until the editor shows the new question in row 7 makes sure that its removal starts
  // from a bank of five questions.
  ASSERT_TRUE(editor.WaitForRow(7, "Saved first.")) << editor.Dump();
  // The selection is still on question 1, where the editor opened, so that is the one removed.
  editor.Press(VTERM_KEY_DEL);
  ASSERT_TRUE(SendAndWaitForRow(editor, "y", 23, "Question 1 is removed."));
  // Any key but Q goes on to another question in the same entry screen, so this save comes from a
  // program that was running before the removal.
  ASSERT_TRUE(SendAndWaitForRow(menus, " ", 5, "Enter new question"));
  ASSERT_TRUE(SendAndWaitForRow(menus, "Saved second.\r", 12, "T or F"));
  ASSERT_TRUE(SendAndWaitForRow(menus, "f", 22, "Save this question? (Y/N)"));
  ASSERT_TRUE(SendAndWaitForRow(menus, "y", 23, "Press any key to continue"));
  // After the removal "Saved first." is code 4 in row 6, so the second question becomes code 5 and
  // takes row 7 again.
  ASSERT_TRUE(editor.WaitForRow(7, "Saved second.")) << editor.Dump();
  editor.Press(VTERM_KEY_END);
  ASSERT_TRUE(SendAndWaitForRow(editor, "\r", 1, "QUESTION 5"));
  editor.Send("!");
  editor.PressFunctionKey(2);
  ASSERT_TRUE(editor.WaitForRow(23, "Question 5 is saved.")) << editor.Dump();

  // The removed question must not return with the second save, and neither saved question may be
  // lost to the editor's writing. The "!" went to the end because the cursor opens behind the
  // text.
  EXPECT_TRUE(FileHolds(menus, "tfquest.dat",
                        "F Ice is hot.\r\n"
                        "T L'\x82l\x8Ave lit un livre.\r\n"
                        "F Fish fly.\r\n"
                        "T Saved first.\r\n"
                        "F Saved second.!\r\n"));
  editor.Send("q");
  EXPECT_EQ(editor.WaitForExit(), 0);
  ASSERT_TRUE(SendAndWaitForRow(menus, "q", 2, kTrueFalseMenu));
  menus.Send("55");
  EXPECT_EQ(menus.WaitForExit(), 0);
}

}  // namespace
}  // namespace talno::e2e
