// Placeholder until this part is built.
#include "header/header_maker.h"

namespace talno {
void HeaderMaker(Machine&) {}
}  // namespace talno
