// PNG (RFC 2083) around a zlib stream (RFC 1950) of deflate blocks with the fixed codes
// (RFC 1951, 3.2.6). Matches are found through a hash of the next three bytes with a short
// chain: rows repeat their previous row and runs of one colour repeat 3 bytes back, which
// both fall well inside the window.
#include "files/rgb_png.h"

#include <array>
#include <vector>

namespace tempora {

namespace {

// Also the length of the ring of earlier positions in zlibCompress, so a position's slot is its
// remainder by this number.
constexpr int WindowSize = 32768;
constexpr int MinMatch = 3, MaxMatch = 258;
constexpr int HashBits = 15;
constexpr int MaxChain = 24; // candidates tried per position

// Between calls fewer than 8 bits wait in bits, so the widest put here, 13 extra distance bits,
// needs at most 20 of its 32. A value must have nothing set above its n bits, or it would spoil
// the bits that follow.
struct BitWriter {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;

    void put(std::uint32_t value, int n) { // least significant bit first
        bits |= value << count;
        count += n;
        while (count >= 8) {
            out.push_back(static_cast<char>(bits & 255));
            bits >>= 8;
            count -= 8;
        }
    }
    // Huffman codes go most significant bit first.
    void putCode(std::uint32_t code, int n) {
        // put sends the lowest bit first, so the code is mirrored beforehand: 0x30 in 8 bits
        // (00110000) becomes 0x0C (00001100).
        std::uint32_t reversed = 0;
        for (int i = 0; i < n; ++i) reversed |= ((code >> i) & 1u) << (n - 1 - i);
        put(reversed, n);
    }
    void flush() {
        if (count > 0) out.push_back(static_cast<char>(bits & 255));
        bits = 0;
        count = 0;
    }
};

// Symbols 0 to 255 are literal bytes, 256 ends the block and 257 to 285 stand for match lengths.
// Symbol 256 comes out as seven zero bits, 285 as 0xC5 in 8 bits.
void putLiteralOrLength(BitWriter& w, int symbol) {
    if (symbol < 144) w.putCode(0x30u + static_cast<std::uint32_t>(symbol), 8);
    else if (symbol < 256) w.putCode(0x190u + static_cast<std::uint32_t>(symbol - 144), 9);
    else if (symbol < 280) w.putCode(static_cast<std::uint32_t>(symbol - 256), 7);
    else w.putCode(0xC0u + static_cast<std::uint32_t>(symbol - 280), 8);
}

constexpr std::array<int, 29> lengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> lengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> distanceBase = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                              33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                              1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> distanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void putMatch(BitWriter& w, int length, int distance) {
    // Both searches run down from the largest base and stop at index 0 at the latest, given a
    // length of at least 3 and a distance of at least 1. Length 20 stops at base 19 (index 12):
    // symbol 269, then 1 in two extra bits. Length 258 takes the last entry, which has no extra
    // bits.
    int l = 28;
    while (lengthBase[static_cast<std::size_t>(l)] > length) --l;
    putLiteralOrLength(w, 257 + l);
    w.put(static_cast<std::uint32_t>(length - lengthBase[static_cast<std::size_t>(l)]),
          lengthExtra[static_cast<std::size_t>(l)]);
    // Distance 100 stops at base 97: code 13, then 3 in five extra bits.
    int d = 29;
    while (distanceBase[static_cast<std::size_t>(d)] > distance) --d;
    w.putCode(static_cast<std::uint32_t>(d), 5);
    w.put(static_cast<std::uint32_t>(distance - distanceBase[static_cast<std::size_t>(d)]),
          distanceExtra[static_cast<std::size_t>(d)]);
}

// Reads three bytes, so callers first check that many remain. The top 15 bits of the product index
// head; two triples sharing a hash do no harm, since the bytes themselves are compared later.
std::uint32_t hashAt(const std::uint8_t* p) {
    std::uint32_t v = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    return (v * 2654435761u) >> (32 - HashBits);
}

std::uint32_t adler32(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Reducing at every step keeps both sums below 65521, so neither addition can overflow and
        // each fits its 16-bit half of the result.
        a = (a + bytes[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::uint32_t crc32(const std::string& bytes, std::size_t from) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i)
        c = table[(c ^ static_cast<std::uint8_t>(bytes[i])) & 255] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putBigEndian(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 255));
}

void putChunk(std::string& png, const char* type, const std::string& data) {
    putBigEndian(png, static_cast<std::uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so it starts here.
    const std::size_t start = png.size();
    png += type;
    png += data;
    putBigEndian(png, crc32(png, start));
}

} // namespace

std::string zlibCompress(const std::uint8_t* bytes, std::size_t size) {
    BitWriter w;
    w.out = "\x78\x01"; // deflate, 32 KiB window, no dictionary
    w.put(1, 1);         // the last block, and the only one: deflate has no size limit
    w.put(1, 2);         // fixed codes
    // head holds the latest position for each hash and previous the one before it with the same
    // hash; -1 ends a chain.
    std::vector<int> head(std::size_t{1} << HashBits, -1);
    std::vector<int> previous(WindowSize, -1);
    auto insert = [&](std::size_t at) {
        if (at + MinMatch > size) return;
        std::uint32_t h = hashAt(bytes + at);
        previous[at % WindowSize] = head[h];
        head[h] = static_cast<int>(at);
    };
    std::size_t i = 0;
    while (i < size) {
        int bestLength = 0, bestDistance = 0;
        if (i + MinMatch <= size) {
            const int limit = static_cast<int>(std::min<std::size_t>(MaxMatch, size - i));
            int candidate = head[hashAt(bytes + i)];
            for (int chain = 0; candidate >= 0 && chain < MaxChain; ++chain) {
                const int distance = static_cast<int>(i) - candidate;
                // Candidates only get older along a chain, so the first one too far back ends the
                // search.
                if (distance > WindowSize - 1 || distance <= 0) break;
                int length = 0;
                // The match may run past i into the bytes it is producing: a run of one colour
                // matches at distance 3 for up to 258 bytes, as a decoder copies byte by byte.
                while (length < limit && bytes[static_cast<std::size_t>(candidate + length)] == bytes[i + static_cast<std::size_t>(length)])
                    ++length;
                // A tie keeps the nearer candidate, whose distance never needs more extra bits.
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = distance;
                    if (length == limit) break;
                }
                const int older = previous[static_cast<std::size_t>(candidate) % WindowSize];
                if (older >= candidate) break; // the slot was reused by a later position
                candidate = older;
            }
        }
        if (bestLength >= MinMatch) {
            putMatch(w, bestLength, bestDistance);
            // Positions inside the match are listed too, so later matches can start there. Listing
            // comes after the search, so a position never finds itself.
            for (int k = 0; k < bestLength; ++k) insert(i + static_cast<std::size_t>(k));
            i += static_cast<std::size_t>(bestLength);
        } else {
            putLiteralOrLength(w, bytes[i]);
            insert(i);
            ++i;
        }
    }
    putLiteralOrLength(w, 256); // end of block
    // The checksum must start on a byte boundary, so the last partial byte is padded with zeros
    // first. It is taken over the uncompressed bytes.
    w.flush();
    putBigEndian(w.out, adler32(bytes, size));
    return w.out;
}

std::string encodeRgbPng(const std::uint8_t* rgb, int width, int height) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // This byte makes each row rowBytes + 1 long: a 2 x 2 picture gives 14 bytes, and a
        // repeated row matches 7 back.
        raw.push_back(0); // filter: none
        const std::uint8_t* row = rgb + rowBytes * static_cast<std::size_t>(y);
        raw.insert(raw.end(), row, row + rowBytes);
    }
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header, static_cast<std::uint32_t>(height));
    // The explicit length is needed because the literal contains zero bytes, at which a plain
    // conversion would stop.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter set, no interlace
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", zlibCompress(raw.data(), raw.size()));
    putChunk(png, "IEND", "");
    return png;
}

} // namespace tempora
