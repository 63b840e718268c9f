#include "script/variants.h"

#include <algorithm>
#include <set>
#include <vector>

#include "export/worksheet.h"
#include "files/output_file.h"
#include "lesson/lesson_text.h"
#include "model/scheduler_model.h"
#include "schedule/forecast.h"
#include "text/printable.h"

namespace tempora {

namespace {

// SplitMix64: the same numbers from the same seed on every machine and library, which the
// standard distributions do not promise.
struct Draw {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1, evenly.
    int below(int n) {
        const std::uint64_t bound = UINT64_MAX - UINT64_MAX % static_cast<std::uint64_t>(n);
        std::uint64_t v;
        do v = next();
        while (v >= bound);
        return static_cast<int>(v % static_cast<std::uint64_t>(n));
    }
};

// The synchronous processes the lesson's activation table uses; the base process and
// process 1 when it uses none.
std::vector<int> processesUsed(const Lesson& l) {
    std::set<int> used;
    for (int c = 0; c < l.cycles && c < TableCycles; ++c)
        for (const LessonSlot& s : l.slots[c])
            if (s.process >= 1 && s.process <= BaseProcess) used.insert(s.process);
    if (used.size() < 2) used.insert({1, BaseProcess});
    return {used.begin(), used.end()};
}

// A cycle's row drawn anew: one to five slots whose quanta add up to the cycle's.
std::string drawnRow(Draw& d, int cycle, int quanta, const std::vector<int>& processes) {
    const int slots = 1 + d.below(std::min(quanta, TableSlots));
    // slots - 1 different cuts among the quanta - 1 places between two quanta.
    std::vector<int> places;
    for (int k = 1; k < quanta; ++k) places.push_back(k);
    std::vector<int> cuts;
    for (int k = 0; k < slots - 1; ++k) {
        const int i = d.below(static_cast<int>(places.size()));
        cuts.push_back(places[static_cast<std::size_t>(i)]);
        places.erase(places.begin() + i);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(quanta);
    std::string row = "cycle " + std::to_string(cycle) + ":";
    int from = 0;
    for (int cut : cuts) {
        row += " " + std::to_string(processes[static_cast<std::size_t>(d.below(static_cast<int>(processes.size())))]) +
               "/" + std::to_string(cut - from);
        from = cut;
    }
    return row + "\n";
}

std::string joined(const std::vector<std::int16_t>& v) {
    std::string s;
    for (std::int16_t p : v) s += " " + std::to_string(p);
    return s;
}

// The variant's header: the teacher's title (with the variant's number and the seed), notes
// and task, as comment lines.
std::string variantHead(const Lesson& l, const std::string& name, int k, int count, std::uint64_t seed) {
    std::string head = "# " + (l.header.title.empty() ? l.title : l.header.title) + " (" + name + ", variant " +
                       std::to_string(k) + " of " + std::to_string(count) + ", seed " + std::to_string(seed) + ")\n";
    auto paragraph = [&](const std::string& word, const std::string& text) {
        if (text.empty()) return;
        head += "#\n";
        std::size_t start = 0;
        bool first = true;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            head += "# " + (first && !word.empty() ? word + " " : std::string()) + text.substr(start, end - start) + "\n";
            first = false;
            if (end == text.size()) break;
            start = end + 1;
        }
    };
    for (const std::string& note : l.header.notes) paragraph("", note);
    paragraph("Task:", l.header.task);
    return head;
}

// The lesson's configuration with its tables drawn anew, to be read as a lesson (its
// requests are the lesson's, put in as read).
std::string drawnConfiguration(const Lesson& l, Draw& d, const std::vector<int>& processes) {
    std::string text = "cycles " + std::to_string(l.cycles) + "\nquanta " + std::to_string(l.quanta) + "\n";
    for (int c = 0; c < l.cycles; ++c) text += drawnRow(d, c, l.quanta, processes);
    if (!l.repaus.empty()) text += "repaus" + joined(l.repaus) + "\n";
    if (!l.priority.empty()) text += "priority" + joined(l.priority) + "\n";
    return text + "mode " + (l.automatic ? "automatic" : "manual") + "\n";
}

std::string runOf(const ForecastedRun& run) {
    std::string s;
    for (std::size_t k = 0; k < run.quanta.size(); ++k) {
        if (k > 0) s += run.quanta[k].cycle != run.quanta[k - 1].cycle ? " | " : " ";
        s += std::to_string(run.quanta[k].process);
    }
    return s;
}

} // namespace

std::string writeVariants(const VariantsOrder& order, std::string& made) {
    const Lesson& l = *order.lesson;
    const std::vector<int> processes = processesUsed(l);
    Draw d{order.seed};

    // Every variant drawn first: a shape with too few Runs writes nothing.
    struct Variant {
        std::string name, text, run;
    };
    std::vector<Variant> variants;
    std::set<std::string> runs;
    const int tries = 200 * order.count + 1000;
    for (int attempt = 0; attempt < tries && static_cast<int>(variants.size()) < order.count; ++attempt) {
        const int k = static_cast<int>(variants.size()) + 1;
        std::string number = std::to_string(k);
        if (number.size() < 2) number.insert(0, 1, '0'); // names sort as their numbers, up to 99
        Variant v{order.stem + "-" + number, drawnConfiguration(l, d, processes), ""};
        Lesson lesson;
        std::string error;
        std::vector<std::string> warnings;
        if (!readLesson(v.text, v.name + ".lesson", lesson, error, warnings))
            return "a variant the lesson reader refused: " + error;
        lesson.requests = l.requests;
        resetSchedulerModel();
        bodyRequests = BodyRequests{};
        applyLesson(lesson);
        // Written as save writes a configuration, under the teacher's header.
        v.text = variantHead(l, order.stem, k, order.count, order.seed) + lessonText(model, "");
        v.run = runOf(forecastCurrentRun());
        if (runs.insert(v.run).second) variants.push_back(std::move(v)); // else the Run of one made already
    }
    if (static_cast<int>(variants.size()) < order.count)
        return "the shape of " + printable(order.stem) + " gives only " + std::to_string(variants.size()) +
               " different Runs; asked for " + std::to_string(order.count);

    std::string csv = "variant,lesson,seed,run\n";
    for (const Variant& v : variants) {
        Lesson lesson;
        std::string error;
        std::vector<std::string> warnings;
        readLesson(v.text, v.name + ".lesson", lesson, error, warnings);
        resetSchedulerModel();
        bodyRequests = BodyRequests{};
        applyLesson(lesson);
        const ForecastedRun run = forecastCurrentRun();
        Worksheet sheet = worksheetOf(model, bodyRequests, v.name, lesson.header);
        std::string worksheet = worksheetPdf(sheet, error);
        sheet.answers = true;
        sheet.run = run.quanta;
        sheet.runEnds = run.ended;
        std::string answers = error.empty() ? worksheetPdf(sheet, error) : std::string();
        if (!error.empty() || !writeWholeFile(joinPath(order.outDir, v.name + ".lesson"), v.text, error) ||
            !writeWholeFile(joinPath(order.outDir, v.name + "-worksheet.pdf"), worksheet, error) ||
            !writeWholeFile(joinPath(order.outDir, v.name + "-answers.pdf"), answers, error))
            return error;
        csv += v.name.substr(order.stem.size() + 1) + "," + v.name + ".lesson," + std::to_string(order.seed) + "," +
               v.run + "\n";
    }
    std::string error;
    if (!writeWholeFile(joinPath(order.outDir, order.stem + "-variants.csv"), csv, error)) return error;
    made = std::to_string(variants.size()) + " variants of " + printable(order.stem) + " (seed " +
           std::to_string(order.seed) + "): " + printable(joinPath(order.outDir, variants.front().name + ".lesson")) +
           " to " + printable(joinPath(order.outDir, order.stem + "-variants.csv"));
    return "";
}

} // namespace tempora
