// Finding questions by words: a text folded to small unaccented letters
// (code page 437), so that "eleve" finds "Élève", and the words of a search
// line, each of which a question must hold.
#ifndef TALNO_EDITOR_FIND_WORDS_H_
#define TALNO_EDITOR_FIND_WORDS_H_

#include <string>
#include <string_view>
#include <vector>

namespace talno {

// Capitals to small letters and each accented letter to its plain one
// ("æ" to "ae", "ß" to "ss"); every other byte stays as it is.
std::string FoldForFind(std::string_view cp437);
// The same, appended to `out`.
void FoldForFind(std::string_view cp437, std::string& out);

// The folded words of a search line, split at blanks.
std::vector<std::string> WordsToFind(std::string_view line);

// Whether `folded` (a FoldForFind result) holds every word.
bool HoldsEveryWord(std::string_view folded,
                    const std::vector<std::string>& words);

// Folded texts, one an entry.
using FoldedTexts = std::vector<std::string_view>;

struct Found {
  int count = 0;  // how many entries hold every word
  int next = -1;  // the first of them after `from`, or -1 when none does
};
// One pass over the entries. The next one is looked for after `from`, going
// on from the start after the last entry and ending with `from` itself.
// With no words nothing is found.
Found FindHolding(const FoldedTexts& folded, int from,
                  const std::vector<std::string>& words);

}  // namespace talno

#endif  // TALNO_EDITOR_FIND_WORDS_H_
