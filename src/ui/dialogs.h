// The small dialogs that several screens share.
#ifndef TALNO_UI_DIALOGS_H_
#define TALNO_UI_DIALOGS_H_

#include <cstdint>

#include "platform/machine.h"

namespace talno {

// After a tested number read: 1 in `status` when it was an integer, else 4
// (the message was shown and a key read).
void CheckIntegerEntry(Machine& machine, int16_t& status);

enum class PrinterCheck { kRetry, kGiveUp };
inline constexpr int16_t kPrinterReady = 1;
inline constexpr int16_t kPrinterNotReady = 4;

// After a tested printer write: kPrinterReady, or kPrinterNotReady once the
// dialog of the variant was shown and a key read.
int16_t CheckPrinterReady(Machine& machine, PrinterCheck variant);

// A generator or listing found no question file.
void NoDataCaution(Machine& machine);

}  // namespace talno

#endif  // TALNO_UI_DIALOGS_H_
