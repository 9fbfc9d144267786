// Questions that name themselves, and the checks that a bank holds every
// question with its own choices: for the fault tests, the two-program test,
// the fault loop and the key fuzzer.
#ifndef TALNO_TESTS_SUPPORT_BANK_CHECK_H_
#define TALNO_TESTS_SUPPORT_BANK_CHECK_H_

#include <string>
#include <vector>

#include "platform/machine.h"
#include "support/bank_bytes.h"

namespace talno::testing {

// A multiple-choice question whose text is "Q<id>" and whose choices are
// "Q<id>/1" to "Q<id>/<count>", so that a choice read with another
// question is seen at once.
StoredQuestion SelfNamedQuestion(const std::string& id, int count);
// The keys that type it on the entry screen, from the count prompt to the
// save prompt (not answered).
std::string EntryKeys(const StoredQuestion& question);

struct BankReadBack {
  std::vector<std::string> ids;  // the questions in code order
  std::string fault;             // empty when every question is its own
};
// Reads the multiple-choice bank in the current folder by every code, with
// the program's readers, and checks that each question is self-named and
// holds its own choices.
BankReadBack ReadBackMultipleChoiceBank(Machine& machine);

// The bank files in `folder`, from their bytes: every line of the question
// files ended by CR LF and made of a count and an answer where the rules
// say, and the choice files holding exactly (or, without `exact`, at
// least) the lines the question lines call for. Empty when they do, else
// what is wrong.
std::string CheckBankFiles(const std::string& folder, bool exact);

}  // namespace talno::testing

#endif  // TALNO_TESTS_SUPPORT_BANK_CHECK_H_
