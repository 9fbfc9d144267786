// The dialogs shared by the generators, the listings and the header maker.
// Each shows its message in the colours of the calling screen (the caution
// sets its own text colours) and waits for one key.
#include "ui/dialogs.h"

#include <initializer_list>
#include <string>

namespace talno {
namespace {

constexpr int kRed = 4, kBlue = 1;

void WriteLines(Console& console, std::initializer_list<const char*> lines) {
  for (const char* line : lines) console.WriteLn(line);
}

}  // namespace

void CheckIntegerEntry(Machine& machine, int16_t& status) {
  // Any failure but a bad number is dropped: the entry counts as good.
  if (machine.io.Read() != kInvalidNumericFormat) {
    status = 1;
    return;
  }
  Console& console = machine.console;
  const std::string rule =
      std::string(10, ' ') + std::string(44, '-') + std::string(2, ' ');
  console.ClrScr();
  WriteLines(console, {"  ", "  ", "  ", "  "});
  console.WriteLn(rule);
  WriteLines(console,
             {"                Please enter an integer value!!!       ", "   ",
              "                Press any key to continue... "});
  console.WriteLn(rule);
  WriteLines(console, {"   ", "   ", "   "});
  console.ReadKey();
  status = 4;
}

int16_t CheckPrinterReady(Machine& machine, PrinterCheck variant) {
  if (machine.io.Read() == kIoOk) return kPrinterReady;
  Console& console = machine.console;
  console.ClrScr();
  WriteLines(console, {"  ", "  ", "  ", "  ", "  "});
  WriteLines(console, {" Did you turn on your printer? I do not think that "
                       "your printer is on line.",
                       "   "});
  console.WriteLn(
      variant == PrinterCheck::kRetry
          ? " Please check your printer. Press any key to print... "
          : " Please check your printer and start again. Press any key ... ");
  console.ReadKey();
  return kPrinterNotReady;
}

void NoDataCaution(Machine& machine) {
  Console& console = machine.console;
  console.ClrScr();
  WriteLines(console, {"   ", "   ", "   "});
  console.TextColor(kRed);
  WriteLines(console, {"                                    CAUTION   ",
                       "                                   =========  "});
  console.TextColor(kBlue);
  WriteLines(
      console,
      {"   ", "    ",
       "               No data had been entered into the TALNO before! ",
       "    ", "               Please press any key to continue. ", "     ",
       "               We suggest you to exit to DOS and type README", "     ",
       "               (then press Enter) to read the user guide first!!! "});
  console.ReadKey();
}

}  // namespace talno
