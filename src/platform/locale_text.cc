#include "platform/locale_text.h"

#include <iconv.h>
#include <langinfo.h>

namespace talno {

Cp437Converter::Cp437Converter(const char* charset) {
  if (charset == nullptr) charset = ::nl_langinfo(CODESET);
  iconv_t cd = ::iconv_open(charset, "CP437");
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure mark.
  const bool known = cd != reinterpret_cast<iconv_t>(-1);
  for (int byte = 0; byte < 256; ++byte) {
    std::string& out = bytes_[static_cast<size_t>(byte)];
    if (!known) {
      // A set iconv does not know: ASCII is the part every set shares.
      out = byte < 128 ? std::string(1, static_cast<char>(byte)) : "?";
      continue;
    }
    char in[1] = {static_cast<char>(byte)};
    char converted[16];
    char* in_at = in;
    size_t in_left = 1;
    char* out_at = converted;
    size_t out_left = sizeof converted;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
    const size_t done = ::iconv(cd, &in_at, &in_left, &out_at, &out_left);
    if (done == static_cast<size_t>(-1) || in_left != 0) {
      out.assign(1, '?');  // not = "?": GCC 12 warns falsely (-Wrestrict)
    } else {
      // Also the bytes that end a shift state, for stateful sets.
      ::iconv(cd, nullptr, nullptr, &out_at, &out_left);
      out.assign(converted, static_cast<size_t>(out_at - converted));
    }
  }
  if (known) ::iconv_close(cd);
}

std::string Cp437Converter::Convert(std::string_view cp437) const {
  std::string out;
  out.reserve(cp437.size());
  for (const char c : cp437) out += bytes_[static_cast<unsigned char>(c)];
  return out;
}

}  // namespace talno
