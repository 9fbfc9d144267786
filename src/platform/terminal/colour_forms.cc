#include "platform/terminal/colour_forms.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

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

// The 256-colour palette index nearest to each PC colour, from the 6x6x6
// cube (levels 0, 95, 135, ... 255) and the grey ramp (8, 18, ... 238), by
// squared distance; worked out when the program is compiled.
constexpr std::array<int, 16> kNearest256 = [] {
  constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  std::array<int, 16> nearest{};
  for (int colour = 0; colour < 16; ++colour) {
    const uint32_t rgb = kPcColours[colour];
    const int channel[3] = {static_cast<int>(rgb >> 16),
                            static_cast<int>((rgb >> 8) & 0xFF),
                            static_cast<int>(rgb & 0xFF)};
    int best_distance = 3 * 256 * 256;
    for (int index = 16; index < 256; ++index) {
      int value[3] = {};
      if (index < 232) {
        const int cube = index - 16;
        value[0] = kLevels[cube / 36];
        value[1] = kLevels[(cube / 6) % 6];
        value[2] = kLevels[cube % 6];
      } else {
        value[0] = value[1] = value[2] = 8 + 10 * (index - 232);
      }
      int distance = 0;
      for (int c = 0; c < 3; ++c) {
        distance += (value[c] - channel[c]) * (value[c] - channel[c]);
      }
      if (distance < best_distance) {
        nearest[colour] = index;
        best_distance = distance;
      }
    }
  }
  return nearest;
}();
static_assert(kNearest256[7] == 248 && kNearest256[6] == 130,
              "light grey and brown take the indices the design names");

// A direct-colour terminal description sends the values 0 to 7 as its
// palette colours, not as values: black (the one PC colour among them)
// goes one step above zero.
constexpr uint32_t DirectValue(int colour) {
  const uint32_t value = kPcColours[colour & 15];
  return value < 8 ? 0x010101 : value;
}
static_assert(DirectValue(0) == 0x010101 && DirectValue(1) == 0x0000AA &&
              DirectValue(3) == 0x00AAAA);

// Cell pairs for 256 and direct colours: one per foreground and background,
// after pair 0 (the terminal's own colours).
int PairOf(int foreground, int background) {
  return 1 + foreground + 16 * background;
}

// The colour number of DOS colour `colour` on a 256-colour or direct-colour
// terminal: the PC colour itself, or the nearest of the 256.
int ExactColour(bool direct, int colour) {
  return direct ? static_cast<int>(DirectValue(colour))
                : kNearest256[colour & 15];
}

}  // namespace

uint32_t PcColour(int colour) { return kPcColours[colour & 15]; }

int Nearest256Colour(int colour) { return kNearest256[colour & 15]; }

