// The page's keys in PC keyboard codes.
//
// A browser reports a key press as one keydown event: `code` names the key's position
// ("KeyQ", "Numpad8", "F5"), `key` what it typed on the user's layout ("a" on AZERTY,
// "8" or "ArrowUp" for the keypad by NumLock). The translation turns the two and the
// modifiers into the (charCode, scanCode) pair the old PC would have queued. It is pure,
// so it is tested natively, without a browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/key_queue.h"

namespace tempora {

// The modifiers of a keydown, as the page hands them over.
namespace webmod {
constexpr unsigned Shift = 1, Ctrl = 2, Alt = 4, Meta = 8, AltGraph = 16;
} // namespace webmod

// PC set-1 scan code of a KeyboardEvent.code (extended keys give their code without the
// E0 prefix), or 0 for codes a PC keyboard does not have.
std::uint8_t pcScanCodeForWebCode(std::string_view code);

// What the press queues, or nullopt for a modifier or lock key alone, for keys without a
// PC code and for the browser's own Meta (Command, Windows key) combinations.
std::optional<PcKey> translateWebKey(std::string_view code, std::string_view key,
                                     unsigned modifiers);

} // namespace tempora
