// A lesson's header: the comment lines before its first word, read in one place into its
// parts. Paragraphs are separated by a blank comment line (or a blank line):
//
//   # Two cycles of three quanta              <- the title: the first line
//   #
//   # A paragraph without a word of its own is a plain note.
//   #
//   # Task: say which process runs each quantum.        (or Sarcina:)
//   #
//   # Watch for: the base process's slot goes to 7.     (or Atentie:)
//   #
//   # Answer: 2 7 7 3.                                  (or Raspuns:)
//
// A worksheet shows the title, the notes and the task; "Watch for" and the answer are for
// the answers sheet and for after the Run. A paragraph beginning "The Run, quantum by
// quantum:" (the form of older lessons) counts as an answer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tempora {

struct LessonHeader {
    // The comment lines as written (blank lines among them kept, those after the last
    // dropped), each ended by '\n': the head a save keeps.
    std::string comments;
    // The same without the Watch for and answer paragraphs: the head of a save whose
    // configuration is no longer the lesson's, which would make them wrong.
    std::string commentsWithoutAnswers;
    // The parts, their text as messages show it (printable: letters kept, controls escaped),
    // the lines of a paragraph joined by '\n', its word taken off.
    std::string title;
    std::vector<std::string> notes;
    std::string task, watchFor, answer; // several paragraphs of one kind joined by "\n\n"

    bool empty() const { return comments.empty(); }
};

// The next line of a lesson's text, taken off its front: CR, LF and CRLF all end a line.
// The one reading of lines, for the header and the lesson alike.
std::string_view takeLine(std::string_view& text);

// The one reader of a header. A UTF-8 byte-order mark is skipped; CR, LF and CRLF end a line.
LessonHeader readLessonHeader(std::string_view lessonText);

} // namespace tempora
