// How the PC's sixteen colours reach a terminal: exactly (direct colour),
// as the nearest of 256, as the ANSI colours of the same name (16 or 8, the
// bright half bold where only eight exist), or without colour (reverse
// video where a cell would otherwise not show).
#ifndef TALNO_PLATFORM_TERMINAL_COLOUR_FORMS_H_
#define TALNO_PLATFORM_TERMINAL_COLOUR_FORMS_H_

#include <cstdint>
#include <string>

namespace talno {

// How the sixteen colours reach the terminal.
enum class ColourForm {
  kNone,     // no colours: reverse video where a cell would not show
  kEight,    // eight ANSI colours, the bright half bold
  kSixteen,  // sixteen ANSI colours
  k256,      // the nearest colours of the 256-colour palette
  kDirect,   // the exact values
};

// The 256-colour palette index nearest to DOS colour `colour` (0 to 15),
// from the 6x6x6 cube and the grey ramp (16 to 255), which colour themes
// leave alone.
int Nearest256Colour(int colour);
// The PC text screen's value of DOS colour `colour`, as 0xRRGGBB.
uint32_t PcColour(int colour);

// Whether COLORTERM asks for exact colours (truecolor, 24bit).
bool WantsDirectColour();
// The terminal type that sends the same terminal's colours as exact values
// ("xterm-256color" -> "xterm-direct"), for COLORTERM=truecolor.
std::string DirectVariant(std::string name);

// The colour form a terminal was set up in, and how many colour pairs it
// has.
struct ColourSetting {
  ColourForm form = ColourForm::kNone;
  int pairs = 0;
};

// Starts the colours of the current ncurses screen and makes the colour
// pairs of the best form it can show (pair 0 stays the terminal's own).
ColourSetting SetUpColourForm();

// Gives a cell of DOS colours `foreground` on `background` its look in
// `setting`: the colour pair it is drawn in (the return), with its
// attributes (ncurses attr_t bits) and character changed where the form
// needs it. `screen_background` is the background most of the screen has
// (for the reverse-video rule without colours).
int ColourCell(const ColourSetting& setting, int foreground, int background,
               int screen_background, wchar_t& ch, unsigned& attrs);

}  // namespace talno

#endif  // TALNO_PLATFORM_TERMINAL_COLOUR_FORMS_H_
