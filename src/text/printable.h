// Text as messages show it, and the numbers a user types.
#pragma once

#include <string>
#include <string_view>

namespace tempora {

// A text with control characters and bytes outside printable ASCII shown as \xHH, for
// messages that quote what the user gave.
std::string printable(const std::string& s);

// A text as it was written, for one shown whole (a lesson's notes): valid UTF-8 kept, a
// control character shown as a space and a byte that is not UTF-8 as '?', so that it is
// never longer than s.
std::string plainText(std::string_view s);

// A speed from 0.25 to 16 (MinDelaySpeed to MaxDelaySpeed) written as a plain decimal
// number of at most 16 characters ("4", "0.5", "16.0000000"); false otherwise. The one
// reading of a speed: --speed, a recording's `speed X`, the page's #speed=.
bool parseSpeed(const std::string& text, double& speed);

} // namespace tempora
