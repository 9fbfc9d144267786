/*
 * Makes questions whose text and choices carry their own id, and checks a bank in two separate
 * ways. One way reads it back through the program's readers and compares each question with a
 * freshly built SelfNamedQuestion of the same id and count, so a choice taken from another
 * question shows. The other looks at the raw bytes: the count digits of mcquest.dat are summed per
 * choice file and set against the lines those files hold. Both report the first fault as text, and
 * an empty text means that none was found.
 */
#include "support/bank_check.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bank/question_bank.h"

namespace talno::testing {
namespace {

// Binary mode keeps CR LF as stored. A file that cannot be opened reads as empty, so a missing
// choice file counts as one with no lines.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The lines of `bytes`, each of which must end with CR LF and hold no other
// carriage return or line feed; empty `fault` when they do.
std::vector<std::string> LinesOf(const std::string& bytes,
                                 const std::string& name, std::string& fault) {
  // `fault` is never cleared here, so the caller passes it in empty. On a fault the lines before
  // it are still returned: "ab\r\ncd" gives {"ab"} and a "last line" fault.
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < bytes.size()) {
    const size_t end = bytes.find("\r\n", from);
    if (end == std::string::npos) {
      fault = name + ": last line not ended by CR LF";
      return lines;
    }
    const std::string line = bytes.substr(from, end - from);
    // The search above stops at the first CR LF pair, so any CR or LF still in the line stands
    // alone.
    if (line.find_first_of("\r\n") != std::string::npos) {
      fault = name + ": line " + std::to_string(lines.size() + 1) +
              " holds a lone CR or LF";
      return lines;
    }
    lines.push_back(line);
    from = end + 2;
  }
  return lines;
}

}  // namespace

StoredQuestion SelfNamedQuestion(const std::string& id, int count) {
  // The answer follows from the length of the id, so a reader can work it out again: id "12" with
  // count 3 gives 2 % 3 = 2, answer 'c'.
  StoredQuestion question{
      count, static_cast<char>('a' + id.size() % count), "Q" + id, {}};
  for (int k = 1; k <= count; ++k) {
    question.choices.push_back("Q" + id + "/" + std::to_string(k));
  }
  return question;
}

std::string EntryKeys(const StoredQuestion& question) {
  // Count and answer are single keys without Enter, while the text and each choice end with one.
  // Id "1" with count 3 gives "3Q1\rbQ1/1\rQ1/2\rQ1/3\r".
  std::string keys = std::to_string(question.choice_count);
  keys += question.text + "\r";
  keys += question.answer;
  for (const std::string& choice : question.choices) keys += choice + "\r";
  return keys;
}

BankReadBack ReadBackMultipleChoiceBank(Machine& machine) {
  BankReadBack result;
  MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine);
  MultipleChoiceQuestion question;
  // 32767 is the largest int16_t; the int counter can step past it and end the loop. Usually the
  // first code that cannot be read ends it sooner.
  for (int code = 1; code <= 32767; ++code) {
    if (!ReadMultipleChoiceQuestion(bank, static_cast<int16_t>(code),
                                    question)) {
      break;
    }
    const std::string where = "question " + std::to_string(code);
    // The text comes back with the blank that separates it from the answer, so the prefix is " Q"
    // and the id starts at index 2.
    if (question.text.rfind(" Q", 0) != 0) {
      result.fault = where + " is not self-named: \"" + question.text + "\"";
      break;
    }
    const std::string id = question.text.substr(2);
    const StoredQuestion expected =
        SelfNamedQuestion(id, question.choice_count);
    if (question.choice_count < 3 || question.choice_count > 5 ||
        question.answer != expected.answer) {
      result.fault = where + " has a wrong count or answer";
      break;
    }
    for (int k = 0; k < question.choice_count; ++k) {
      if (question.choices[k] != expected.choices[k]) {
        std::ostringstream fault;
        fault << where << " (Q" << id << ") has choice " << k + 1 << " \""
              << question.choices[k] << '"';
        result.fault = fault.str();
        break;
      }
    }
    // The break above leaves just the loop over the choices; this one stops the reading, before
    // the id of a faulty question is listed.
    if (!result.fault.empty()) break;
    result.ids.push_back(id);
  }
  for (TextFile* file : bank.All()) {
    if (file->is_open()) file->Close();
  }
  return result;
}

std::string CheckBankFiles(const std::string& folder, bool exact) {
  const std::filesystem::path base(folder);
  std::string fault;
  if (std::filesystem::exists(base / "tfquest.dat")) {
    for (const std::string& line :
         LinesOf(ReadBytes(base / "tfquest.dat"), "tfquest.dat", fault)) {
      if (line.size() < 2 || (line[0] != 'T' && line[0] != 'F') ||
          line[1] != ' ') {
        return "tfquest.dat: malformed line \"" + line + "\"";
      }
    }
    if (!fault.empty()) return fault;
  }
  if (!std::filesystem::exists(base / "mcquest.dat")) return {};
  std::array<size_t, 3> called_for{};
  for (const std::string& line :
       LinesOf(ReadBytes(base / "mcquest.dat"), "mcquest.dat", fault)) {
    // The length test comes first so that the four indexes exist; a line of exactly 4 has an empty
    // text. For count 5 the answer must lie below 'a' + 5, so 'e' is the last allowed.
    if (line.size() < 4 || line[0] < '3' || line[0] > '5' || line[1] != ' ' ||
        line[2] < 'a' || line[2] >= 'a' + (line[0] - '0') || line[3] != ' ') {
      return "mcquest.dat: malformed line \"" + line + "\"";
    }
    called_for[line[0] - '3'] += static_cast<size_t>(line[0] - '0');
  }
  if (!fault.empty()) return fault;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "mcchoice.00" + std::to_string(i + 1);
    const std::vector<std::string> lines =
        LinesOf(ReadBytes(base / name), name, fault);
    // Beyond the lines called for, an interrupted save may leave part of a
    // line: debris that the next opening for adding removes.
    const bool debris_only = !exact && lines.size() >= called_for[i] &&
                             fault.find("last line") != std::string::npos;
    if (!fault.empty() && !debris_only) return fault;
    // An accepted debris fault must not carry over, or it would be reported against the next
    // choice file.
    fault.clear();
    if (lines.size() < called_for[i] ||
        (exact && lines.size() != called_for[i])) {
      return name + ": " + std::to_string(lines.size()) + " lines for " +
             std::to_string(called_for[i]) + " called for";
    }
  }
  return {};
}

}  // namespace talno::testing
