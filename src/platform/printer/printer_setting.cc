#include "platform/printer/printer_setting.h"

#include <cstdlib>

#include "platform/printer/command_printer.h"
#include "platform/printer/cups_printer.h"
#include "platform/printer/pdf_folder_printer.h"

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
  if (setting == "cups") return CupsPrinterDevice::Open("", kKeepPath);
  if (setting.rfind("cups:", 0) == 0) {
    return CupsPrinterDevice::Open(setting.substr(5), kKeepPath);
  }
  if (setting.rfind("pdf:", 0) == 0) {
    return PdfFolderPrinterDevice::Open(setting.substr(4), kKeepPath);
  }
  std::unique_ptr<FilePrinterDevice> file =
      FilePrinterDevice::Open(setting, error);
  if (file != nullptr && setting == kKeepPath) {
    file->SayWherePrintoutsWent(setting);
  }
  return file;
}

}  // namespace talno
