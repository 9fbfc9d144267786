// A printer for tests: records what it accepts and refuses writes on cue.
#ifndef TALNO_TESTS_SUPPORT_TEST_PRINTER_H_
#define TALNO_TESTS_SUPPORT_TEST_PRINTER_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer/printer.h"

namespace talno::testing {

class TestPrinterDevice : public PrinterDevice {
 public:
  // Refuses while `offline` is set, and the next `refuse_next` sends.
  int Send(std::string_view data) override;
  // Kept in `jobs`: "TAG: TITLE" for a description, "end" for an end.
  void EndJob() override;
  void DescribeJob(const PrintoutDescription& description) override;

  std::string bytes;  // everything accepted, in order
  bool offline = false;
  int refuse_next = 0;
  int sends = 0;  // every send, accepted or refused
  int refused = 0;
  // Called before each send with the count of sends so far: lets a test
  // take the printer off line at a chosen write.
  std::function<void(int sends)> before_send;
  // What the printer was told of its printouts, in order.
  std::vector<std::string> jobs;
};

}  // namespace talno::testing

#endif  // TALNO_TESTS_SUPPORT_TEST_PRINTER_H_
