// The sixteen-byte scans against a look at each byte: a hit at every place
// of texts of every length around the lane width is found, and a text
// without one is passed, whatever the bytes around it.
#include "exchange/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace talno::testing {
namespace {

bool IsControl(unsigned char byte) { return byte < 32 || byte == 127; }

TEST(ByteScanTest, ControlCodesFoundAtEveryPlace) {
  for (size_t length = 0; length <= 40; ++length) {
    // Plain bytes on both sides of each edge of the test: a blank, the
    // byte after 127, the highest.
    std::string text;
    for (size_t k = 0; k < length; ++k) text += " ~\x80\xff"[k % 4];
    ASSERT_FALSE(HoldsControlCode(text)) << length;
    for (size_t at = 0; at < length; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string one = text;
        one[at] = static_cast<char>(byte);
        ASSERT_EQ(HoldsControlCode(one), IsControl(static_cast<uint8_t>(byte)))
            << "length " << length << ", at " << at << ", byte " << byte;
      }
    }
  }
}

TEST(ByteScanTest, MembersOfASetFoundAtEveryPlace) {
  const ByteSet sets[] = {ByteSet(",\""), ByteSet("~=#{}:\\"),
                          ByteSet("abcdefgh"), ByteSet("")};
  const std::string members[] = {",\"", "~=#{}:\\", "abcdefgh", ""};
  for (size_t s = 0; s < std::size(sets); ++s) {
    for (int byte = 0; byte < 256; ++byte) {
      ASSERT_EQ(sets[s][static_cast<unsigned char>(byte)],
                byte != 0 && members[s].find(static_cast<char>(byte)) !=
                                 std::string::npos)
          << s << ", byte " << byte;
    }
    for (size_t length = 0; length <= 40; ++length) {
      const std::string text(length, 'z');
      ASSERT_FALSE(sets[s].AnyIn(text)) << length;
      for (size_t at = 0; at < length; ++at) {
        for (int byte = 0; byte < 256; ++byte) {
          std::string one = text;
          one[at] = static_cast<char>(byte);
          ASSERT_EQ(sets[s].AnyIn(one), sets[s][static_cast<uint8_t>(byte)])
              << "set " << s << ", length " << length << ", at " << at
              << ", byte " << byte;
        }
      }
    }
  }
}

}  // namespace
}  // namespace talno::testing
