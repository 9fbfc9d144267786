// The paper printers (the CUPS queue and the PDF folder) live in a module of
// their own, loaded only when the printer setting names one of them: cairo,
// fontconfig and libcups bring some fifty libraries, which a program that
// prints to a file, a device or a command has no need to load at every start.
#ifndef TALNO_PLATFORM_PRINTER_PAPER_MODULE_H_
#define TALNO_PLATFORM_PRINTER_PAPER_MODULE_H_

#include <memory>
#include <string>

#include "platform/printer/printer.h"

namespace talno {

// Whether `setting` names a paper printer: "cups", "cups:QUEUE" or
// "pdf:FOLDER".
bool IsPaperSetting(const std::string& setting);

// The paper printer that `setting` names, opened by the module (loaded on
// first use). Throws PrinterUnusable when the module cannot be loaded, or
// when the queue or folder cannot be used.
std::unique_ptr<PrinterDevice> OpenPaperPrinter(const std::string& setting,
                                                const std::string& keep_path);

// The module's side: its entry point, looked up by this name, returns a
// device it made with new (or throws PrinterUnusable).
constexpr char kPaperModuleEntry[] = "talno_open_paper_printer";
using PaperModuleEntry = PrinterDevice* (*)(const std::string& setting,
                                            const std::string& keep_path);

}  // namespace talno

#endif  // TALNO_PLATFORM_PRINTER_PAPER_MODULE_H_
