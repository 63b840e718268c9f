// The web backend.
//
//   page_*            the page's side (web/page.js), called from here only
//   present           copies what changed to the canvas, after the texts it shows
//   textDrawn, tellTexts  the texts on the screen, for the page's words
//   takeKeys          the page's queued keydowns into the key queue
//   beforePoll/delay  the two ways the program waits, each handing the thread back; a
//                     paused page holds a delay
//   holdRun           a Run held before a quantum while the page asks for a prediction
//   answerPage        the page's requests, answered by the page's main
//   tempora_canvas_*  the canvas's pixels, scaled here for the page
#include "web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/picture/canvas_scaler.h"
#include "platform/picture/picture_fit.h"
#include "platform/font.h"
#include "platform/framebuffer.h"
#include "platform/key_queue.h"
#include "platform/platform.h"
#include "web_keys.h"

namespace tempora {

namespace {

// The page's side. Every call returns at once except the EM_ASYNC_JS ones, during which
// the program is suspended and the browser runs.
EM_JS(int, page_start, (), { return temporaPage.start(); });
EM_JS(void, page_stop, (), { temporaPage.stop(); });
EM_JS(void, page_present, (const std::uint8_t* rgba, int x, int y, int w, int h),
      { temporaPage.present(HEAPU8, rgba, x, y, w, h); });
// The oldest queued keydown; -1 when none, -2 when the queue's head is a request (a step
// back), left there.
EM_JS(int, page_take_key, (char* code, int codeSize, char* key, int keySize), {
    const k = temporaPage.peekKey();
    if (!k) return -1;
    if (k.request) return -2;
    temporaPage.takeKey();
    stringToUTF8(k.code, code, codeSize);
    stringToUTF8(k.key, key, keySize);
    return k.modifiers;
});
EM_JS(void, page_console_line, (const char* text, int size),
      { console.error(UTF8ToString(text, size)); });
EM_ASYNC_JS(void, page_wait_for_key, (), { await temporaPage.waitForKey(); });
EM_ASYNC_JS(void, page_sleep, (double ms), { await temporaPage.sleep(ms); });
EM_ASYNC_JS(void, page_yield, (), { await temporaPage.yieldNow(); });
// The next request's UTF-8 length (queued: the one at the keys' head), -1 when none.
EM_JS(int, page_request_size, (int queued), {
    const r = temporaPage.nextRequest(queued !== 0);
    return r === null ? -1 : lengthBytesUTF8(r);
});
EM_JS(void, page_take_request, (int queued, char* out, int size),
      { stringToUTF8(temporaPage.takeRequest(queued !== 0), out, size); });
EM_JS(void, page_answer, (const char* text, int size), { temporaPage.answer(UTF8ToString(text, size)); });
EM_JS(int, page_holds, (), { return temporaPage.holds() ? 1 : 0; });
// Resolves 1 when a request came while held, 0 when the page let the Run go on.
EM_ASYNC_JS(int, page_hold, (), { return await temporaPage.hold(); });
EM_JS(int, page_paused, (), { return temporaPage.paused ? 1 : 0; });
EM_ASYNC_JS(void, page_wait_paused, (), { await temporaPage.waitWhilePaused(); });
EM_JS(int, page_setting_size, (const char* what),
      { return lengthBytesUTF8(temporaPage.setting(UTF8ToString(what))); });
EM_JS(void, page_setting, (const char* what, char* out, int size),
      { stringToUTF8(temporaPage.setting(UTF8ToString(what)), out, size); });
EM_JS(void, page_show_messages, (const char* text, int size, int refused),
      { temporaPage.showMessages(UTF8ToString(text, size), refused !== 0); });
EM_JS(void, page_give, (const char* what, const char* text, int size),
      { temporaPage.given(UTF8ToString(what), UTF8ToString(text, size)); });
EM_JS(void, page_texts, (const char* text, int size),
      { temporaPage.screenTexts(UTF8ToString(text, size)); });
// 1 when the page has a request for the program before it starts it again.
EM_ASYNC_JS(int, page_wait_for_restart, (int ended),
            { return await temporaPage.waitForRestart(ended !== 0); });

// A busy program (polling and drawing, no delay) hands the thread back at least this often,
// so keys come in and the canvas is shown; more often only costs the browser's time.
constexpr double BusyYieldEveryMs = 4;
// A delay sleeps on one browser timer and ends when it fires, with no spin. A timer takes
// whole milliseconds, never fires early and fires some tenths of a millisecond late (0.6 ms
// in the median in Chromium): it is set to the whole millisecond nearest the end less that
// lateness, as the last timers showed it, so it fires within half a millisecond of the end.
// A spin to the exact end cost a quarter of the digit dialog's processor time. Browsers hold
// nested timers to at least 4 ms, so a shorter wait yields through a message instead.
constexpr double ShortestTimerMs = 4;
constexpr double TimerStepMs = 0.5; // half the timer's step: nearer the end than this is the end
constexpr double LatestTimerMs = 2; // a timer later than this (a busy or hidden tab) counts as this

} // namespace

// A text the program drew, as long as the screen shows it.
struct ShownText {
    int x, y; // its top-left corner on the screen
    std::uint8_t colour;
    std::uint8_t back = 0; // a pixel of its cells that is not its glyphs'
    bool drawn = true;     // drawn since the page was last told
    std::string text;
};

// Everything the web backend holds for the canvas: one per WebBackend.
struct WebPageState {
    std::uint64_t shownGeneration = ~std::uint64_t{0};
    double lastHandBack = 0; // emscripten_get_now() when the browser last had the thread
    double timerLate = 0;    // how late a timer fires, averaged over the last ones
    std::vector<ShownText> texts;
    bool textsChanged = false;
    alignas(4) std::uint8_t rgba[ScreenHeight][ScreenWidth][4]; // read by the page as 32-bit words
};

namespace {

using PageState = WebPageState;

// The screen holds far fewer texts; the oldest goes first past this.
constexpr std::size_t MostShownTexts = 400;

// Whether the screen still shows t as drawn: every pixel of its glyphs in its colour, and
// some pixel of its cells in another (a text drawn in its background's colour erases, as
// the dialog's cursor is erased). Sets t.back to the first such pixel.
bool stillShown(ShownText& t) {
    bool glyph = false, back = false;
    for (std::size_t i = 0; i < t.text.size(); ++i) {
        const std::uint8_t* rows = glyphRows(static_cast<unsigned char>(t.text[i]));
        if (!rows) continue;
        const int left = t.x + static_cast<int>(i) * GlyphSize;
        for (int row = 0; row < GlyphSize; ++row) {
            const int y = t.y + row;
            if (y < 0 || y >= ScreenHeight) continue;
            for (int col = 0; col < GlyphSize; ++col) {
                const int x = left + col;
                if (x < 0 || x >= ScreenWidth) continue;
                const std::uint8_t pixel = framebuffer.pixels[y][x] & 15;
                if (rows[row] & (0x80u >> col)) {
                    if (pixel != t.colour) return false;
                    glyph = true;
                } else if (!back && pixel != t.colour) {
                    t.back = pixel;
                    back = true;
                }
            }
        }
    }
    return glyph && back;
}

// The texts the screen shows, one a line: "x y colour back drawn text" (drawn 1 when drawn
// since the last time), when they changed.
void tellTexts(PageState& page) {
    const std::size_t before = page.texts.size();
    std::erase_if(page.texts, [](ShownText& t) { return !stillShown(t); });
    if (!page.textsChanged && page.texts.size() == before) return;
    page.textsChanged = false;
    std::string told;
    for (ShownText& t : page.texts) {
        told += std::to_string(t.x) + ' ' + std::to_string(t.y) + ' ' + std::to_string(t.colour) + ' ' +
                std::to_string(t.back) + (t.drawn ? " 1 " : " 0 ");
        for (char c : t.text) told += c >= ' ' && c <= '~' ? c : ' ';
        told += '\n';
        t.drawn = false;
    }
    page_texts(told.data(), static_cast<int>(told.size()));
}

void present(PageState& page) {
    if (page.shownGeneration == framebuffer.generation) return;
    page.shownGeneration = framebuffer.generation;
    tellTexts(page);
    ScreenRect a = takeChangedArea();
    if (a.x1 > a.x2 || a.y1 > a.y2) return;
    std::uint8_t colours[16][4];
    for (int i = 0; i < 16; ++i) {
        std::uint32_t rgb = shownColour(i, drawing.backgroundColour);
        colours[i][0] = static_cast<std::uint8_t>(rgb >> 16);
        colours[i][1] = static_cast<std::uint8_t>(rgb >> 8);
        colours[i][2] = static_cast<std::uint8_t>(rgb);
        colours[i][3] = 255;
    }
    for (int y = a.y1; y <= a.y2; ++y) {
        for (int x = a.x1; x <= a.x2; ++x)
            std::memcpy(page.rgba[y][x], colours[framebuffer.pixels[y][x] & 15], 4);
    }
    page_present(&page.rgba[0][0][0], a.x1, a.y1, a.x2 - a.x1 + 1, a.y2 - a.y1 + 1);
}

// The page's request of the given kind, taken; false when none.
bool takeRequest(bool queued, std::string& request) {
    const int size = page_request_size(queued ? 1 : 0);
    if (size < 0) return false;
    request.assign(static_cast<std::size_t>(size), '\0');
    page_take_request(queued ? 1 : 0, request.data(), size + 1);
    return true;
}

} // namespace

// Default-initialised: the picture's words are written whole by the first present (the
// screen starts cleared) before the page reads any, so 1.2 MB need not be zeroed first.
WebBackend::WebBackend() : page_(new WebPageState) {}

WebBackend::~WebBackend() = default;

int WebBackend::start() {
    PageState& page = *page_;
    page.shownGeneration = ~std::uint64_t{0};
    page.texts.clear();
    page.textsChanged = true;
    return page_start();
}

void WebBackend::stop() {
    present(*page_);
    page_stop();
}

void WebBackend::answerPage(At at) {
    std::string request;
    while (takeRequest(false, request)) {
        const std::string answer = answer_ ? answer_(answerData_, request, at) : std::string();
        page_answer(answer.data(), static_cast<int>(answer.size()));
    }
}

// The page's queued keydowns into the key queue, up to a step back, which is taken at a poll
// once the program has taken every key before it.
void WebBackend::takeKeys(bool atPoll) {
    char code[32], key[32];
    for (;;) {
        const int modifiers = page_take_key(code, sizeof code, key, sizeof key);
        if (modifiers == -1) return;
        if (modifiers == -2) {
            std::string request;
            if (!atPoll || !keyQueueEmpty() || !takeRequest(true, request)) return;
            if (answer_) answer_(answerData_, request, At::Poll);
            present(*page_);
            continue;
        }
        if (std::optional<PcKey> k = translateWebKey(code, key, static_cast<unsigned>(modifiers)))
            pushKey(*k);
    }
}

// Paused: held until the page goes on, answering it meanwhile.
void WebBackend::holdWhilePaused(At at) {
    while (page_paused()) {
        page_wait_paused();
        answerPage(at);
        takeKeys(at == At::Poll);
    }
}

void WebBackend::beforePoll(bool idle) {
    PageState& page = *page_;
    ++polls_;
    if (pollListener_) pollListener_(pollData_);
    present(page);
    answerPage(At::Poll);
    takeKeys(true);
    // A busy poll (an automatic Run between two quanta) holds while paused, as a delay
    // does: the Run stands still from the pause on.
    if (!idle && page_paused()) {
        holdWhilePaused(At::Poll);
        page.lastHandBack = emscripten_get_now();
    }
    if (!keyQueueEmpty()) return;
    if (idle) {
        page_wait_for_key();
    } else {
        if (emscripten_get_now() - page.lastHandBack < BusyYieldEveryMs) return;
        page_yield();
    }
    page.lastHandBack = emscripten_get_now();
    answerPage(At::Poll);
    takeKeys(true);
    if (!idle && page_paused()) {
        holdWhilePaused(At::Poll);
        page.lastHandBack = emscripten_get_now();
    }
    present(page); // a request may have changed the picture
}

void WebBackend::delay(std::uint16_t, double ms) {
    PageState& page = *page_;
    double end = emscripten_get_now() + ms;
    present(page);
    for (;;) {
        answerPage(At::Delay);
        takeKeys(false);
        if (page_paused()) {
            // Held between two steps: the rest of the delay is waited after the pause.
            const double from = emscripten_get_now();
            holdWhilePaused(At::Delay);
            end += emscripten_get_now() - from;
            continue;
        }
        double left = end - emscripten_get_now();
        if (left < TimerStepMs) break;
        if (left > ShortestTimerMs) {
            const double asked = std::max(1.0, std::round(left - page.timerLate));
            const double from = emscripten_get_now();
            page_sleep(asked);
            // A sleep a key ended early says nothing of the timer.
            const double late = emscripten_get_now() - from - asked;
            if (late >= 0) page.timerLate += (std::min(late, LatestTimerMs) - page.timerLate) / 8;
        } else {
            page_yield();
        }
    }
    page.lastHandBack = emscripten_get_now();
}

void WebBackend::presentNow() {
    present(*page_);
}

void WebBackend::holdRun() {
    present(*page_);
    if (!page_holds()) return;
    while (page_hold() == 1) answerPage(At::Hold);
    page_->lastHandBack = emscripten_get_now();
}

void WebBackend::textDrawn(int x, int y, std::string_view text, int colour) {
    PageState& page = *page_;
    auto same = std::find_if(page.texts.begin(), page.texts.end(),
                             [&](const ShownText& t) { return t.x == x && t.y == y; });
    if (same == page.texts.end()) {
        if (page.texts.size() >= MostShownTexts) page.texts.erase(page.texts.begin());
        page.texts.push_back({x, y, 0, 0, true, {}});
        same = page.texts.end() - 1;
    }
    same->text.assign(text);
    same->colour = static_cast<std::uint8_t>(colour & 15);
    same->drawn = true;
    page.textsChanged = true;
}

void WebBackend::consoleLine(std::string_view line) {
    page_console_line(line.data(), static_cast<int>(line.size()));
}

std::string WebBackend::setting(const char* what) {
    std::string s(static_cast<std::size_t>(page_setting_size(what)), '\0');
    page_setting(what, s.data(), static_cast<int>(s.size()) + 1);
    return s;
}

void WebBackend::showMessages(const std::string& text, bool refused) {
    page_show_messages(text.data(), static_cast<int>(text.size()), refused ? 1 : 0);
}

void WebBackend::give(const char* what, const std::string& text) {
    page_give(what, text.data(), static_cast<int>(text.size()));
}

void WebBackend::waitForRestart(bool ended) {
    while (page_wait_for_restart(ended ? 1 : 0) == 1)
        answerPage(At::Ended);
}

} // namespace tempora

