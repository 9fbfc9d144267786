// The title screen, the main menu and the two question-type menus.
#ifndef TALNO_SHELL_MENUS_H_
#define TALNO_SHELL_MENUS_H_

#include "platform/machine.h"

namespace talno {

void TitleScreen(Machine& machine);
void MainMenu(Machine& machine);
void TrueFalseMenu(Machine& machine);
void MultipleChoiceMenu(Machine& machine);

}  // namespace talno

#endif  // TALNO_SHELL_MENUS_H_
