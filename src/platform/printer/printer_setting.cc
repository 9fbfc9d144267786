/*
 * Reads the printer's name from the environment and chooses the device by the form of the setting:
 * a leading '|', then a paper setting, else a path. Only opening a path can set error to something
 * other than 0.
 */
#include "platform/printer/printer_setting.h"

#include <cstdlib>

#include "platform/printer/command_printer.h"
#include "platform/printer/paper_module.h"

namespace talno {
namespace {

// Where printouts that could not go out are kept.
constexpr char kKeepPath[] = "LPT1";

}  // namespace

std::string PrinterPath() {
  const char* path = std::getenv("TALNO_PRINTER");
  return (path != nullptr && *path != '\0') ? path : "LPT1";
}

std::unique_ptr<PrinterDevice> OpenPrinterDevice(const std::string& setting,
                                                 int& error) {
  error = 0;
  if (!setting.empty() && setting.front() == '|') {
    return std::make_unique<CommandPrinterDevice>(setting.substr(1), kKeepPath);
  }
  if (IsPaperSetting(setting)) return OpenPaperPrinter(setting, kKeepPath);
  std::unique_ptr<FilePrinterDevice> file =
      FilePrinterDevice::Open(setting, error);
  // Compared as text, so "./LPT1" gets no report at the end.
  if (file != nullptr && setting == kKeepPath) {
    file->SayWherePrintoutsWent(setting);
  }
  return file;
}

}  // namespace talno