// The page's speed selector while the program runs: every delay from the next one on lasts
// ms / speed. The only call from the page into the program; it never waits.
extern "C" EMSCRIPTEN_KEEPALIVE void tempora_set_speed(double speed) {
    tempora::setDelaySpeed(speed);
}

// The canvas's pixels, scaled here rather than in the page's script: the first picture
// is a few milliseconds of compiled code instead of tens of a script not yet optimised. The
// page asks for the rows of a changed rectangle a band at a time, so the module's memory
// holds no canvas (one of a 4K screen would not fit in it). Pure functions: the page calls
// them while the program waits, too.
namespace {

struct CanvasBand {
    tempora::CanvasScaler scaler;
    tempora::ScreenRect reached{0, 0, -1, -1};
    // Not zeroed: every row is painted before the page reads it.
    std::unique_ptr<std::uint32_t[]> rows;
    std::size_t rowWords = 0;
    int fit[4] = {0, 0, 0, 0}; // the last tempora_picture_fit
};

CanvasBand& canvasBand() {
    static CanvasBand band;
    return band;
}

constexpr std::size_t BandWords = 1 << 17; // 512 KB: a few bands for a whole canvas

} // namespace

// The canvas's size and place in a frame of frameWidth x frameHeight device pixels, as the
// window places its picture (fitPicture): width, height, left, top. wholePixels: only whole
// scales.
extern "C" EMSCRIPTEN_KEEPALIVE const int* tempora_picture_fit(int frameWidth, int frameHeight, int wholePixels) {
    CanvasBand& band = canvasBand();
    const tempora::PictureFit f = tempora::fitPicture(frameWidth, frameHeight, wholePixels != 0);
    band.fit[0] = f.width;
    band.fit[1] = f.height;
    band.fit[2] = f.x;
    band.fit[3] = f.y;
    return band.fit;
}

