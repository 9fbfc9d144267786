/*
 * Joins the one or two bytes that ReadKey gives for a key into a single Key, with or without
 * watching a descriptor meanwhile.
 */
#include "ui/keys.h"

namespace talno {

Key ReadFullKey(Console& console) {
  Key key;
  key.code = console.ReadKey();
  if (key.code == 0) key.scan = console.ReadKey();
  return key;
}

std::optional<Key> ReadFullKeyOrReadable(Console& console, int watched_fd) {
  const std::optional<uint8_t> code = console.ReadKeyOrReadable(watched_fd);
  if (!code) return std::nullopt;
  Key key;
  key.code = *code;
  if (key.code == 0) key.scan = console.ReadKey();
  return key;
}

}  // namespace talno
