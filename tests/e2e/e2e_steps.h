// Steps the end-to-end tests take through the program again and again: past
// the title screen to the main menu, a key and the screen it leads to, and a
// file compared byte for byte. Each returns an assertion result that shows
// the screen or the file when it fails.
#ifndef TALNO_TESTS_E2E_E2E_STEPS_H_
#define TALNO_TESTS_E2E_E2E_STEPS_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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
