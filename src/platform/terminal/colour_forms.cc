#include "platform/terminal/colour_forms.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace talno {
namespace {

// DOS colour numbers 0 to 7 against the terminal's ANSI colours.
constexpr short kDosToAnsi[8] = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                 COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                 COLOR_YELLOW, COLOR_WHITE};

// The PC text screen's sixteen colours.
constexpr uint32_t kPcColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA,
                                     0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                     0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Cell pairs for 256 and direct colours: one per foreground and background,
// after pair 0 (the terminal's own colours).
int PairOf(int foreground, int background) {
  return 1 + foreground + 16 * background;
}

// The cell pairs of a 256-colour or direct-colour terminal: the PC colours
// themselves, or the nearest of the 256.
void InitExactPairs(bool direct) {
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      int colours[2] = {foreground, background};
      for (int& colour : colours) {
        // A direct-colour terminal description sends values below 8 as its
        // palette colours: black goes one step above zero.
        colour = direct ? static_cast<int>(
                              std::max<uint32_t>(PcColour(colour), 0x010101))
                        : Nearest256Colour(colour);
      }
      init_extended_pair(PairOf(foreground, background), colours[0],
                         colours[1]);
    }
  }
}

}  // namespace

uint32_t PcColour(int colour) { return kPcColours[colour & 15]; }

int Nearest256Colour(int colour) {
  constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  const uint32_t rgb = PcColour(colour);
  const int channel[3] = {static_cast<int>(rgb >> 16),
                          static_cast<int>((rgb >> 8) & 0xFF),
                          static_cast<int>(rgb & 0xFF)};
  auto distance = [&](int r, int g, int b) {
    return (r - channel[0]) * (r - channel[0]) +
           (g - channel[1]) * (g - channel[1]) +
           (b - channel[2]) * (b - channel[2]);
  };
  int best = 16;
  int best_distance = INT_MAX;
  for (int index = 16; index < 256; ++index) {
    int r = 0;
    int g = 0;
    int b = 0;
    if (index < 232) {
      const int cube = index - 16;
      r = kLevels[cube / 36];
      g = kLevels[(cube / 6) % 6];
      b = kLevels[cube % 6];
    } else {
      r = g = b = 8 + 10 * (index - 232);
    }
    const int d = distance(r, g, b);
    if (d < best_distance) {
      best = index;
      best_distance = d;
    }
  }
  return best;
}

// The terminal type that sends the same terminal's colours as exact values
// ("xterm-256color" -> "xterm-direct"), for COLORTERM=truecolor.
std::string DirectVariant(std::string name) {
  for (const char* suffix : {"-256color", "-88color", "-16color", "-color"}) {
    const size_t length = std::strlen(suffix);
    if (name.size() > length &&
        name.compare(name.size() - length, length, suffix) == 0) {
      name.resize(name.size() - length);
      break;
    }
  }
  return name + "-direct";
}

bool WantsDirectColour() {
  const char* colorterm = std::getenv("COLORTERM");
  return colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 ||
                                  std::strcmp(colorterm, "24bit") == 0);
}

ColourSetting SetUpColourForm() {
  ColourSetting setting;
  if (!has_colors() || start_color() != OK) return setting;
  // Pair 0 stays the terminal's own colours. This also keeps endwin from
  // blanking the bottom row in them, which would wipe row 25 of a 25-row
  // terminal.
  use_default_colors();
  setting.pairs = COLOR_PAIRS;
  const bool direct = tigetflag("RGB") > 0 && COLORS >= 0x1000000;
  if ((direct || COLORS >= 256) && COLOR_PAIRS > PairOf(15, 7)) {
    setting.form = direct ? ColourForm::kDirect : ColourForm::k256;
    InitExactPairs(direct);
    return setting;
  }
  setting.form = (COLORS >= 16 && COLOR_PAIRS >= 16 * 8) ? ColourForm::kSixteen
                                                         : ColourForm::kEight;
  const int mode = setting.form == ColourForm::kSixteen ? 16 : 8;
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < mode; ++foreground) {
      const int pair = foreground + mode * background;
      if (pair == 0 || pair >= setting.pairs) continue;
      const auto ansi = static_cast<short>(kDosToAnsi[foreground & 7] +
                                           (foreground >= 8 ? 8 : 0));
      init_pair(static_cast<short>(pair), ansi, kDosToAnsi[background]);
    }
  }
  return setting;
}

int ColourCell(const ColourSetting& setting, int foreground, int background,
               int screen_background, wchar_t& ch, unsigned& attrs) {
  int pair = 0;
  switch (setting.form) {
    case ColourForm::kNone:
      // Text in its own background colour shows nothing on the PC: a blank
      // here. A cell whose background is not the screen's stands out in
      // reverse video, so that title letters and boxes keep their shape;
      // bright text is bold.
      if (foreground == background) {
        ch = L' ';
        attrs = 0;
      } else if (foreground >= 8) {
        attrs |= A_BOLD;
      }
      if (background != screen_background) attrs |= A_REVERSE;
      break;
    case ColourForm::k256:
    case ColourForm::kDirect:
      pair = PairOf(foreground, background);
      break;
    case ColourForm::kEight:
    case ColourForm::kSixteen: {
      const int mode = setting.form == ColourForm::kSixteen ? 16 : 8;
      if (mode == 8 && foreground >= 8) {
        attrs |= A_BOLD;  // the bright half on an eight-colour terminal
        foreground -= 8;
      }
      pair = foreground + mode * background;
      if (pair == 0) {
        // Black on black has no pair of its own (pair 0 is the terminal's
        // colours); it shows as a blank in light grey on black, the same
        // to the eye. Dark grey on black on an eight-colour terminal keeps
        // its character, in light grey.
        pair = 7;
        if ((attrs & A_BOLD) == 0) {
          ch = L' ';
          attrs = 0;
        }
        attrs &= ~A_BOLD;
      }
      if (pair >= setting.pairs) pair = 0;
      break;
    }
  }
  return pair;
}

}  // namespace talno
