// Text for messages and the one reading of a speed.
#include "text/printable.h"

#include <algorithm>

#include "platform/platform.h"

namespace tempora {

namespace {

void escape(std::string& out, unsigned char u) {
    // By hand, not through printf: the page's build carries no printf.
    const char* hex = "0123456789abcdef";
    out += "\\x";
    out += hex[u >> 4];
    out += hex[u & 15];
}

// The length of the well-formed UTF-8 sequence at s[i] and its code point; 0 when the
// bytes there are not one (a stray continuation, a truncated or overlong sequence, a
// surrogate, past U+10FFFF).
std::size_t utf8Sequence(std::string_view s, std::size_t i, char32_t& code) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
    if (n == 0 || b >= 0xF5 || i + n > s.size()) return 0;
    code = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        code = (code << 6) | (c & 0x3F);
    }
    if ((n == 3 && code < 0x800) || (n == 4 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

// What a terminal or a text field would act on or hide rather than show: the C1 controls,
// the byte-order mark, line and paragraph separators and the bidirectional controls.
bool invisible(char32_t code) {
    return (code >= 0x80 && code <= 0x9F) || code == 0xFEFF || code == 0x2028 || code == 0x2029 ||
           code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

} // namespace

std::string printable(std::string_view s, std::size_t most) {
    std::string out;
    out.reserve(most == std::string_view::npos ? s.size() : std::min(s.size() * 4, most) + 4);
    for (std::size_t i = 0; i < s.size() && out.size() <= most;) {
        const unsigned char u = static_cast<unsigned char>(s[i]);
        if (u >= 0x20 && u < 0x7F && u != '\\') {
            out += s[i++];
            continue;
        }
        char32_t code = 0;
        const std::size_t n = u >= 0x80 ? utf8Sequence(s, i, code) : 0;
        if (n == 0 || invisible(code)) {
            // A sequence the reader would not see as a letter: each of its bytes shown.
            const std::size_t bytes = n == 0 ? 1 : n;
            for (std::size_t k = 0; k < bytes; ++k) escape(out, static_cast<unsigned char>(s[i + k]));
            i += bytes;
            continue;
        }
        out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

std::size_t displayWidth(std::string_view s) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++width;
    return width;
}

bool parseSpeed(const std::string& text, double& speed) {
    // Digits with at most one point: no signs, exponents, "inf" or "nan".
    int points = 0, digits = 0;
    for (char c : text) {
        if (c == '.')
            ++points;
        else if (c >= '0' && c <= '9')
            ++digits;
        else
            return false;
    }
    if (digits == 0 || points > 1 || text.size() > 16) return false;
    // The digits as a whole number over a power of ten: both exact in a double when the
    // value can be in range, so the one division rounds as strtod would (no strtod, which
    // would bring its long double arithmetic into the page's build).
    double whole = 0, scale = 1;
    bool afterPoint = false;
    for (char c : text) {
        if (c == '.') {
            afterPoint = true;
            continue;
        }
        whole = whole * 10 + (c - '0');
        if (afterPoint) scale *= 10;
    }
    double v = whole / scale;
    if (v < MinDelaySpeed || v > MaxDelaySpeed) return false;
    speed = v;
    return true;
}

} // namespace tempora
