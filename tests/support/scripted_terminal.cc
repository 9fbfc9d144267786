#include "support/scripted_terminal.h"

namespace talno::testing {

std::string Extended(uint8_t scan_code) {
  std::string keys(1, '\0');
  keys += static_cast<char>(scan_code);
  return keys;
}

void ScriptedTerminal::Type(std::string_view keys) {
  for (char c : keys) keys_.push_back(static_cast<uint8_t>(c));
}

uint8_t ScriptedTerminal::ReadKey(const ScreenModel& /*screen*/) {
  if (before_key) before_key(keys_read_);
  if (keys_.empty()) throw ScriptEnded{};
  const uint8_t key = keys_.front();
  keys_.pop_front();
  ++keys_read_;
  return key;
}

void ScriptedTerminal::Pause(int milliseconds, const ScreenModel& /*screen*/) {
  pauses_.push_back(milliseconds);
}

}  // namespace talno::testing
