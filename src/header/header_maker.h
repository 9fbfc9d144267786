// Typing and printing a test heading of up to nine lines.
#ifndef TALNO_HEADER_HEADER_MAKER_H_
#define TALNO_HEADER_HEADER_MAKER_H_

#include "platform/machine.h"

namespace talno {

void HeaderMaker(Machine& machine);

}  // namespace talno

#endif  // TALNO_HEADER_HEADER_MAKER_H_
