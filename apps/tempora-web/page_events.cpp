#include "page_events.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <string_view>

#include "export/worksheet.h"
#include "lesson/lesson_header.h"
#include "lesson/lesson_text.h"
#include "model/scheduler_model.h"
#include "platform/key_codes.h"
#include "platform/platform.h"
#include "schedule/comparison.h"
#include "schedule/explanation.h"
#include "schedule/forecast.h"
#include "screen/screen_state.h"
#include "text/printable.h"

namespace tempora {

namespace {

// ---- JSON, as the page reads it -------------------------------------------------------------

// A JSON string: UTF-8 kept, quotes, backslashes and control characters escaped; written
// onto out, which a caller may have sized for it (quotedSize).
void appendQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

std::size_t quotedSize(std::string_view s) {
    std::size_t n = 2;
    for (const char c : s) n += c == '"' || c == '\\' ? 2 : static_cast<unsigned char>(c) < 0x20 ? 6 : 1;
    return n;
}

std::string quoted(std::string_view s) {
    std::string out;
    out.reserve(quotedSize(s));
    appendQuoted(out, s);
    return out;
}

// An object written a member at a time: Json().text("a", s).number("n", 3).done().
struct Json {
    std::string s = "{";
    Json& member(const char* name, const std::string& value) {
        if (s.size() > 1) s += ',';
        s += quoted(name) + ':' + value;
        return *this;
    }
    Json& text(const char* name, std::string_view value) { return member(name, quoted(value)); }
    Json& number(const char* name, long long value) { return member(name, std::to_string(value)); }
    Json& flag(const char* name, bool value) { return member(name, value ? "true" : "false"); }
    std::string done() const { return s + '}'; }
};

std::string list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (const std::string& item : items) out += (out.size() > 1 ? "," : "") + item;
    return out + ']';
}

std::string quotedList(const std::vector<std::string>& items) {
    std::vector<std::string> q;
    for (const std::string& item : items) q.push_back(quoted(item));
    return list(q);
}

PageRun& runOf(void* user_data) {
    return *static_cast<PageRun*>(user_data);
}

std::string lessonTitle(const PageRun& run) {
    return run.lesson ? run.lesson->title : "";
}

long long quantaInRun(const PageRun& run) {
    return static_cast<long long>(run.quanta.size() - run.runStart);
}

// ---- What the page is told ----------------------------------------------------------------

// The live chart from column `from` on: the pieces that do not grow, those columns and the
// lines that changed (the one before the new columns, the end, the first with its Run label).
void giveChart(PageRun& run, std::size_t from) {
    const std::vector<QuantumRecord>& q = run.quanta;
    const std::size_t n = q.size();
    const ChartPieces p = chartPieces(q, run.chart, lessonTitle(run));
    std::vector<std::string> columns;
    for (std::size_t k = from; k < n; ++k) {
        const ChartColumn c = chartColumn(q[k], static_cast<int>(k));
        columns.push_back(Json().text("repaus", c.repaus).text("cell", c.cell).text("pair", c.pair).done());
    }
    std::vector<std::string> lines;
    auto line = [&](std::size_t k) {
        // Only the first column and the latest can start a Run here: the first Run and the latest.
        const int number = k == 0 ? 1 : run.chart.runs;
        lines.push_back("[" + std::to_string(k) + "," + quoted(chartColumnLine(q, k, run.chart.runs, number)) + "]");
    };
    if (n > 0) line(0);
    for (std::size_t k = from > 0 ? from - 1 : 0; k <= n; ++k)
        if (k > 0 || n == 0) line(k);
    run.backend->give("chart", Json()
                                   .number("n", static_cast<long long>(n))
                                   .number("from", static_cast<long long>(from))
                                   .text("top", p.top)
                                   .text("root", p.root)
                                   .text("title", p.title)
                                   .text("head", p.head)
                                   .text("pairsLabel", p.pairsLabel)
                                   .text("lines", p.lines)
                                   .text("tail", p.tail)
                                   .member("columns", list(columns))
                                   .member("columnLines", list(lines))
                                   .done());
    run.backend->give("summary", summaryCsv(run.chart.totals));
}

void giveRunEvent(PageRun& run, const char* event) {
    run.backend->give("run", Json()
                                 .text("event", event)
                                 .flag("automatic", model.automaticMode)
                                 .number("quanta", quantaInRun(run))
                                 .done());
}

// Where the Run waits, before quantum k of the Run (or after its last); back: a step back
// can be taken there.
void giveWait(PageRun& run, const char* what, bool first) {
    const bool back = run.waitOpen && (run.atLast ? run.steps.size() > 0 : run.steps.size() > 1);
    run.backend->give("wait", Json()
                                  .text("event", what)
                                  .flag("first", first)
                                  .flag("last", run.atLast)
                                  .flag("automatic", model.automaticMode)
                                  .number("k", quantaInRun(run))
                                  .flag("back", back)
                                  .done());
}

std::vector<QuantumRecord> latestRun(const PageRun& run) {
    if (!run.anyRun) return forecastCurrentRun().quanta;
    return {run.quanta.begin() + static_cast<std::ptrdiff_t>(run.runStart), run.quanta.end()};
}

std::string nowTitle(const PageRun& run) {
    return run.lesson ? run.lesson->title : "TEMPORA";
}

// The latest Run against the reference, in the panel: the SVG compare writes and its
// differences, each with both reasons.
void giveComparison(PageRun& run) {
    if (!run.haveReference || !run.runSinceReference) return;
    const std::vector<QuantumRecord> now = latestRun(run);
    std::vector<std::string> sentences;
    for (const QuantumDifference& d : differences(run.reference, now)) sentences.push_back(differenceSentence(d));
    run.backend->give("comparison", Json()
                                        .text("svg", comparisonSvg(run.reference, run.referenceTitle, now, nowTitle(run)))
                                        .text("before", run.referenceTitle)
                                        .text("now", nowTitle(run))
                                        .member("differences", quotedList(sentences))
                                        .done());
}

void giveReference(PageRun& run) {
    run.backend->give("reference", run.haveReference ? Json()
                                                           .text("title", run.referenceTitle)
                                                           .number("quanta", static_cast<long long>(run.reference.size()))
                                                           .done()
                                                     : std::string("null"));
}

constexpr std::string_view ReferenceMark = "TEMPORA reference 1\n";

// Compare's reference as the page keeps it across its reloads, as keepReference wrote it:
// read once, at the first Run.
void readReference(PageRun& run) {
    if (run.referenceRead) return;
    run.referenceRead = true;
    const std::string text = run.backend->setting("reference");
    std::string_view rest = text;
    if (!rest.starts_with(ReferenceMark)) return;
    rest.remove_prefix(ReferenceMark.size());
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return;
    std::vector<QuantumRecord> records;
    if (!readRecordsText(rest.substr(end + 1), records)) return;
    run.referenceTitle = printable(rest.substr(0, end));
    run.reference = std::move(records);
    run.haveReference = true;
}

// ---- The hooks --------------------------------------------------------------------------

void quantumDone(void* user_data) {
    PageRun& run = runOf(user_data);
    run.count.next();
    // The page has no program clock; no chart or summary shows the times.
    run.quanta.push_back(run.count.record(0));
    const std::size_t n = run.quanta.size();
    run.chart.add(run.quanta, n - 1);
    const QuantumRecord& r = run.quanta.back();
    run.waitOpen = false;
    run.backend->give("quantum", Json()
                                     .number("n", static_cast<long long>(n - 1))
                                     .number("k", quantaInRun(run) - 1)
                                     .number("cycle", r.cycle)
                                     .number("quantum", r.quantum)
                                     .number("process", r.process)
                                     .text("label", r.label)
                                     .text("why", whyCode(r.why.rule))
                                     .text("sentence", explainQuantum(r))
                                     .done());
    giveChart(run, n - 1);
}

void beforeQuantum(void* user_data, bool first) {
    PageRun& run = runOf(user_data);
    if (!model.automaticMode) {
        run.steps.keep(first);
        run.tallies.push_back({run.quanta.size(), run.chart, run.count});
        run.waitOpen = true;
        run.atLast = false;
        run.waitPolls = run.backend->polls();
    }
    giveWait(run, "before", first);
    run.backend->holdRun();
}

void runScreen(void* user_data, RunScreenEvent event) {
    PageRun& run = runOf(user_data);
    switch (event) {
    case RunScreenEvent::Opened:
        if (!run.referenceRead) {
            readReference(run);
            if (run.haveReference) giveReference(run);
        }
        run.inRun = true;
        run.anyRun = true;
        run.runStart = run.quanta.size();
        run.runModel = model;
        run.runRequests = bodyRequests;
        run.steps.clear();
        run.tallies.clear();
        run.runSinceReference = run.haveReference;
        giveRunEvent(run, "opened");
        break;
    case RunScreenEvent::LastQuantum:
        giveRunEvent(run, "last");
        giveComparison(run);
        if (!model.automaticMode) {
            run.waitOpen = true;
            run.atLast = true;
            run.waitPolls = run.backend->polls();
            giveWait(run, "after", false);
        }
        break;
    case RunScreenEvent::Closed:
        run.inRun = false;
        run.waitOpen = false;
        run.steps.clear();
        run.tallies.clear();
        giveRunEvent(run, "closed");
        giveComparison(run);
        break;
    }
}

// Between two Runs the main loop polls: the next quantum starts a Run. Its first poll comes
// before any key: the model holds the lesson just as it loaded.
void mainLoopPoll(void* user_data) {
    PageRun& run = runOf(user_data);
    run.count.restart();
    if (!run.started) {
        run.started = true;
        // The main screen on the canvas first: the chart and the lesson's text can follow it.
        run.backend->presentNow();
        run.loadedForm = lessonText(model, "");
        giveChart(run, 0);
        return;
    }
    if (!run.lesson) return;
    const bool changed = !configurationUnchanged(model, run.loadedForm);
    if (changed == run.changed) return;
    run.changed = changed;
    run.backend->give("changed", changed ? "1" : "0");
}

// ---- The page's requests ----------------------------------------------------------------

// Back: the Run put back to its wait before the last quantum run, only while a manual Run
// waits for Space: the wait's first poll, or a later one whose poll before took neither
// Space nor Esc (either ends the wait; the polls after it are not the wait's).
void stepBack(PageRun& run) {
    if (!run.waitOpen) return;
    const bool inWait = run.backend->polls() == run.waitPolls + 1 ||
                        (shell.lastRunKey != charcode::Space && shell.lastRunKey != charcode::Esc);
    if (!inWait || run.steps.size() < (run.atLast ? 1u : 2u)) return;
    const std::size_t k = run.steps.size() - (run.atLast ? 1 : 2);
    run.steps.restore(k);
    run.tallies.resize(k + 1);
    const PageTally& t = run.tallies[k];
    run.quanta.resize(t.quanta);
    run.chart = t.chart;
    run.count = t.count;
    run.atLast = false;
    giveChart(run, run.quanta.size());
    giveWait(run, "back", k == 0);
}

std::string handoutPages(PageRun& run, bool answers) {
    const bool ran = answers && run.anyRun;
    const Worksheet sheet = handoutOf(ran ? run.runModel : model, ran ? run.runRequests : bodyRequests, run.lesson,
                                      run.loadedForm, answers);
    return Json()
        .text("name", sheet.title)
        .member("pages", quotedList(worksheetSvgPages(sheet)))
        .done();
}

std::string keepReference(PageRun& run) {
    run.referenceRead = true;
    run.reference = latestRun(run);
    run.referenceTitle = nowTitle(run);
    run.haveReference = true;
    run.runSinceReference = false;
    giveReference(run);
    return std::string(ReferenceMark) + run.referenceTitle + "\n" + recordsText(run.reference);
}

} // namespace

