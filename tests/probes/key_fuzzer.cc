// The key fuzzer: the whole program driven in-process by random keys,
// weighted to the keys the screens offer, on small random banks (well-formed
// ones, and hostile ones no editor of ours would write), restarting it every
// time it ends. After every run it checks that nothing was opened outside
// the folder, and, on a well-formed bank, that every line of the bank files
// is ended by CR LF and the choice files hold exactly the groups the
// question lines call for.
//
//   talno_key_fuzzer [--seconds N] [--seed S] [--runs R]
// Prints keys per second and the counts; exits 1 on a broken invariant.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "probes/probe_run.h"
#include "support/bank_check.h"
#include "support/faulty_file_host.h"
#include "support/temp_folder.h"

namespace talno::probes {
namespace {

using Random = std::mt19937_64;

int Pick(Random& random, int below) {
  return static_cast<int>(random() % static_cast<uint64_t>(below));
}

// One key: mostly those the menus and prompts offer, sometimes anything.
std::string RandomKey(Random& random) {
  static const char kOffered[] = "12345123451234533345yYnNqQtTfFabcdepP\r\r\r ";
  const int roll = Pick(random, 100);
  if (roll < 70)
    return std::string(1, kOffered[Pick(random, sizeof kOffered - 1)]);
  if (roll < 85)
    return std::string(1, static_cast<char>('a' + Pick(random, 26)));
  if (roll < 90)
    return std::string(1, "\x1b\b\x04\x06\x01\x13"[Pick(random, 6)]);
  if (roll < 95) {
    std::string extended(1, '\0');
    extended += static_cast<char>(59 + Pick(random, 25));
    return extended;
  }
  return std::string(1, static_cast<char>(Pick(random, 256)));
}

// One key of the bank editor: its list and form keys, its Y and N, digits
// for a code, sometimes any key at all. Q, which ends it, comes only among
// the latter, so that a run goes a long way.
std::string RandomEditorKey(Random& random) {
  static const char kOffered[] = "\t/ uUrRpPyYnN123\r\r\r\x1b\bxE";
  // Up, Down, PgUp, PgDn, Home, End, Left, Right, Del, F1, F2, F3, F7, F8.
  static const uint8_t kScans[] = {72, 80, 73, 81, 71, 79, 75,
                                   77, 83, 59, 60, 61, 65, 66};
  const int roll = Pick(random, 100);
  if (roll < 55)
    return std::string(1, kOffered[Pick(random, sizeof kOffered - 1)]);
  if (roll < 90) {
    std::string extended(1, '\0');
    extended += static_cast<char>(kScans[Pick(random, sizeof kScans)]);
    return extended;
  }
  return RandomKey(random);
}

std::string RandomText(Random& random, int longest) {
  std::string text;
  const int length = Pick(random, longest + 1);
  for (int i = 0; i < length; ++i) {
    text += static_cast<char>(32 + Pick(random, 95));
  }
  return text;
}

// A well-formed bank of a few questions, as the program writes them.
void WriteGoodBank(Random& random, const testing::TempFolder& folder) {
  std::string true_false;
  for (int i = Pick(random, 5); i > 0; --i) {
    true_false +=
        (Pick(random, 2) != 0 ? "T " : "F ") + RandomText(random, 20) + "\r\n";
  }
  folder.Write("tfquest.dat", true_false);
  std::vector<testing::StoredQuestion> questions;
  for (int i = Pick(random, 5); i > 0; --i) {
    questions.push_back(testing::SelfNamedQuestion(
        std::to_string(i) + RandomText(random, 8), 3 + Pick(random, 3)));
  }
  testing::BankBytes(questions).WriteTo(folder);
}

// Bytes no editor of ours writes: lone CR and LF, character 26, NUL,
// control characters, long lines, counts that are no number; files missing.
std::string HostileBytes(Random& random) {
  static const char* const kPieces[] = {
      "\r\n", "\r",   "\n",  "\x1a",   "\x01", "\x0c\x1b", "3 a ", "4 d ",
      "5 e ", "x b ", "-7 ", "99999 ", "T ",   "F ",       "\t"};
  std::string bytes;
  for (int i = Pick(random, 30); i > 0; --i) {
    const int roll = Pick(random, 20);
    if (roll < 15) {
      bytes += kPieces[roll];
    } else if (roll < 19) {
      bytes += RandomText(random, 12);
    } else {
      bytes += std::string(300 + Pick(random, 300), 'L');
    }
  }
  if (Pick(random, 8) == 0) bytes += std::string(1, '\0');
  return bytes;
}

void WriteHostileBank(Random& random, const testing::TempFolder& folder) {
  for (const char* name : {"tfquest.dat", "mcquest.dat", "mcchoice.001",
                           "mcchoice.002", "mcchoice.003"}) {
    const int roll = Pick(random, 10);
    if (roll == 0) continue;  // missing
    if (roll == 1) {
      std::filesystem::create_directory(name);
      continue;
    }
    folder.Write(name, HostileBytes(random));
  }
}

struct Options {
  double seconds = 10;
  uint64_t seed = 1;
  long max_runs = -1;  // none: run for `seconds`
};

Options ReadOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--seconds") options.seconds = std::strtod(value, nullptr);
    if (name == "--seed") options.seed = std::strtoull(value, nullptr, 10);
    if (name == "--runs") options.max_runs = std::strtol(value, nullptr, 10);
  }
  return options;
}

