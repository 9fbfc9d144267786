#include "platform/end_request.h"

#include "platform/io_status.h"

namespace talno {

volatile sig_atomic_t end_request_signal = 0;

void HonourEndRequest() {
  if (end_request_signal != 0) throw ProgramEnd{128 + end_request_signal};
}

}  // namespace talno