ProgramHooks pageHooks(PageRun& run) {
    ProgramHooks hooks;
    hooks.user_data = &run;
    hooks.quantumDone = quantumDone;
    hooks.beforeQuantum = beforeQuantum;
    hooks.runScreen = runScreen;
    hooks.beforeMainLoopPoll = mainLoopPoll;
    return hooks;
}

void pagePolled(void* user_data) {
    PageRun& run = runOf(user_data);
    // The wait's first poll still sees the key taken before the wait began.
    if (!run.waitOpen || !run.atLast || run.backend->polls() <= run.waitPolls + 1) return;
    if (shell.lastRunKey != charcode::Space && shell.lastRunKey != charcode::Esc) return;
    run.waitOpen = false;
    giveWait(run, "ended", false);
}

std::string answerPage(void* user_data, const std::string& request, WebBackend::At) {
    PageRun& run = runOf(user_data);
    // Copy link and Save lesson: the lesson as written while unchanged, else the teacher's
    // title, notes and task above the configuration.
    if (request == "configuration")
        return savedLessonText(model, run.lesson, run.loadedForm, "Made on the TEMPORA page");
    if (request == "chart") return scheduleChartSvg(run.quanta, lessonTitle(run));
    if (request == "worksheet" || request == "answers") return handoutPages(run, request == "answers");
    if (request == "back") {
        stepBack(run);
        return {};
    }
    if (request == "compare-keep") return keepReference(run);
    if (request == "compare-drop") {
        run.referenceRead = true;
        run.haveReference = false;
        run.reference.clear();
        giveReference(run);
        return {};
    }
    if (request == "comparison") {
        if (!run.haveReference || !run.runSinceReference) return {};
        return comparisonSvg(run.reference, run.referenceTitle, latestRun(run), nowTitle(run));
    }
    // A prepared lesson's title, for its button.
    constexpr std::string_view Title = "title\n";
    if (request.starts_with(Title)) return readLessonHeader(std::string_view(request).substr(Title.size())).title;
    return {};
}