// The canvas is width x height device pixels.
extern "C" EMSCRIPTEN_KEEPALIVE void tempora_canvas_resize(int width, int height) {
    CanvasBand& band = canvasBand();
    band.scaler.resize(width, height);
    const std::size_t words = std::max(BandWords, static_cast<std::size_t>(band.scaler.width()));
    if (words > band.rowWords) {
        band.rows.reset(new std::uint32_t[words]);
        band.rowWords = words;
    }
    band.reached = {0, 0, -1, -1};
}

// The canvas rectangle that the picture's area x, y, w, h reaches, as x1, y1, x2, y2
// (inclusive; empty when x1 > x2), for the rows asked next.
extern "C" EMSCRIPTEN_KEEPALIVE const int* tempora_canvas_reach(int x, int y, int w, int h) {
    CanvasBand& band = canvasBand();
    band.reached = band.scaler.reach({x, y, x + w - 1, y + h - 1});
    return &band.reached.x1;
}

// Rows y1.. of the rectangle reached, from the picture (640x480 RGBA), into the band
// (tempora_canvas_band): as many as it holds up to y2. Returns how many.
extern "C" EMSCRIPTEN_KEEPALIVE int tempora_canvas_rows(const std::uint32_t* picture, int y1, int y2) {
    CanvasBand& band = canvasBand();
    const tempora::ScreenRect& r = band.reached;
    if (r.x1 > r.x2 || y1 > y2 || y1 < r.y1 || y2 > r.y2) return 0;
    const auto width = static_cast<std::size_t>(r.x2 - r.x1 + 1);
    const int fit = static_cast<int>(band.rowWords / width);
    const int last = std::min(y2, y1 + fit - 1);
    band.scaler.paint(picture, r, y1, last, band.rows.get());
    return last - y1 + 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE const std::uint32_t* tempora_canvas_band() {
    return canvasBand().rows.get();
}
