#include "support/test_printer.h"

#include <cerrno>

namespace talno::testing {

int TestPrinterDevice::Send(std::string_view data) {
  if (before_send) before_send(sends);
  ++sends;
  if (offline || refuse_next > 0) {
    if (refuse_next > 0) --refuse_next;
    ++refused;
    return EIO;
  }
  bytes.append(data);
  return 0;
}

void TestPrinterDevice::EndJob() { jobs.emplace_back("end"); }

void TestPrinterDevice::DescribeJob(const PrintoutDescription& description) {
  jobs.push_back(description.tag + ": " + description.title);
}

}  // namespace talno::testing
