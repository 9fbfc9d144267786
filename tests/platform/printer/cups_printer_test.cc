// When a CUPS queue is a printer that is not on line, from what CUPS says
// of it. (The queue itself is tested against a real scheduler in the
// end-to-end tests.)
#include "platform/printer/cups_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talno::testing {
namespace {

TEST(QueueNotReadyTest, StoppedNotAcceptingOrHeldByAReasonIsNotOnLine) {
  struct Case {
    std::string state, accepting, reasons, wanted;
  };
  const std::vector<Case> cases = {
      {"3", "true", "none", ""},
      {"4", "true", "none", ""},  // printing another job
      {"5", "true", "paused", "stopped"},
      {"3", "false", "none", "not accepting jobs"},
      {"3", "true", "media-empty-error", "media-empty-error"},
      {"4", "true", "media-jam", "media-jam"},
      {"3", "true", "offline-report", "offline-report"},
      {"3", "true", "toner-low-report,cover-open-error", "cover-open-error"},
      // Warnings and reasons that do not stop the paper.
      {"3", "true", "media-empty-warning", ""},
      {"3", "true", "toner-low-warning,connecting-to-device", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QueueNotReady(c.state, c.accepting, c.reasons), c.wanted)
        << c.state << " " << c.accepting << " " << c.reasons;
  }
}

}  // namespace
}  // namespace talno::testing
