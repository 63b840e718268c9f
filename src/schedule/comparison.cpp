/*
 * Pairs two recorded Runs index by index, and turns each index whose process differs into a
 * sentence and a framed column of one SVG. comparisonSvg takes its entries from differences and
 * uses them twice, for the frames over both charts and for the text under them, so the two agree.
 * In a sentence, contrast names at most one change as the cause, and quantumReason then supplies
 * the full reason for each side. Entries hold pointers into the caller's two vectors, which must
 * stay alive and unchanged while the entries are in use.
 */
#include "schedule/comparison.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "model/scheduler_model.h"
#include "schedule/explanation.h"
#include "schedule/schedule_chart.h"
#include "text/printable.h"

namespace tempora {

namespace {

std::string name(int p) {
    return std::to_string(p);
}

// A number outside 1 to ProcessCount counts as not ready, and inRepaus is not asked about it.
bool ready(const QuantumRecord& r, int p) {
    return p >= 1 && p <= ProcessCount && !inRepaus(r, p);
}

// Only processes above BaseProcess have a level, stored from index 0: with base process 5, process
// 6 is asyncLevel[0]. The -1 for the others lets contrast pass over them.
int levelOf(const QuantumRecord& r, int p) {
    return p > BaseProcess && p <= ProcessCount ? r.asyncLevel[p - BaseProcess - 1] : -1;
}

// A chart as an element of another SVG: no declaration, placed at y, its width and height
// given back.
std::string placed(std::string chart, int y, int& width, int& height) {
    // An XML declaration may stand only at the very start of a document, so a nested chart must
    // lose it. Without a newline, npos + 1 wraps to 0 and nothing is erased.
    if (chart.rfind("<?xml", 0) == 0) chart.erase(0, chart.find('\n') + 1);
    // Reads the first match, meant to be the root element's own attribute; the space before the
    // name keeps stroke-width from matching. atoi stops at the closing quote, and a missing
    // attribute gives 0.
    auto number = [&](const char* attribute) {
        const std::size_t at = chart.find(attribute);
        return at == std::string::npos ? 0 : std::atoi(chart.c_str() + at + std::strlen(attribute));
    };
    width = number(" width=\"");
    height = number(" height=\"");
    // Offset 4 is just behind the opening bracket and the letters svg, so the chart must begin
    // with that tag by now.
    return chart.insert(4, " x=\"0\" y=\"" + std::to_string(y) + "\"");
}

// Works character by character, so the ampersands it writes are not escaped again. Quotes stay as
// they are: the result is for text between tags, not for attribute values.
std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// A sentence cut at spaces into lines of at most `width` characters.
std::vector<std::string> wrapped(const std::string& s, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t end = s.find(' ', start);
        if (end == std::string::npos) end = s.size();
        const std::string word = s.substr(start, end - start);
        // The 1 is the joining space. At width 110, a line of 104 takes a word of 5 (110) but not
        // one of 6 (111). A word wider than the limit still goes whole onto its own line, because
        // an empty line accepts whatever comes.
        if (!line.empty() && displayWidth(line) + 1 + displayWidth(word) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// What the rule of the quantum now did, in a few words, after "so".
std::string nowInShort(const QuantumRecord& now) {
    const int p = now.why.process;
    switch (now.why.rule) {
    case QuantumRule::Level0: return name(p) + ", the head of level 0, runs";
    case QuantumRule::Level1: return "level 1 is served";
    case QuantumRule::QueuesEmpty: return p == BaseProcess ? "the base process 5 runs itself" : name(p) + " keeps it";
    case QuantumRule::Repaus: return "the base process 5 runs in its place";
    case QuantumRule::NoProcess: return "the base process 5 stands in";
    case QuantumRule::Request: return name(p) + " takes the processor on a request";
    case QuantumRule::SlotStarts:
    case QuantumRule::SlotGoesOn:
    case QuantumRule::PastRow: return name(p) + " runs";
    }
    return name(p) + " runs";
}

// Why the two differ, where one change says it.
std::string contrast(const QuantumRecord& before, const QuantumRecord& now) {
    // p ran before and q runs now. The tests go from readiness to slot, level and rule, and the
    // first that holds gives the sentence, so their order decides which cause is named. If 2 ran
    // in its slot before and is in Repaus now, the first test gives "2 is in Repaus now, so the
    // base process 5 runs in its place".
    const int p = before.why.process, q = now.why.process;
    if (ready(before, p) && !ready(now, p)) return name(p) + " is in Repaus now, so " + nowInShort(now);
    if (!ready(before, q) && ready(now, q)) return name(q) + " is ready now, so " + nowInShort(now);
    // A slotProcess of 0 means a slot without a process and is worded as "empty".
    if (before.why.slotProcess != now.why.slotProcess)
        return "the slot in force is " + (now.why.slotProcess ? "process " + name(now.why.slotProcess) + "'s" : "empty") +
               " now, " + (before.why.slotProcess ? "process " + name(before.why.slotProcess) + "'s" : "empty") +
               " before, so " + nowInShort(now);
    // The process that runs now is tried before the one that ran earlier. A negative level now
    // gives no sentence, since there is no level to name.
    if (levelOf(before, q) != levelOf(now, q) && levelOf(now, q) >= 0)
        return name(q) + " is on level " + std::to_string(levelOf(now, q)) + " now, so " + nowInShort(now);
    if (levelOf(before, p) != levelOf(now, p) && levelOf(now, p) >= 0)
        return name(p) + " is on level " + std::to_string(levelOf(now, p)) + " now, so " + nowInShort(now);
    if (before.why.rule != now.why.rule) return std::string(whyCode(before.why.rule)) + " before, " + whyCode(now.why.rule) + " now";
    // Empty tells differenceSentence to close its first sentence without a cause.
    return "";
}

} // namespace

// Only the process is compared, so the same process under another rule is no difference. An index
// that one Run lacks is always listed: with 10 quanta before and 12 now, columns 10 and 11 have a
// null before. At least one pointer of each entry is set, and differenceSentence depends on that.
std::vector<QuantumDifference> differences(const std::vector<QuantumRecord>& before,
                                           const std::vector<QuantumRecord>& now) {
    std::vector<QuantumDifference> list;
    const std::size_t n = std::max(before.size(), now.size());
    for (std::size_t k = 0; k < n; ++k) {
        const QuantumRecord* b = k < before.size() ? &before[k] : nullptr;
        const QuantumRecord* w = k < now.size() ? &now[k] : nullptr;
        if (!b || !w || b->process != w->process) list.push_back({k, b, w});
    }
    return list;
}

std::string differenceSentence(const QuantumDifference& d) {
    // Where both records exist, the cycle and quantum shown are the present Run's, even if the
    // earlier Run numbers that column differently.
    const QuantumRecord& at = d.now ? *d.now : *d.before;
    std::string s = "Cycle " + std::to_string(at.cycle) + ", quantum " + std::to_string(at.quantum) + ": ";
    if (!d.before) return s + name(d.now->process) + " now, no such quantum before. Now: " + quantumReason(*d.now);
    if (!d.now) return s + name(d.before->process) + " before, no such quantum now. Before: " + quantumReason(*d.before);
    s += name(d.before->process) + " before, " + name(d.now->process) + " now";
    const std::string why = contrast(*d.before, *d.now);
    s += why.empty() ? "." : ": " + why + ".";
    return s + " Before: " + quantumReason(*d.before) + " Now: " + quantumReason(*d.now);
}

std::string comparisonSvg(const std::vector<QuantumRecord>& before, const std::string& beforeTitle,
                          const std::vector<QuantumRecord>& now, const std::string& nowTitle) {
    using namespace chart;
    constexpr int Top = 40, Gap = 16, Line = 16, TextWidth = 110;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const std::string first = placed(scheduleChartSvg(before, beforeTitle.empty() ? "before" : beforeTitle), Top, w1, h1);
    // Positions build on the measured heights: a first chart 200 high puts the second at 40 + 200
    // + 16 = 256.
    const int secondY = Top + h1 + Gap;
    const std::string second = placed(scheduleChartSvg(now, nowTitle.empty() ? "now" : nowTitle), secondY, w2, h2);
    const std::vector<QuantumDifference> list = differences(before, now);
    std::vector<std::string> lines;
    for (const QuantumDifference& d : list)
        for (const std::string& l : wrapped(differenceSentence(d), TextWidth)) lines.push_back(l);
    const int listY = secondY + h2 + Gap + Line;
    // TextWidth counts characters, taken here as 7.3 units each: 110 * 73 / 10 = 803, so the
    // picture is at least 823 wide. Multiplying before dividing keeps the fraction that integer
    // division would drop.
    const int width = std::max({w1, w2, 20 + TextWidth * 73 / 10});
    // The extra line is the introductory one at listY, which is there even when the list is empty.
    const int height = listY + static_cast<int>(lines.size() + 1) * Line + 10;

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
           std::to_string(height) + "\" font-family=\"DejaVu Sans Mono, monospace\" font-size=\"12\">\n";
    const std::string heading = "Before: " + (beforeTitle.empty() ? std::string("before") : beforeTitle) +
                                "; now: " + (nowTitle.empty() ? std::string("now") : nowTitle) + " (" +
                                std::to_string(list.size()) + (list.size() == 1 ? " quantum differs" : " quanta differ") + ")";
    svg += "<title>" + escaped(heading) + "</title>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" fill=\"#FFFFFF\"/>\n";
    svg += "<text x=\"10\" y=\"24\" font-size=\"14\">" + escaped(heading) + "</text>\n";
    svg += first + second;
    // Each differing quantum framed in both charts, from the slot row to the grid's foot.
    svg += "<g id=\"differences\" fill=\"none\" stroke=\"#FF55FF\" stroke-width=\"3\">\n";
    // Measured inside a chart; the loop adds each chart's own offset. SVG paints in document
    // order, so frames written after the charts lie on top of them.
    const int frameTop = SlotTextY - 12, frameHeight = GridTop + 10 * RowHeight - frameTop;
    // Both charts get the frame, even one whose Run has no such quantum, so the pair stays aligned
    // on the common axis.
    for (const QuantumDifference& d : list)
        for (int y : {Top, secondY})
            svg += "<rect x=\"" + std::to_string(columnX(static_cast<int>(d.column))) + "\" y=\"" +
                   std::to_string(y + frameTop) + "\" width=\"" + std::to_string(CellWidth) + "\" height=\"" +
                   std::to_string(frameHeight) + "\"/>\n";
    svg += "</g>\n";
    svg += "<text x=\"10\" y=\"" + std::to_string(listY) + "\">" +
           (list.empty() ? std::string("The two Runs are the same, quantum by quantum.")
                         : std::string("The quanta that differ, and why:")) +
           "</text>\n";
    for (std::size_t k = 0; k < lines.size(); ++k)
        svg += "<text x=\"10\" y=\"" + std::to_string(listY + static_cast<int>(k + 1) * Line) + "\" font-size=\"11\">" +
               escaped(lines[k]) + "</text>\n";
    return svg + "</svg>\n";
}

} // namespace tempora
