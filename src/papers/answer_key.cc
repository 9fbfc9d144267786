// Placeholder until this part is built.
#include "papers/answer_key.h"

namespace talno {
AnswerKey::AnswerKey(Machine& m) : machine(m), file(m, kAnswerKeyFile) {}
void StartAnswerKey(AnswerKey&) {}
void RecordAnswer(AnswerKey&, char) {}
void SaveAnswerKey(AnswerKey&) {}
void OfferAnswerList(AnswerKey&, OfferForm) {}
void PrintAnswerList(AnswerKey&, ListForm) {}
void CloseAnswerKey(AnswerKey&) {}
}  // namespace talno
