// What the keys type on a US layout: the codes the script's key words give, as the window
// gives them for the same key on that layout (tests/platform/sdl holds the two together).
#pragma once

#include <optional>

#include "key_codes.h"
#include "key_queue.h"

namespace tempora {

// The key that types c on a US layout (Shift included where c needs it): its scan code
// and c itself. nullopt for characters no key types.
std::optional<PcKey> usKeyForCharacter(char c);

} // namespace tempora
