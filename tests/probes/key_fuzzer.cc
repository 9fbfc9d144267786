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
        (Pick(random, 2) ? "T " : "F ") + RandomText(random, 20) + "\r\n";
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

int Main(int argc, char** argv) {
  double seconds = 10;
  uint64_t seed = 1;
  long max_runs = -1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0)
      seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--seed") == 0)
      seed = std::strtoull(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--runs") == 0) max_runs = std::atol(argv[i + 1]);
  }
  Random random(seed);
  const auto start = std::chrono::steady_clock::now();
  const auto limit = start + std::chrono::duration<double>(seconds);
  long runs = 0, keys = 0, banks = 0, hostile = 0, ended = 0, errors = 0,
       waiting = 0, broken = 0;
  while ((max_runs < 0 && std::chrono::steady_clock::now() < limit) ||
         (max_runs >= 0 && runs < max_runs)) {
    // A fresh folder and bank; the program runs on it several times.
    testing::TempFolder folder;
    const bool good = Pick(random, 3) != 0;
    if (good) {
      WriteGoodBank(random, folder);
    } else {
      WriteHostileBank(random, folder);
      ++hostile;
    }
    ++banks;
    for (int restart = 0; restart < 8; ++restart) {
      std::string script;
      for (int k = 200 + Pick(random, 400); k > 0; --k)
        script += RandomKey(random);
      testing::FaultyFileHost host;
      const ProgramRun run = RunProgram(script, host);
      ++runs;
      keys += run.keys_read;
      std::string fault;
      for (const auto& [path, times] : host.opened()) {
        if (!IsProgramFile(path)) fault = "opened " + path;
      }
      switch (run.end) {
        case RunEnd::kEnded:
          ++ended;
          break;
        case RunEnd::kRuntimeError:
          ++errors;
          if (good)
            fault = "run-time error on a well-formed bank: " + run.report;
          break;
        case RunEnd::kWaitingForKey:
          ++waiting;
          break;
      }
      if (good) {
        const std::string shape = testing::CheckBankFiles(folder.path(), true);
        if (!shape.empty()) fault = shape;
      }
      if (!fault.empty()) {
        ++broken;
        std::printf("BROKEN (seed %llu, run %ld): %s\n",
                    static_cast<unsigned long long>(seed), runs, fault.c_str());
        if (broken >= 10) break;
      }
    }
    if (broken >= 10) break;
  }
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  std::printf(
      "key fuzzer: seed %llu, %.1f s, %ld runs on %ld banks (%ld hostile), "
      "%ld keys, %.0f keys/s; ended %ld, run-time error %ld, waiting %ld; "
      "broken %ld\n",
      static_cast<unsigned long long>(seed), took, runs, banks, hostile, keys,
      took > 0 ? keys / took : 0.0, ended, errors, waiting, broken);
  return broken == 0 ? 0 : 1;
}

}  // namespace
}  // namespace talno::probes

int main(int argc, char** argv) { return talno::probes::Main(argc, argv); }
