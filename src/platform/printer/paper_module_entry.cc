// The entry point of the paper printers' module (built on its own, not
// linked into the program): the device a paper setting names.
#include "platform/printer/cups_printer.h"
#include "platform/printer/paper_module.h"
#include "platform/printer/pdf_folder_printer.h"

extern "C" __attribute__((visibility("default"))) talno::PrinterDevice*
talno_open_paper_printer(const std::string& setting,
                         const std::string& keep_path) {
  using talno::CupsPrinterDevice;
  if (setting == "cups") {
    return CupsPrinterDevice::Open("", keep_path).release();
  }
  if (setting.rfind("cups:", 0) == 0) {
    return CupsPrinterDevice::Open(setting.substr(5), keep_path).release();
  }
  return talno::PdfFolderPrinterDevice::Open(setting.substr(4), keep_path)
      .release();
}
