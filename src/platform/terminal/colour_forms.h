// How the PC's sixteen colours reach a terminal: exactly (direct colour),
// as the nearest of 256, as the ANSI colours of the same name (16 or 8, the
// bright half bold where only eight exist), or without colour (reverse
// video where a cell would otherwise not show).
#ifndef TALNO_PLATFORM_TERMINAL_COLOUR_FORMS_H_
#define TALNO_PLATFORM_TERMINAL_COLOUR_FORMS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// The environment as the colour rule reads it: a variable's value, or null.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The form TALNO_COLOURS names ("direct", "256", "16", "8" or "none"), or
// nothing when it is not set (or empty). Throws std::invalid_argument with
// the reason for any other value.
std::optional<ColourForm> ForcedColourForm(const EnvironmentLookup& env);

// The terminal descriptions to try for terminal type `name`, best first (the
// caller takes the first that is installed), and the most colourful form to
// use. The form TALNO_COLOURS names is wanted; else exact colours where
// COLORTERM says truecolor or 24bit (the type's -direct variant); else, for
// an 8- or 16-colour xterm-like type, 256 colours where the terminal
// emulator announces itself (XTERM_VERSION, VTE_VERSION, KONSOLE_VERSION:
// each shows 256 colours; the type's -256color variant); else the type as
// it is.
struct ColourChoice {
  std::vector<std::string> types;
  std::optional<ColourForm> at_most;  // a form TALNO_COLOURS asks for
};
ColourChoice ChooseColourTypes(const std::string& name,
                               const EnvironmentLookup& env);

// The same type with the colours of `form` ("xterm" and kDirect ->
// "xterm-direct", "xterm-direct" and k256 -> "xterm-256color"); the type
// itself for the ANSI forms and none.
std::string ColourVariant(const std::string& name, ColourForm form);

// The colour form a terminal was set up in, and how many colour pairs it
// has.
struct ColourSetting {
  ColourForm form = ColourForm::kNone;
  int pairs = 0;
};

// Starts the colours of the current ncurses screen and chooses the best
// form it can show, no better than `at_most` when given (pair 0 stays the
// terminal's own).
ColourSetting SetUpColourForm(std::optional<ColourForm> at_most);

// The terminal's colour numbers of colour pair `pair` (as ColourCell gives
// it) in `setting`: foreground and background, -1 for the terminal's own
// (pair 0). ANSI numbers for 8 and 16 colours, palette indices for 256,
// 0xRRGGBB values for direct colour.
struct PairColour {
  int foreground = -1;
  int background = -1;
};
PairColour PairColours(const ColourSetting& setting, int pair);

// Gives a cell of DOS colours `foreground` on `background` its look in
// `setting`: the colour pair it is drawn in (the return), with its
// attributes (ncurses attr_t bits) and character changed where the form
// needs it. `screen_background` is the background most of the screen has
// (for the reverse-video rule without colours).
int ColourCell(const ColourSetting& setting, int foreground, int background,
               int screen_background, wchar_t& ch, unsigned& attrs);

}  // namespace talno

#endif  // TALNO_PLATFORM_TERMINAL_COLOUR_FORMS_H_
