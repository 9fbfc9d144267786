// The setting that names the printer, and the device it names.
#ifndef TALNO_PLATFORM_PRINTER_PRINTER_SETTING_H_
#define TALNO_PLATFORM_PRINTER_PRINTER_SETTING_H_

#include <memory>
#include <string>

#include "platform/printer/printer.h"

namespace talno {

// What $TALNO_PRINTER says, or the file LPT1 in the current folder.
std::string PrinterPath();

// The printer that `setting` names: "cups" (CUPS's default queue) or
// "cups:QUEUE" (CupsPrinterDevice), "pdf:FOLDER" (PdfFolderPrinterDevice),
// a print command when it begins with '|', else a path
// (FilePrinterDevice::Open). Null and `error` set when a path cannot be
// opened; PrinterUnusable thrown when a queue or folder cannot be used.
std::unique_ptr<PrinterDevice> OpenPrinterDevice(const std::string& setting,
                                                 int& error);

}  // namespace talno

#endif  // TALNO_PLATFORM_PRINTER_PRINTER_SETTING_H_
