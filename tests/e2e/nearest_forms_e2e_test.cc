// Characters that code page 437 lacks, typed on an entry screen and read by
// an import: both give them the same nearest forms ("São Paulo – l’élève…"
// is "Sao Paulo - l'élève..." in the bank), the import says how many it
// gave, and a character without such a form is still refused by its line.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_steps.h"
#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

constexpr char kTyped[] =
    "S\xC3\xA3o Paulo \xE2\x80\x93 "
    "l\xE2\x80\x99\xC3\xA9l\xC3\xA8ve\xE2\x80\xA6";
// As stored: é and è are code page 437's own (130, 138).
constexpr char kStored[] = "T Sao Paulo - l'\x82l\x8Ave...\r\n";

TEST(NearestFormsE2eTest, TypedAndImportedTheyArriveAlike) {
  PtySession session;
  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(EnterTrueFalseQuestion(session, kTyped, "t"));
  session.Send("5");
  ASSERT_EQ(session.WaitForExit(), 0) << session.Dump();
  WorkFolder& folder = session.folder();
  EXPECT_EQ(folder.Read("tfquest.dat"), kStored);

  folder.Write("pasted.gift", std::string("::Q:: ") + kTyped + " {T}\n");
  const PlainRun run = RunWithoutTerminal(folder.path(), TALNO_BINARY,
                                          {"import", "pasted.gift"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Added 1 true/false question (code 2) and 0 multiple-choice "
            "questions; 4 characters given their nearest code page 437 "
            "form.\n");
  EXPECT_EQ(folder.Read("tfquest.dat"), std::string(kStored) + kStored);
}

TEST(NearestFormsE2eTest, ACharacterWithoutANearFormIsStillRefused) {
  WorkFolder folder;
  folder.Write("prices.gift",
               "::A:: It costs 3\xE2\x82\xAC. {T}\n\n"
               "::B:: \xE4\xB8\xAD is a character. {F}\n");
  const PlainRun run = RunWithoutTerminal(folder.path(), TALNO_BINARY,
                                          {"import", "prices.gift"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("prices.gift:1: the question: the character "
                         "\xE2\x82\xAC (U+20AC) is outside code page 437"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("prices.gift:3: the question: the character "
                         "\xE4\xB8\xAD (U+4E2D) is outside code page 437"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(folder.Exists("tfquest.dat"));
}

}  // namespace
}  // namespace talno::e2e
