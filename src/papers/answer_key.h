// The answer key answer.dat: one line per printed question, and the answer
// list printed from it.
#ifndef TALNO_PAPERS_ANSWER_KEY_H_
#define TALNO_PAPERS_ANSWER_KEY_H_

#include "platform/files/text_file.h"
#include "platform/machine.h"

namespace talno {

inline constexpr char kAnswerKeyFile[] = "answer.dat";

// Recorded in place of an answer that is missing or a control character: a
// line end or a character 26 in the key would break its lines or cut the
// answer list short.
inline constexpr char kNoAnswer = '?';

enum class OfferForm { kFastTrueFalse, kFastMultipleChoice, kInteractive };
enum class ListForm { kNumbered, kUnnumbered };

// The open handle of answer.dat, held by a generator for its run.
struct AnswerKey {
  explicit AnswerKey(Machine& machine);
  Machine& machine;
  TextFile file;
};

void StartAnswerKey(AnswerKey& key);
void RecordAnswer(AnswerKey& key, char answer);
void SaveAnswerKey(AnswerKey& key);
void OfferAnswerList(AnswerKey& key, OfferForm form);
void PrintAnswerList(AnswerKey& key, ListForm form);
void CloseAnswerKey(AnswerKey& key);

}  // namespace talno

#endif  // TALNO_PAPERS_ANSWER_KEY_H_
