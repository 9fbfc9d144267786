#include "exchange/gift_html.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "exchange/exchange_question.h"
#include "platform/cp437.h"

namespace talno {
namespace {

constexpr size_t kNone = std::string_view::npos;

// The character an HTML character reference (the name between & and ;)
// stands for, or 0 for one not known.
char32_t ReferencedCharacter(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    char32_t ch;
  } kNamed[] = {{"amp", '&'},  {"lt", '<'},    {"gt", '>'},
                {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}};
  for (const auto& named : kNamed) {
    if (name == named.name) return named.ch;
  }
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string digits(name.substr(hex ? 2 : 1));
  if (digits.empty() || digits.size() > 7) return 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
  if (*end != 0 || value == 0 || value > 0x10FFFF) return 0;
  return static_cast<char32_t>(value);
}

// Whether a tag (what stands between < and >) marks words inside a line,
// as <b> or </span> do, rather than breaking it, as <p> or <br> do.
bool IsInlineTag(std::string_view tag) {
  if (tag.starts_with('/')) tag.remove_prefix(1);
  std::string name;
  for (const char c : tag) {
    if (std::isalpha(static_cast<unsigned char>(c)) == 0) break;
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  static constexpr std::string_view kInline[] = {
      "a", "b",     "big",  "code",   "em",  "font", "i",  "mark",
      "s", "small", "span", "strong", "sub", "sup",  "tt", "u"};
  for (const std::string_view known : kInline) {
    if (name == known) return true;
  }
  return false;
}

// Each run of whitespace as one blank, none at the edges.
std::string CollapsedSpaces(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (!IsSpace(c)) {
      out += c;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

// The words an HTML text shows: tags dropped (one that breaks a line, such
// as <p> or <br>, stands for a blank),
// character references decoded, each run of whitespace read as one blank,
// none at the edges. A reference not known is kept as it is written.
std::string HtmlText(std::string_view html) {
  std::string decoded;
  bool no_close_after = false;
  for (size_t i = 0; i < html.size(); ++i) {
    // Once no > follows, none follows any later < either: the search is not
    // made again, so that a text of many < stays linear.
    if (html[i] == '<' && !no_close_after) {
      const size_t close = html.find('>', i);
      no_close_after = close == kNone;
      if (close != kNone) {
        if (!IsInlineTag(html.substr(i + 1, close - i - 1))) decoded += ' ';
        i = close;
        continue;
      }
    }
    if (html[i] == '&') {
      // A reference is at most 10 characters long: the ; is looked for
      // there only.
      const size_t semicolon = html.substr(0, i + 11).find(';', i);
      if (semicolon != kNone) {
        const char32_t ch =
            ReferencedCharacter(html.substr(i + 1, semicolon - i - 1));
        if (ch != 0) {
          AppendUtf8(ch, decoded);
          i = semicolon;
          continue;
        }
      }
    }
    decoded += html[i];
  }
  return CollapsedSpaces(decoded);
}

}  // namespace talno
