// Text as messages show it, and the numbers a user types.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tempora {

// A text as a message, a title or a handout shows it: letters of any language (UTF-8) as
// they are, and each byte of what would act rather than show shown as \xHH: control
// characters (C0, DEL, C1), bytes that are not UTF-8, the byte-order mark, line separators
// and the bidirectional controls. A backslash is \x5c, so the text reads back unmistakably.
// With most, it stops once it has more than most bytes (the caller cuts it there): a line
// of control bytes is never first written whole at four times its size.
std::string printable(std::string_view s, std::size_t most = std::string_view::npos);

// The characters of a UTF-8 text (its code points), for lines cut to a width.
std::size_t displayWidth(std::string_view s);

// A speed from 0.25 to 16 (MinDelaySpeed to MaxDelaySpeed) written as a plain decimal
// number of at most 16 characters ("4", "0.5", "16.0000000"); false otherwise. The one
// reading of a speed: --speed, a recording's `speed X`, the page's #speed=.
bool parseSpeed(const std::string& text, double& speed);

} // namespace tempora
