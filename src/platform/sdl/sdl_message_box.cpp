// The message box's text, wrapped and cut to the screen, and the process SDL shows it from.
#include "sdl_message_box.h"

#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>

namespace tempora {

namespace {

// What the box takes beside its lines (margins, frame, title bar, button), and the largest
// glyphs and line height of the fonts it may find (measured here: 9 by 23 pixels).
constexpr int BoxWidthAround = 80;
constexpr int BoxHeightAround = 200;
constexpr int GlyphWidth = 12;
constexpr int RowHeight = 30;
constexpr int MinColumns = 40;
constexpr int MinRows = 4;
constexpr const char* ContinuedRow = "  ";

// Bytes of a UTF-8 text that begin a character: a row is cut between characters.
bool beginsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The line as rows of at most columns characters, cut at the last blank that leaves a
// row of some length, else between characters; at most maxRows, the last one ending in
// "..." when the line goes on.
std::vector<std::string> wrapped(const std::string& line, int columns, int maxRows) {
    std::vector<std::string> rows;
    const std::size_t indent = std::char_traits<char>::length(ContinuedRow);
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t width = static_cast<std::size_t>(columns) - (rows.empty() ? 0 : indent);
        const bool lastRow = static_cast<int>(rows.size()) + 1 == maxRows;
        std::size_t end = start, count = 0;
        while (end < line.size() && (count < width || !beginsCharacter(line[end]))) {
            if (beginsCharacter(line[end])) ++count;
            ++end;
        }
        std::size_t next = end;
        if (end < line.size() && !lastRow) {
            std::size_t blank = line.rfind(' ', end);
            if (blank != std::string::npos && blank > start + width / 2) end = blank, next = blank + 1;
        }
        std::string row = (rows.empty() ? "" : ContinuedRow) + line.substr(start, end - start);
        if (lastRow && end < line.size()) {
            // Three characters make room for the dots.
            for (int cut = 0; cut < 3 && !row.empty();) {
                if (beginsCharacter(row.back())) ++cut;
                row.pop_back();
            }
            rows.push_back(row + "...");
            break;
        }
        rows.push_back(row);
        start = next;
    }
    if (rows.empty()) rows.emplace_back();
    return rows;
}

// Set while the box is being opened: a process started then is the box's.
volatile sig_atomic_t openingBox = 0;
pid_t boxOwner = 0;

extern "C" void afterForkInChild() {
    if (!openingBox) return;
    // Killed when the thread that opened the box ends, the program with it; it may have
    // ended already, between the fork and here.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != boxOwner) _exit(1);
}

} // namespace

std::string messageBoxText(const std::vector<std::string>& lines, int width, int height) {
    const int columns = std::max(MinColumns, (width - BoxWidthAround) / GlyphWidth);
    const int rows = std::max(MinRows, (height - BoxHeightAround) / RowHeight);
    std::string text;
    int used = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> wrappedRows = wrapped(lines[i], columns, std::max(1, rows / 2));
        const bool last = i + 1 == lines.size();
        // The last row is kept for "and N more" while lines are left.
        const int room = rows - used - (last ? 0 : 1);
        if (static_cast<int>(wrappedRows.size()) > room) {
            text += "and " + std::to_string(lines.size() - i) + " more\n";
            return text;
        }
        for (const std::string& r : wrappedRows) text += r + "\n";
        used += static_cast<int>(wrappedRows.size());
    }
    return text;
}

bool showBoxEndedWithProgram(unsigned flags, const char* title, const char* text, SDL_Window* over) {
    static bool registered = false;
    if (!registered) registered = pthread_atfork(nullptr, nullptr, afterForkInChild) == 0;
    // A library loaded before the program may stand in for SDL's box, as it can for any
    // call into the shared SDL; linked statically (cmake/sdl_static.cmake), SDL's own would
    // be called all the same, so a stand-in is looked up by name first.
    using ShowBox = int (*)(Uint32, const char*, const char*, SDL_Window*);
    ShowBox show = reinterpret_cast<ShowBox>(dlsym(RTLD_DEFAULT, "SDL_ShowSimpleMessageBox"));
    if (!show) show = SDL_ShowSimpleMessageBox;
    boxOwner = getpid();
    openingBox = 1;
    const bool shown = show(flags, title, text, over) == 0;
    openingBox = 0;
    return shown;
}

} // namespace tempora