// The heap is fixed and a lesson of a MiB may have notes several times its size (controls
// written out): the header's text is written once, at its size, without its comments.
namespace {

// The panel shows at most this much of a header (its parts in order, the rest cut with
// "..."): more is not read in a panel, and the page's heap is fixed, where a line of
// control bytes shows at four times its size.
constexpr std::size_t ShownHeaderMost = 256 * 1024;

void cutToShow(std::string& part, std::size_t& left) {
    if (part.size() > left) {
        std::size_t end = left;
        while (end > 0 && (static_cast<unsigned char>(part[end]) & 0xC0) == 0x80) --end;
        part.resize(end);
        part += "...";
    }
    left -= std::min(left, part.size());
}

} // namespace

void giveHeader(WebBackend& page, LessonHeader header) {
    header.comments = {};
    header.commentsWithoutAnswers = {};
    std::size_t left = ShownHeaderMost;
    cutToShow(header.title, left);
    cutToShow(header.task, left);
    for (std::string& note : header.notes) cutToShow(note, left);
    // One "..." says where the notes were cut.
    while (header.notes.size() > 1 && header.notes.back() == "..." && header.notes[header.notes.size() - 2].ends_with("..."))
        header.notes.pop_back();
    cutToShow(header.watchFor, left);
    cutToShow(header.answer, left);
    const std::pair<const char*, const std::string*> parts[] = {
        {"title", &header.title}, {"task", &header.task}, {"watchFor", &header.watchFor}, {"answer", &header.answer}};
    std::size_t size = sizeof "{\"notes\":[]}";
    for (const std::string& note : header.notes) size += quotedSize(note) + 1;
    for (const auto& part : parts) size += std::strlen(part.first) + 4 + quotedSize(*part.second);
    std::string json;
    json.reserve(size);
    json += "{\"notes\":[";
    for (std::size_t i = 0; i < header.notes.size(); ++i) {
        if (i > 0) json += ',';
        appendQuoted(json, header.notes[i]);
    }
    header.notes = {};
    json += ']';
    for (const auto& part : parts) {
        json += ",\"";
        json += part.first;
        json += "\":";
        appendQuoted(json, *part.second);
    }
    json += '}';
    page.give("header", json);
}

} // namespace tempora
