#include "ui/keys.h"

namespace talno {

Key ReadFullKey(Console& console) {
  Key key;
  key.code = console.ReadKey();
  if (key.code == 0) key.scan = console.ReadKey();
  return key;
}

}  // namespace talno