namespace {

// The colour suffixes of terminal type names.
constexpr const char* kColourSuffixes[] = {"-256color", "-88color", "-16color",
                                           "-8color",   "-color",   "-direct"};

bool EndsWith(const std::string& name, const char* suffix) {
  const size_t length = std::strlen(suffix);
  return name.size() > length &&
         name.compare(name.size() - length, length, suffix) == 0;
}

std::string WithoutColourSuffix(std::string name) {
  for (const char* suffix : kColourSuffixes) {
    if (EndsWith(name, suffix)) {
      name.resize(name.size() - std::strlen(suffix));
      break;
    }
  }
  return name;
}

bool IsSet(const EnvironmentLookup& env, const char* name) {
  const char* value = env(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

std::string ColourVariant(const std::string& name, ColourForm form) {
  switch (form) {
    case ColourForm::kDirect:
      return EndsWith(name, "-direct") ? name
                                       : WithoutColourSuffix(name) + "-direct";
    case ColourForm::k256:
      return EndsWith(name, "-256color")
                 ? name
                 : WithoutColourSuffix(name) + "-256color";
    case ColourForm::kSixteen:
      // A direct type has only the eight palette colours; its 256-colour
      // variant has all sixteen.
      return EndsWith(name, "-direct") ? WithoutColourSuffix(name) + "-256color"
                                       : name;
    case ColourForm::kEight:
    case ColourForm::kNone:
      break;
  }
  return name;
}

std::optional<ColourForm> ForcedColourForm(const EnvironmentLookup& env) {
  const char* value = env("TALNO_COLOURS");
  if (value == nullptr || value[0] == '\0') return std::nullopt;
  static constexpr struct {
    const char* name;
    ColourForm form;
  } kForms[] = {{"direct", ColourForm::kDirect},
                {"256", ColourForm::k256},
                {"16", ColourForm::kSixteen},
                {"8", ColourForm::kEight},
                {"none", ColourForm::kNone}};
  for (const auto& form : kForms) {
    if (std::strcmp(value, form.name) == 0) return form.form;
  }
  throw std::invalid_argument(
      std::string("TALNO_COLOURS is direct, 256, 16, 8 or none, not '") +
      value + "'");
}

ColourChoice ChooseColourTypes(const std::string& name,
                               const EnvironmentLookup& env) {
  ColourChoice choice;
  choice.at_most = ForcedColourForm(env);
  std::optional<ColourForm> wanted = choice.at_most;
  if (!wanted) {
    const char* colorterm = env("COLORTERM");
    const bool exact =
        colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 ||
                                 std::strcmp(colorterm, "24bit") == 0);
    const bool xterm_like = name.rfind("xterm", 0) == 0;
    if (exact) {
      wanted = ColourForm::kDirect;
    } else if (xterm_like && !EndsWith(name, "-256color") &&
               !EndsWith(name, "-direct") &&
               (IsSet(env, "XTERM_VERSION") || IsSet(env, "VTE_VERSION") ||
                IsSet(env, "KONSOLE_VERSION"))) {
      wanted = ColourForm::k256;
    }
  }
  if (wanted && !name.empty()) {
    const std::string variant = ColourVariant(name, *wanted);
    if (variant != name) choice.types.push_back(variant);
  }
  choice.types.push_back(name);
  return choice;
}

ColourSetting SetUpColourForm(std::optional<ColourForm> at_most) {
  ColourSetting setting;
  if (at_most == ColourForm::kNone) return setting;
  if (!has_colors() || start_color() != OK) return setting;
  // Pair 0 stays the terminal's own colours. This also keeps endwin from
  // blanking the bottom row in them, which would wipe row 25 of a 25-row
  // terminal.
  use_default_colors();
  setting.pairs = COLOR_PAIRS;
  const bool direct = tigetflag("RGB") > 0 && COLORS >= 0x1000000;
  const auto allows = [&](ColourForm form) {
    return !at_most || *at_most >= form;
  };
  if (COLOR_PAIRS > PairOf(15, 7) &&
      ((direct && allows(ColourForm::kDirect)) ||
       (!direct && COLORS >= 256 && allows(ColourForm::k256)))) {
    setting.form = direct ? ColourForm::kDirect : ColourForm::k256;
    return setting;
  }
  // With a direct-colour description only colours 0 to 7 are the palette's.
  setting.form = (!direct && COLORS >= 16 && COLOR_PAIRS >= 16 * 8 &&
                  allows(ColourForm::kSixteen))
                     ? ColourForm::kSixteen
                     : ColourForm::kEight;
  return setting;
}

PairColour PairColours(const ColourSetting& setting, int pair) {
  if (pair <= 0 || setting.form == ColourForm::kNone) return {};
  if (setting.form == ColourForm::k256 || setting.form == ColourForm::kDirect) {
    const bool direct = setting.form == ColourForm::kDirect;
    return {ExactColour(direct, (pair - 1) % 16),
            ExactColour(direct, (pair - 1) / 16)};
  }
  const int mode = setting.form == ColourForm::kSixteen ? 16 : 8;
  const int foreground = pair % mode;
  return {kDosToAnsi[foreground & 7] + (foreground >= 8 ? 8 : 0),
          kDosToAnsi[(pair / mode) & 7]};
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