struct Counts {
  long runs = 0;
  long editor = 0;  // of the runs, the bank editor's
  long keys = 0;
  long banks = 0;
  long hostile = 0;
  long ended = 0;
  long errors = 0;
  long waiting = 0;
  long broken = 0;
};

// One run of the program on the bank in the current folder, with random
// keys; returns what went wrong, or "".
std::string OneRun(Random& random, const testing::TempFolder& folder, bool good,
                   Counts& counts) {
  // One run in three is the bank editor's, on the same banks, with the same
  // checks afterwards: its changes leave a well-formed bank well-formed.
  const bool editor = Pick(random, 3) == 0;
  std::string script;
  for (int k = 200 + Pick(random, 400); k > 0; --k) {
    script += editor ? RandomEditorKey(random) : RandomKey(random);
  }
  if (editor) ++counts.editor;
  testing::FaultyFileHost host;
  const ProgramRun run = RunProgram(script, host, editor);
  ++counts.runs;
  counts.keys += run.keys_read;
  std::string fault;
  for (const auto& [path, times] : host.opened()) {
    if (!IsProgramFile(path)) fault = "opened " + path;
  }
  switch (run.end) {
    case RunEnd::kEnded:
      ++counts.ended;
      break;
    case RunEnd::kRuntimeError:
      ++counts.errors;
      if (good) fault = "run-time error on a well-formed bank: " + run.report;
      break;
    case RunEnd::kWaitingForKey:
      ++counts.waiting;
      break;
  }
  if (good) {
    const std::string shape = testing::CheckBankFiles(folder.path(), true);
    if (!shape.empty()) fault = shape;
  }
  return fault;
}

int Main(int argc, char** argv) {
  const Options options = ReadOptions(argc, argv);
  Random random(options.seed);
  const auto start = std::chrono::steady_clock::now();
  const auto limit = start + std::chrono::duration<double>(options.seconds);
  Counts counts;
  const auto more = [&] {
    return options.max_runs < 0 ? std::chrono::steady_clock::now() < limit
                                : counts.runs < options.max_runs;
  };
  while (more() && counts.broken < 10) {
    // A fresh folder and bank; the program runs on it several times.
    testing::TempFolder folder;
    const bool good = Pick(random, 3) != 0;
    if (good) {
      WriteGoodBank(random, folder);
    } else {
      WriteHostileBank(random, folder);
      ++counts.hostile;
    }
    ++counts.banks;
    for (int restart = 0; restart < 8 && counts.broken < 10; ++restart) {
      const std::string fault = OneRun(random, folder, good, counts);
      if (fault.empty()) continue;
      ++counts.broken;
      std::printf("BROKEN (seed %llu, run %ld): %s\n",
                  static_cast<unsigned long long>(options.seed), counts.runs,
                  fault.c_str());
    }
  }
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  const auto keys = static_cast<double>(counts.keys);
  std::printf(
      "key fuzzer: seed %llu, %.1f s, %ld runs (%ld of the editor) on %ld "
      "banks (%ld hostile), "
      "%ld keys, %.0f keys/s; ended %ld, run-time error %ld, waiting %ld; "
      "broken %ld\n",
      static_cast<unsigned long long>(options.seed), took, counts.runs,
      counts.editor, counts.banks, counts.hostile, counts.keys,
      took > 0 ? keys / took : 0.0, counts.ended, counts.errors, counts.waiting,
      counts.broken);
  return counts.broken == 0 ? 0 : 1;
}

}  // namespace
}  // namespace talno::probes

int main(int argc, char** argv) { return talno::probes::Main(argc, argv); }
