// The native dialogs' test hook: answers taken line by line, every dialog logged.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/json.h"
#include "shell/test_dialogs.h"

using tolvik::shell::TestDialogs;

namespace {

// Returns the text "<missing>" when the file cannot be opened, so a check that expects an empty
// file fails instead of passing when the file was never made.
QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An answers file in `temp` holding `text`.
QString answers_file(const QTemporaryDir& temp, const char* text) {
    // Always the same name inside `temp`, so a second call in one test would overwrite the first
    // answers file.
    const QString path = temp.filePath("answers");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) ADD_FAILURE() << "cannot write " << path.toStdString();
    file.write(text);
    return path;
}

}  // namespace

TEST(TestDialogs, AnswersLineByLineAndLogsEachDialog) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Three answer lines: a path with a space ending in "\r\n", an empty line, and a last path
    // with no line end.
    const QString answers = answers_file(temp, "/tmp/a b.json\r\n\n/tmp/c.csv");
    const TestDialogs hook(answers);
    const std::vector<std::string> types = {"Key project (*.json)"};
    struct Step {
        bool save;
        std::optional<std::string> answer;
    };
    const Step steps[] = {
        {false, "/tmp/a b.json"},  // a Windows line end is not part of the path
        {true, std::nullopt},      // an empty line: cancelled
        {true, "/tmp/c.csv"},      // the last line needs no line end
        {false, std::nullopt},     // no line left: cancelled
    };
    // Each pick takes one line, in order, whether it opens or saves; the fourth finds none left
    // and comes back empty.
    for (const Step& step : steps) EXPECT_EQ(hook.pick(step.save, "n.json", types, "/d"), step.answer);
    // Every answer taken is removed from the answers file, so after four picks nothing is left in
    // it.
    EXPECT_EQ(read_all(answers), QByteArray());
    hook.message_box("critical", "Tolvik", "It broke.", "OK");

    // Each dialog adds one JSON line ending in '\n' to "<answers>.log". Four picks and one message
    // box make five lines, and the split leaves a sixth, empty piece after the last line end.
    const QList<QByteArray> lines = read_all(answers + ".log").split('\n');
    ASSERT_EQ(lines.size(), 6) << read_all(answers + ".log").toStdString();
    EXPECT_EQ(lines[0].toStdString(),
              R"j({"save":false,"name":"n.json","types":["Key project (*.json)"],"directory":"/d","answer":"/tmp/a b.json"})j");
    EXPECT_EQ(lines[1].toStdString(),
              R"j({"save":true,"name":"n.json","types":["Key project (*.json)"],"directory":"/d","answer":null})j");
    // The message box logs its kind, title and text, and takes its last argument as the answer.
    EXPECT_EQ(lines[4].toStdString(), R"({"box":"critical","title":"Tolvik","text":"It broke.","answer":"OK"})");
    EXPECT_EQ(lines[5], QByteArray());

    // A missing answers file is a cancelled dialog, still logged.
    const TestDialogs missing(temp.filePath("none"));
    // With no answers file the pick is cancelled, but its log line is still written next to the
    // missing file.
    EXPECT_EQ(missing.pick(true, "", {}, "/d"), std::nullopt);
    EXPECT_TRUE(QFile::exists(temp.filePath("none.log")));
}

TEST(TestDialogs, PrintDialogTakesTheNextLineOfTheSameAnswers) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString answers = answers_file(temp, "/tmp/a.json\n/tmp/sheet.pdf\n");
    const TestDialogs hook(answers);
    EXPECT_EQ(hook.pick(false, "", {}, "/d"), "/tmp/a.json");
    // Print reads the next line of the same answers file that pick reads, so the order of the
    // calls decides which answer each one gets.
    EXPECT_EQ(hook.print(), "/tmp/sheet.pdf");
    EXPECT_EQ(hook.print(), std::nullopt);  // no line left: a cancelled print

    const QList<QByteArray> lines = read_all(answers + ".log").split('\n');
    // Three log lines, one pick and two prints, plus the empty piece after the last line end.
    ASSERT_EQ(lines.size(), 4) << read_all(answers + ".log").toStdString();
    EXPECT_EQ(lines[1].toStdString(), R"({"print":true,"answer":"/tmp/sheet.pdf"})");
    EXPECT_EQ(lines[2].toStdString(), R"({"print":true,"answer":null})");
}

TEST(TestDialogs, InertWhenUnset) {
    // When the variable is unset or empty, no hook is made. It is unset again at the end so later
    // tests in the same process do not see it.
    qunsetenv("TOLVIK_TEST_DIALOGS");
    EXPECT_FALSE(TestDialogs::from_environment().has_value());
    qputenv("TOLVIK_TEST_DIALOGS", "");
    EXPECT_FALSE(TestDialogs::from_environment().has_value());
    qunsetenv("TOLVIK_TEST_DIALOGS");
}
