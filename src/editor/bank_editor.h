// The bank editor (talno edit): the questions of each kind in a list to
// browse, find, correct, remove, mark and print as a test, with every change
// undone again on request.
#ifndef TALNO_EDITOR_BANK_EDITOR_H_
#define TALNO_EDITOR_BANK_EDITOR_H_

#include "platform/machine.h"

namespace talno {

// Runs the editor on the bank of the current folder until Q or Esc.
void EditBank(Machine& machine);

}  // namespace talno

#endif  // TALNO_EDITOR_BANK_EDITOR_H_
