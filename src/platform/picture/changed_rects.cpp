#include "changed_rects.h"

#include <algorithm>
#include <cstring>

namespace tempora {

namespace {

// Changes closer than this are one rectangle: a text's letters, a box's four sides.
constexpr int JoinColumns = 8;
constexpr int JoinRows = 2;
// A change below a box joins it only when their union sends at most this many unchanged
// pixels: a wide row joined to whatever it touches becomes a box over what lies between
// (an automatic Run sent 1.4 times the pixels it changed).
constexpr long JoinWaste = 64;
// More boxes than this while the rows are read are merged down before reading on.
constexpr int MaxBoxes = 64;

struct Box {
    int x1, y1, x2, y2;
};

long area(const Box& b) { return long{b.x2 - b.x1 + 1} * (b.y2 - b.y1 + 1); }

Box unionOf(const Box& a, const Box& b) {
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

long overlap(const Box& a, const Box& b) {
    int w = std::min(a.x2, b.x2) - std::max(a.x1, b.x1) + 1;
    int h = std::min(a.y2, b.y2) - std::max(a.y1, b.y1) + 1;
    return w > 0 && h > 0 ? long{w} * h : 0;
}

// The unchanged pixels one box over both would send, less any sent twice now.
long waste(const Box& a, const Box& b) { return area(unionOf(a, b)) - area(a) - area(b) + overlap(a, b); }

struct Boxes {
    Box box[MaxBoxes];
    int count = 0;

    void remove(int i) { box[i] = box[--count]; }

    // Merges the cheapest pair while there are more than limit, and any two that overlap.
    void mergeDownTo(int limit) {
        for (;;) {
            int bi = -1, bj = -1;
            long best = 0;
            for (int i = 0; i < count; ++i)
                for (int j = i + 1; j < count; ++j) {
                    if (count <= limit && overlap(box[i], box[j]) == 0) continue;
                    long w = waste(box[i], box[j]);
                    if (bi < 0 || w < best) bi = i, bj = j, best = w;
                }
            if (bi < 0) return;
            box[bi] = unionOf(box[bi], box[bj]);
            remove(bj);
        }
    }
};

// The first column from x (up to end, exclusive) where the rows differ; end when none.
int firstDifference(const std::uint8_t* a, const std::uint8_t* b, int x, int end) {
    while (x + 8 <= end) {
        std::uint64_t u, v;
        std::memcpy(&u, a + x, 8);
        std::memcpy(&v, b + x, 8);
        if (u != v) break;
        x += 8;
    }
    while (x < end && a[x] == b[x]) ++x;
    return x;
}

} // namespace

ChangedRects takeChangedRects(const std::uint8_t (&picture)[ScreenHeight][ScreenWidth],
                              std::uint8_t (&shown)[ScreenHeight][ScreenWidth], ScreenRect bound) {
    ChangedRects result;
    const int x1 = std::max(bound.x1, 0), x2 = std::min(bound.x2, ScreenWidth - 1);
    const int y1 = std::max(bound.y1, 0), y2 = std::min(bound.y2, ScreenHeight - 1);
    if (x1 > x2 || y1 > y2) return result;
    const int end = x2 + 1;

    Boxes open, done; // open: may still grow downwards
    for (int y = y1; y <= y2; ++y) {
        const std::uint8_t* now = picture[y];
        std::uint8_t* old = shown[y];
        if (std::memcmp(now + x1, old + x1, static_cast<std::size_t>(end - x1)) == 0) continue;
        // Boxes this row can no longer reach are done.
        for (int i = 0; i < open.count;) {
            if (open.box[i].y2 + JoinRows + 1 < y) {
                if (done.count == MaxBoxes) done.mergeDownTo(MaxBoxes / 2);
                done.box[done.count++] = open.box[i];
                open.remove(i);
            } else {
                ++i;
            }
        }
        for (int x = firstDifference(now, old, x1, end); x < end;) {
            // One run of changes, joined across short unchanged stretches.
            int last = x;
            for (int next = firstDifference(now, old, x + 1, end); next < end && next - last <= JoinColumns;
                 next = firstDifference(now, old, next + 1, end))
                last = next;
            // The pixels between the runs' ends are equal unless changed; copy the run whole.
            std::memcpy(old + x, now + x, static_cast<std::size_t>(last - x + 1));
            Box run{x, y, last, y};
            for (int i = 0; i < open.count;) {
                Box& b = open.box[i];
                if (b.x1 <= run.x2 + JoinColumns && run.x1 <= b.x2 + JoinColumns && waste(run, b) <= JoinWaste) {
                    run = unionOf(run, b);
                    open.remove(i);
                } else {
                    ++i;
                }
            }
            if (open.count == MaxBoxes) open.mergeDownTo(MaxBoxes / 2);
            open.box[open.count++] = run;
            x = firstDifference(now, old, last + 1, end);
        }
    }
    for (int i = 0; i < open.count; ++i) {
        if (done.count == MaxBoxes) done.mergeDownTo(MaxBoxes / 2);
        done.box[done.count++] = open.box[i];
    }
    done.mergeDownTo(MaxChangedRects);
    result.count = done.count;
    for (int i = 0; i < done.count; ++i)
        result.rects[i] = {done.box[i].x1, done.box[i].y1, done.box[i].x2, done.box[i].y2};
    return result;
}

} // namespace tempora
