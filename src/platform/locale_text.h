// Printed text for a print command: code page 437 turned into the character
// set of the user's locale, with '?' for what that set cannot show.
#ifndef TALNO_PLATFORM_LOCALE_TEXT_H_
#define TALNO_PLATFORM_LOCALE_TEXT_H_

#include <array>
#include <string>
#include <string_view>

namespace talno {

class Cp437Converter {
 public:
  // `charset` as iconv(3) names it ("UTF-8", "ISO-8859-1", ...); null means
  // the character set of the current locale (LC_CTYPE).
  explicit Cp437Converter(const char* charset = nullptr);

  std::string Convert(std::string_view cp437) const;

 private:
  // What each byte becomes, found once with iconv.
  std::array<std::string, 256> bytes_;
};

}  // namespace talno

#endif  // TALNO_PLATFORM_LOCALE_TEXT_H_
