// The fixture of the text-file tests: a fresh temporary folder as the
// current folder, an I/O status, and the number a checked operation ended
// with.
#ifndef TALNO_TESTS_SUPPORT_TEXT_FILE_TEST_H_
#define TALNO_TESTS_SUPPORT_TEXT_FILE_TEST_H_

#include <gtest/gtest.h>

#include "platform/io_status.h"
#include "support/temp_folder.h"

namespace talno::testing {

class TextFileTest : public ::testing::Test {
 protected:
  // The number a checked operation ended with, or 0 when it did not throw.
  template <typename Operation>
  static int FailureOf(Operation operation) {
    try {
      operation();
    } catch (const RuntimeError& error) {
      return error.code();
    }
    return 0;
  }

  TempFolder folder_;
  IoStatus io_;
};

}  // namespace talno::testing

#endif  // TALNO_TESTS_SUPPORT_TEXT_FILE_TEST_H_
