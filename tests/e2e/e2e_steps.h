// Steps the end-to-end tests take through the program again and again: past
// the title screen to the main menu, a key and the screen it leads to, a
// question typed on an entry screen, and a file compared byte for byte. Each
// returns an assertion result that shows the screen or the file when it fails.
#ifndef TALNO_TESTS_E2E_E2E_STEPS_H_
#define TALNO_TESTS_E2E_E2E_STEPS_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e/pty_session.h"

namespace talno::e2e {

// The second rows of the two question-type menus.
inline constexpr char kMultipleChoiceMenu[] = "TALNOMIRADOR - MULTIPLE CHOICE";
inline constexpr char kTrueFalseMenu[] = "TALNOMIRADOR - TRUE & FALSE";

// The main menu stands on the screen and no question-type menu does.
bool AtMainMenu(const PtySession& session);

// Starts the program and goes past the title screen to the main menu.
::testing::AssertionResult StartAtMainMenu(PtySession& session);

// Sends `keys` and waits for what they lead to: `text` in row `row`, `text`
// in any row, or the main menu.
::testing::AssertionResult SendAndWaitForRow(PtySession& session,
                                             std::string_view keys, int row,
                                             std::string_view text);
::testing::AssertionResult SendAndWaitForText(PtySession& session,
                                              std::string_view keys,
                                              std::string_view text);
::testing::AssertionResult SendAndWaitForMainMenu(PtySession& session,
                                                  std::string_view keys);

// Keys to send and the row they lead to: `text` in row `row`.
struct KeyStep {
  std::string keys;
  int row;
  std::string text;
};
// Takes the steps in order; stops at the first that fails.
::testing::AssertionResult TakeSteps(PtySession& session,
                                     const std::vector<KeyStep>& steps);

// From the main menu into the true/false entry screen, starting the bank
// over ("Y"): the question prompt stands.
::testing::AssertionResult StartTrueFalseEntry(PtySession& session);
// With the answer prompt standing: `answer`, the question saved, and back
// to the main menu.
::testing::AssertionResult SaveTrueFalseEntry(PtySession& session,
                                              std::string_view answer);
// Both of those, with `question` typed between them.
::testing::AssertionResult EnterTrueFalseQuestion(PtySession& session,
                                                  std::string_view question,
                                                  std::string_view answer);

// A multiple-choice question as typed on its entry screen.
struct MultipleChoiceEntry {
  std::string question;
  std::string answer;                // the key typed: a letter
  std::vector<std::string> choices;  // 3, 4 or 5
};
// From the main menu: the multiple-choice entry screen, starting the bank
// over ("y"), `entry` typed and saved, and back to the main menu.
::testing::AssertionResult EnterMultipleChoiceQuestion(
    PtySession& session, const MultipleChoiceEntry& entry);

// The file `name` in the session's folder holds exactly `bytes`; with the
// Wait form, once the screen has settled within the timeout.
::testing::AssertionResult FileHolds(PtySession& session,
                                     const std::string& name,
                                     const std::string& bytes);
::testing::AssertionResult WaitForFile(PtySession& session,
                                       const std::string& name,
                                       const std::string& bytes);

}  // namespace talno::e2e

#endif  // TALNO_TESTS_E2E_E2E_STEPS_H_
