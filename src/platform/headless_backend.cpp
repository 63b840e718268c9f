#include "headless_backend.h"

#include <cstdio>

#include "us_keys.h"

namespace tempora {

namespace {

bool parseWaitMs(std::string_view s, std::uint32_t& ms) {
    if (s.empty() || s.size() > 9) return false;
    std::uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    ms = v;
    return true;
}

// A file name for shot/state: a plain name in the output folder, never a path elsewhere.
bool plainFileName(std::string_view name, std::string_view extension) {
    if (name.size() <= extension.size() || name.substr(name.size() - extension.size()) != extension)
        return false;
    if (name == "." || name == ".." || name.front() == '.') return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
    }
    return true;
}

} // namespace

bool parseScript(std::string_view text, std::vector<ScriptWord>& words, std::string& error) {
    struct RawWord {
        std::string text;
        int line;
    };
    std::vector<RawWord> raw;
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else {
            std::size_t start = i;
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' &&
                   text[i] != '\n')
                ++i;
            raw.push_back({std::string(text.substr(start, i - start)), line});
        }
    }

    auto fail = [&](const RawWord& w, const std::string& reason) {
        error = "line " + std::to_string(w.line) + ", word '" + w.text + "': " + reason;
        return false;
    };

    words.clear();
    for (std::size_t k = 0; k < raw.size(); ++k) {
        const RawWord& w = raw[k];
        ScriptWord word{ScriptWord::Kind::Key, {}, 0, {}, w.line, w.text};
        if (w.text == "wait" || w.text == "shot" || w.text == "state") {
            if (k + 1 >= raw.size()) return fail(w, "missing argument");
            const RawWord& arg = raw[++k];
            word.text += " " + arg.text;
            if (w.text == "wait") {
                word.kind = ScriptWord::Kind::Wait;
                if (!parseWaitMs(arg.text, word.waitMs))
                    return fail(arg, "wait needs a number of milliseconds (0 to 999999999)");
            } else if (w.text == "shot") {
                word.kind = ScriptWord::Kind::Shot;
                if (!plainFileName(arg.text, ".png"))
                    return fail(arg, "shot needs a plain file name ending in .png");
                word.name = arg.text;
            } else {
                word.kind = ScriptWord::Kind::State;
                if (!plainFileName(arg.text, ".json"))
                    return fail(arg, "state needs a plain file name ending in .json");
                word.name = arg.text;
            }
        } else if (std::optional<PcKey> key = keyForWord(w.text)) {
            word.key = *key;
        } else {
            return fail(w, "unknown key word");
        }
        words.push_back(std::move(word));
    }
    return true;
}

HeadlessBackend::HeadlessBackend(std::vector<ScriptWord> words, int graphicsError,
                                 SnapshotHook snapshot)
    : words_(std::move(words)), graphicsError_(graphicsError), snapshot_(std::move(snapshot)) {}

int HeadlessBackend::start() { return graphicsError_; }

void HeadlessBackend::stop() {}

bool HeadlessBackend::allWordsDone() const {
    return next_ == words_.size() && now_ >= scriptTime_;
}

const ScriptWord* HeadlessBackend::firstPendingWord() const {
    // A wait is read at once but carried out only when the clock has reached its end.
    if (next_ > 0 && words_[next_ - 1].kind == ScriptWord::Kind::Wait && now_ < scriptTime_)
        return &words_[next_ - 1];
    return next_ < words_.size() ? &words_[next_] : nullptr;
}

void HeadlessBackend::feed(std::uint64_t limit) {
    while (next_ < words_.size() && scriptTime_ <= limit) {
        const ScriptWord& w = words_[next_];
        switch (w.kind) {
        case ScriptWord::Kind::Key:
            pushKey(w.key);
            break;
        case ScriptWord::Kind::Wait:
            scriptTime_ += w.waitMs;
            break;
        case ScriptWord::Kind::Shot:
        case ScriptWord::Kind::State:
            if (!keyQueueEmpty()) return; // taken once the program has the keys
            if (snapshot_) snapshot_(w, scriptTime_ > now_ ? scriptTime_ : now_);
            break;
        }
        ++next_;
    }
}

void HeadlessBackend::beforePoll(bool) { feed(now_); }

void HeadlessBackend::emptyPoll() {
    feed(now_); // a shot waiting for the queue to empty is taken now
    if (allWordsDone() && keyQueueEmpty()) throw ProgramStop{};
    ++now_;
}

void HeadlessBackend::delay(std::uint16_t ms) {
    std::uint64_t end = now_ + ms;
    feed(end);
    now_ = end;
}

void HeadlessBackend::consoleLine(std::string_view line) {
    console_.append(line);
    console_.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

} // namespace tempora
