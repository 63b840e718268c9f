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
