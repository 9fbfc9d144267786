// The colours of the pseudo-terminal's cells, read as the program's PC
// colour numbers whichever colour form the program drew them in.
#include <cstdint>
#include <cstdlib>

#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

// The terminal's colour numbers against the program's: ANSI 1 is red, which
// the program calls 4, and so on. The table is its own inverse.
constexpr int kAnsiToDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC text screen's sixteen colours, which the program's 256-colour and
// direct-colour forms stand for.
constexpr uint32_t kPcColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA,
                                     0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                     0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The PC colour within a few steps of each channel of `rgb`, or -1. The
// nearest 256-colour index is at most 10 steps off (#AF5F00 for #AA5500).
int PcColourNear(uint8_t red, uint8_t green, uint8_t blue) {
  for (int colour = 0; colour < 16; ++colour) {
    const uint32_t pc = kPcColours[colour];
    const int channels[3][2] = {{red, static_cast<int>(pc >> 16)},
                                {green, static_cast<int>((pc >> 8) & 0xFF)},
                                {blue, static_cast<int>(pc & 0xFF)}};
    bool near = true;
    for (const auto& channel : channels) {
      near = near && std::abs(channel[0] - channel[1]) <= 12;
    }
    if (near) return colour;
  }
  return -1;
}

}  // namespace

int PtySession::DosColour(const VTermColor& colour, bool foreground,
                          bool bold) const {
  const bool is_default = foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour)
                                     : VTERM_COLOR_IS_DEFAULT_BG(&colour);
  if (is_default) return kDefaultColour;
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    // The terminal's sixteen ANSI colours, in its own palette.
    const int index = colour.indexed.idx;
    int dos = kAnsiToDos[index & 7] + (index >= 8 ? 8 : 0);
    // An eight-colour terminal shows the bright half as bold.
    if (foreground && bold && index < 8) dos += 8;
    return dos;
  }
  // A palette index above 15 or an exact value: read by the PC's colours.
  const uint32_t rgb = RgbOf(colour);
  const int dos =
      PcColourNear(static_cast<uint8_t>(rgb >> 16),
                   static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
  if (dos >= 0) return dos;
  return 100 + (VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : 256);
}

uint32_t PtySession::RgbOf(const VTermColor& colour) const {
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx >= 16) {
    // The 256-colour palette as xterm and most terminals define it (the
    // emulator's own cube differs): a 6x6x6 cube, then 24 greys.
    constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    const int index = colour.indexed.idx;
    int r = 0;
    int g = 0;
    int b = 0;
    if (index < 232) {
      r = kLevels[(index - 16) / 36];
      g = kLevels[((index - 16) / 6) % 6];
      b = kLevels[(index - 16) % 6];
    } else {
      r = g = b = 8 + 10 * (index - 232);
    }
    return static_cast<uint32_t>((r << 16) | (g << 8) | b);
  }
  VTermColor rgb = colour;
  vterm_screen_convert_color_to_rgb(screen_, &rgb);
  return (uint32_t{rgb.rgb.red} << 16) | (uint32_t{rgb.rgb.green} << 8) |
         rgb.rgb.blue;
}

int PtySession::Foreground(int column, int row) const {
  const VTermScreenCell cell = CellAt(column, row);
  return DosColour(cell.fg, true, cell.attrs.bold != 0);
}

int PtySession::Background(int column, int row) const {
  const VTermScreenCell cell = CellAt(column, row);
  return DosColour(cell.bg, false, false);
}

int PtySession::PaletteIndex(int column, int row, bool foreground) const {
  const VTermScreenCell cell = CellAt(column, row);
  const VTermColor& colour = foreground ? cell.fg : cell.bg;
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour)
                 : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return kDefaultColour;
  }
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : kDirectColour;
}

uint32_t PtySession::Rgb(int column, int row, bool foreground) const {
  const VTermScreenCell cell = CellAt(column, row);
  return RgbOf(foreground ? cell.fg : cell.bg);
}

}  // namespace talno::e2e
