// The parts that the true/false and the multiple-choice entry screens share:
// the overwrite-or-append page, the first-time notice, the entry screen with
// its rulers, and the save and continue prompts.
#ifndef TALNO_BANK_ENTRY_PROMPTS_H_
#define TALNO_BANK_ENTRY_PROMPTS_H_

#include <cstdint>
#include <string_view>

#include "platform/terminal/console.h"

namespace talno {

// The text colours of the entry screens.
namespace entry_colour {
inline constexpr int kBlue = 1;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kBrown = 6;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;
}  // namespace entry_colour

// Whether a key is the letter, in either case.
bool KeyIsLetter(uint8_t key, char letter);

// Clears the screen, shows the overwrite-or-append page and waits for Y or N;
// any other key writes the page again from the cursor on. True for Y.
bool AskToStartBankOver(Console& console);

// Tells the user that the bank has never been created and waits for a key.
void ShowFirstTimeNotice(Console& console);

// Draws the entry screen below what is already there: `heading` on row 5,
// the reminder on row 6, the rulers on rows 8 and 11 that frame the typing
// area, and the length notice on rows 14 and 15.
void DrawEntryScreen(Console& console, std::string_view heading);

// Asks at row 22, column 7 whether to save the question; any key other than
// Y or N asks again on the next line. True for Y.
bool AskToSave(Console& console);

// Writes the continue prompt on the line where the cursor stands and waits
// for a key. False for Q.
bool AskToContinue(Console& console);

}  // namespace talno

#endif  // TALNO_BANK_ENTRY_PROMPTS_H_
