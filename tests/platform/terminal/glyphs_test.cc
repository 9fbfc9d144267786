// Box characters on a terminal whose locale cannot show them: the
// terminal's own line-drawing byte for each (its acsc), or a plain
// character where its set has none.
#include "platform/terminal/glyphs.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

namespace talno {
namespace {

// The glyphs on an ncurses screen of terminal type `type` in the C locale.
std::vector<Glyph> GlyphsOn(const char* type) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  (void)std::setlocale(LC_ALL, "C");
  FILE* out = std::fopen("/dev/null", "w");
  FILE* in = std::fopen("/dev/null", "r");
  SCREEN* screen = newterm(type, out, in);
  std::vector<Glyph> glyphs;
  if (screen != nullptr) {
    glyphs = BuildGlyphs();
    endwin();
    delscreen(screen);
  }
  (void)std::fclose(out);
  (void)std::fclose(in);
  (void)std::setlocale(LC_ALL, saved.c_str());
  return glyphs;
}

TEST(GlyphsTest, BoxesTakeTheTerminalsOwnLineDrawingBytes) {
  // xterm's set has the VT100 letters as they are.
  const std::vector<Glyph> xterm = GlyphsOn("xterm");
  ASSERT_EQ(xterm.size(), 256u);
  EXPECT_EQ(xterm[0xC4].ch, L'q');  // ─
  EXPECT_NE(xterm[0xC4].attrs & A_ALTCHARSET, 0u);
  // A VT52 draws its horizontal line as 'p' and has no vertical one: that
  // stands in as a plain '|'.
  const std::vector<Glyph> vt52 = GlyphsOn("vt52");
  ASSERT_EQ(vt52.size(), 256u);
  EXPECT_EQ(vt52[0xC4].ch, L'p');
  EXPECT_NE(vt52[0xC4].attrs & A_ALTCHARSET, 0u);
  EXPECT_EQ(vt52[0xB3].ch, L'|');  // │
  EXPECT_EQ(vt52[0xB3].attrs & A_ALTCHARSET, 0u);
  // Plain text stays itself.
  EXPECT_EQ(vt52['A'].ch, L'A');
  EXPECT_EQ(vt52['A'].attrs, 0u);
}

}  // namespace
}  // namespace talno
