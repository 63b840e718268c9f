// Text for messages and the one reading of a speed.
#include "text/printable.h"

#include "platform/platform.h"

namespace tempora {

std::string printable(const std::string& s) {
    std::string out;
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F || c == '\\') {
            // By hand, not through printf: the page's build carries no printf.
            const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// The length of the UTF-8 sequence at s[i] and its code point, or 0 when it is not one
// (a stray or missing continuation byte, an overlong form, a surrogate, past U+10FFFF).
std::size_t utf8Sequence(std::string_view s, std::size_t i, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    std::size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (b >= 0xF5 || n == 0 || i + n > s.size()) return 0;
    c = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

} // namespace

std::string plainText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto u = static_cast<unsigned char>(s[i]);
        if (u < 0x80) {
            out += u < 0x20 || u == 0x7F ? ' ' : s[i];
            ++i;
            continue;
        }
        char32_t c = 0;
        const std::size_t n = utf8Sequence(s, i, c);
        if (n == 0) {
            out += '?';
            ++i;
        } else {
            if (c < 0xA0) out += ' '; // the C1 controls
            else out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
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
