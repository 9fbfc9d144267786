// Placeholder until this part is built.
#include "shell/menus.h"

namespace talno {
void TitleScreen(Machine& m) { m.console.ClrScr(); m.console.WriteLn("TALNO"); m.console.ReadKey(); }
void MainMenu(Machine&) {}
void TrueFalseMenu(Machine&) {}
void MultipleChoiceMenu(Machine&) {}
}  // namespace talno
