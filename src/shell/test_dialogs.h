#pragma once
// The test hook for native dialogs. It is inert unless the environment variable
// TOLVIK_TEST_DIALOGS names a file; then no file dialog, print dialog or message box of the
// window is shown:
// - a file dialog takes the first line of that file as its answer (a path) and removes that line;
//   an empty line, a missing file or no line left means the user cancelled;
// - the print dialog takes the next line the same way: a path prints the page to a PDF file
//   there, no path is a cancelled print;
// - a message box is answered with its default button;
// - each of them appends one compact JSON line to "<file>.log": for a file dialog
//   {"save", "name", "types", "directory", "answer"} (answer null when cancelled), for the print
//   dialog {"print": true, "answer"} (answer null when cancelled), for a message box
//   {"box", "title", "text", "answer"}.
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace tolvik::shell {

class TestDialogs {
public:
    explicit TestDialogs(QString answers) : answers_(std::move(answers)) {}

    // The hook when TOLVIK_TEST_DIALOGS is set and not empty; nothing otherwise.
    static std::optional<TestDialogs> from_environment();
    // The program's hook, read from the environment once; null when inert.
    static const TestDialogs* active();

    // A file dialog's answer: the next line of the answers file, or nothing for cancelled.
    std::optional<std::string> pick(bool save, const std::string& name, const std::vector<std::string>& types,
                                    const std::string& directory) const;
    // The print dialog's answer: the path of a PDF file to print the page to, or nothing for cancelled.
    std::optional<std::string> print() const;
    // Logs a message box of kind `box` ("information", "critical", ...) answered with `answer`.
    void message_box(const QString& box, const QString& title, const QString& text, const QString& answer) const;

private:
    std::optional<std::string> take_line() const;
    void log(const std::string& line) const;

    QString answers_;
};

}  // namespace tolvik::shell
