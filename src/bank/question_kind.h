// The two kinds of question; twin screens take one of these and a small
// table of their differences.
#ifndef TALNO_BANK_QUESTION_KIND_H_
#define TALNO_BANK_QUESTION_KIND_H_

namespace talno {

enum class QuestionKind { kTrueFalse, kMultipleChoice };

}  // namespace talno

#endif  // TALNO_BANK_QUESTION_KIND_H_
