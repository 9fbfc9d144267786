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

::testing::AssertionResult FileHolds(PtySession& session,
                                     const std::string& name,
                                     const std::string& bytes) {
  if (Holds(session, name, bytes)) return ::testing::AssertionSuccess();
  return FileFailure(session, name);
}

::testing::AssertionResult WaitForFile(PtySession& session,
                                       const std::string& name,
                                       const std::string& bytes) {
  if (session.WaitUntil([&] { return Holds(session, name, bytes); })) {
    return ::testing::AssertionSuccess();
  }
  return FileFailure(session, name);
}

}  // namespace talno::e2e
