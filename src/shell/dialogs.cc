// Placeholder until this part is built.
#include "shell/dialogs.h"

namespace talno {
void CheckIntegerEntry(Machine&, int16_t& status) { status = 1; }
int16_t CheckPrinterReady(Machine& m, PrinterCheck) { return m.io.Read() == 0 ? kPrinterReady : kPrinterNotReady; }
void NoDataCaution(Machine&) {}
}  // namespace talno
