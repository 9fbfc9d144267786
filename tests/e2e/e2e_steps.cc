/*
 * Drives the program through a pseudo-terminal as a person would: keys go out, then the screen is
 * watched until the text they should lead to stands there. TakeSteps chains such waits from a
 * table of keys, rows and texts, and the entry helpers are tables of that kind with a way back to
 * the main menu. Each helper relies on the screen the one before it ended on, so their order
 * matters. A failed wait ends the chain and hands back what was waited for together with the
 * screen; the file helpers hand back the file's contents instead.
 */
#include "e2e/e2e_steps.h"

#include <optional>
#include <string>

namespace talno::e2e {
namespace {

::testing::AssertionResult ScreenFailure(const PtySession& session,
                                         std::string_view waited_for) {
  return ::testing::AssertionFailure()
         << "waited in vain for " << waited_for << "\n"
         << session.Dump();
}

// A file that cannot be read does not match, even when `bytes` is empty. Each call reads the file
// anew, so WaitForFile can use this as a condition that becomes true later.
bool Holds(PtySession& session, const std::string& name,
           const std::string& bytes) {
  const std::optional<std::string> held = session.folder().Read(name);
  return held && *held == bytes;
}

::testing::AssertionResult FileFailure(PtySession& session,
                                       const std::string& name) {
  return ::testing::AssertionFailure()
         << name << " holds "
         << session.folder().Read(name).value_or("(no " + name + ")");
}

}  // namespace

bool AtMainMenu(const PtySession& session) {
  // FindRow gives 0 when no row holds the text. The titles of both question-type menus contain
  // TALNOMIRADOR, so the second half rules out a screen that still shows one of them.
  return session.FindRow("M A I N  M E N U") != 0 &&
         session.FindRow("TALNOMIRADOR") == 0;
}

::testing::AssertionResult StartAtMainMenu(PtySession& session) {
  session.Start();
  if (!session.WaitForText("Press any key")) {
    return ScreenFailure(session, "the title screen");
  }
  return SendAndWaitForMainMenu(session, "x");
}

::testing::AssertionResult SendAndWaitForRow(PtySession& session,
                                             std::string_view keys, int row,
                                             std::string_view text) {
  // The wait knows only the row and the text, not what stood there before the keys. Choose a text
  // that the screen being left does not show in that row, or the step proves nothing.
  session.Send(keys);
  if (session.WaitForRow(row, text)) return ::testing::AssertionSuccess();
  return ScreenFailure(session, "row " + std::to_string(row) + " to hold \"" +
                                    std::string(text) + "\"");
}

::testing::AssertionResult SendAndWaitForText(PtySession& session,
                                              std::string_view keys,
                                              std::string_view text) {
  session.Send(keys);
  if (session.WaitForText(text)) return ::testing::AssertionSuccess();
  return ScreenFailure(session, "a row holding \"" + std::string(text) + "\"");
}

::testing::AssertionResult SendAndWaitForMainMenu(PtySession& session,
                                                  std::string_view keys) {
  session.Send(keys);
  if (session.WaitUntil([&] { return AtMainMenu(session); })) {
    return ::testing::AssertionSuccess();
  }
  return ScreenFailure(session, "the main menu");
}

::testing::AssertionResult TakeSteps(PtySession& session,
                                     const std::vector<KeyStep>& steps) {
  for (const KeyStep& step : steps) {
    ::testing::AssertionResult taken =
        SendAndWaitForRow(session, step.keys, step.row, step.text);
    if (!taken) return taken;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult StartTrueFalseEntry(PtySession& session) {
  // Rows and texts are those that appear after the keys beside them: the menu title in row 2, the
  // overwrite question in row 1, then the prompt in row 5.
  return TakeSteps(session, {{"2", 2, kTrueFalseMenu},
                             {"1", 1, "If you want to overwrite"},
                             {"Y", 5, "Enter new question"}});
}

::testing::AssertionResult SaveTrueFalseEntry(PtySession& session,
                                              std::string_view answer) {
  ::testing::AssertionResult saved = TakeSteps(
      session, {{std::string(answer), 22, "Save this question? (Y/N)"},
                {"y", 23, "Press any key to continue"},
                {"Q", 2, kTrueFalseMenu}});
  if (!saved) return saved;
  // The Q before this ended the entry of questions and led to the true/false menu; 5 leaves that
  // menu.
  return SendAndWaitForMainMenu(session, "5");
}

::testing::AssertionResult EnterTrueFalseQuestion(PtySession& session,
                                                  std::string_view question,
                                                  std::string_view answer) {
  ::testing::AssertionResult typed = StartTrueFalseEntry(session);
  // The question is typed only if its prompt came up; otherwise the first failure is kept and
  // returned below.
  if (typed) {
    typed = SendAndWaitForRow(session, std::string(question) + "\r", 12,
                              "Which would be the answer? T or F?");
  }
  if (!typed) return typed;
  return SaveTrueFalseEntry(session, answer);
}

::testing::AssertionResult EnterMultipleChoiceQuestion(
    PtySession& session, const MultipleChoiceEntry& entry) {
  // Indexed by the number of choices less 3: three choices give entry 0, "(a,b or c)", and five
  // give entry 2.
  static const char* const kLetters[] = {"(a,b or c)", "(a,b,c or d)",
                                         "(a,b,c,d or e)"};
  static const char* const kOrdinals[] = {"first", "second", "third", "fourth",
                                          "fifth"};
  const size_t count = entry.choices.size();
  // Must come before the tables are used: `count` is unsigned, so 2 - 3 would wrap to a huge
  // index. The upper bound keeps both tables in range.
  if (count < 3 || count > 5) {
    return ::testing::AssertionFailure() << count << " choices";
  }
  std::vector<KeyStep> steps = {
      {"1", 2, kMultipleChoiceMenu},
      {"1", 1, "If you want to overwrite"},
      {"y", 3, "How many choices"},
      {std::to_string(count), 5, "Enter question"},
      {entry.question + "\r", 12, kLetters[count - 3]},
      {entry.answer, 1, "Enter the first choice:"},
  };
  // Each choice but the last leads to the prompt for the next, two rows further down. With three
  // choices, i = 0 waits for "second" in row 3 and i = 1 for "third" in row 5; the last choice
  // leads to the save question instead.
  for (size_t i = 0; i + 1 < count; ++i) {
    steps.push_back(
        {entry.choices[i] + "\r", static_cast<int>(3 + 2 * i),
         std::string("Enter the ") + kOrdinals[i + 1] + " choice:"});
  }
  steps.push_back(
      {entry.choices.back() + "\r", 22, "Save this question? (Y/N)"});
  steps.push_back({"Y", 23, "Press any key to continue"});
  steps.push_back({"q", 2, kMultipleChoiceMenu});
  ::testing::AssertionResult saved = TakeSteps(session, steps);
  if (!saved) return saved;
  return SendAndWaitForMainMenu(session, "5");
}

::testing::AssertionResult FileHolds(PtySession& session,
                                     const std::string& name,
                                     const std::string& bytes) {
  if (Holds(session, name, bytes)) return ::testing::AssertionSuccess();
  return FileFailure(session, name);
}

::testing::AssertionResult WaitForFile(PtySession& session,
                                       const std::string& name,
                                       const std::string& bytes) {
  // For files written some time after the keys; FileHolds looks once and suits a screen that
  // already reports the save.
  if (session.WaitUntil([&] { return Holds(session, name, bytes); })) {
    return ::testing::AssertionSuccess();
  }
  return FileFailure(session, name);
}

}  // namespace talno::e2e
