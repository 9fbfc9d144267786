#include "editor/find_words.h"

#include <array>
#include <cstdint>

namespace talno {
namespace {

// The plain form of the letters 128 to 167 and of the sharp s (225); an
// empty entry leaves the byte as it is.
constexpr std::array<const char*, 40> kAccented = {
    "c", "u", "e", "a", "a", "a", "a", "c",   // Ç ü é â ä à å ç
    "e", "e", "e", "i", "i", "i", "a", "a",   // ê ë è ï î ì Ä Å
    "e", "ae", "ae", "o", "o", "o", "u", "u",  // É æ Æ ô ö ò û ù
    "y", "o", "u", "", "", "", "", "f",      // ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "a", "i", "o", "u", "n", "n", "", "",    // á í ó ú ñ Ñ ª º
};
constexpr uint8_t kSharpS = 225;

}  // namespace

std::string FoldForFind(std::string_view cp437) {
  std::string folded;
  folded.reserve(cp437.size());
  for (const char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 'A' && byte <= 'Z') {
      folded += static_cast<char>(byte + ('a' - 'A'));
    } else if (byte >= 128 && byte < 128 + kAccented.size() &&
               *kAccented[byte - 128] != '\0') {
      folded += kAccented[byte - 128];
    } else if (byte == kSharpS) {
      folded += "ss";
    } else {
      folded += c;
    }
  }
  return folded;
}

std::vector<std::string> WordsToFind(std::string_view line) {
  std::vector<std::string> words;
  const std::string folded = FoldForFind(line);
  size_t at = 0;
  while (at < folded.size()) {
    const size_t start = folded.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    const size_t end = folded.find(' ', start);
    words.push_back(folded.substr(start, end - start));
    at = end == std::string::npos ? folded.size() : end;
  }
  return words;
}

bool HoldsEveryWord(std::string_view folded,
                    const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (folded.find(word) == std::string_view::npos) return false;
  }
  return true;
}

int NextHolding(const std::vector<std::string>& folded, int from,
                const std::vector<std::string>& words) {
  const int count = static_cast<int>(folded.size());
  if (words.empty() || count == 0) return -1;
  for (int step = 1; step <= count; ++step) {
    const int index = (from + step) % count;
    if (HoldsEveryWord(folded[static_cast<size_t>(index)], words)) return index;
  }
  return -1;
}

int CountHolding(const std::vector<std::string>& folded,
                 const std::vector<std::string>& words) {
  if (words.empty()) return 0;
  int count = 0;
  for (const std::string& entry : folded) count += HoldsEveryWord(entry, words);
  return count;
}

}  // namespace talno
