#include "platform/printer/printer_setting.h"

#include <cstdlib>

#include "platform/printer/command_printer.h"

namespace talno {

std::string PrinterPath() {
  const char* path = std::getenv("TALNO_PRINTER");
  return (path != nullptr && *path != '\0') ? path : "LPT1";
}

std::unique_ptr<PrinterDevice> OpenPrinterDevice(const std::string& setting,
                                                 int& error) {
  error = 0;
  if (!setting.empty() && setting.front() == '|') {
    return std::make_unique<CommandPrinterDevice>(setting.substr(1), "LPT1");
  }
  return FilePrinterDevice::Open(setting, error);
}

}  // namespace talno
