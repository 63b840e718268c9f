// What the keys type on a US layout. Shared by the script words and the window's key
// translation, so both give the same codes for the same key.
#pragma once

#include <optional>

#include "key_codes.h"
#include "key_queue.h"

namespace tempora {

// The key that types c on a US layout (Shift included where c needs it): its scan code
// and c itself. nullopt for characters no key types.
std::optional<PcKey> usKeyForCharacter(char c);

// The unshifted character of a US-layout key position (letters lower case), or 0.
char usCharacterForScanCode(std::uint8_t scanCode);

} // namespace tempora
