#include "test_dialogs.h"

#include <QFile>

#include "core/json.h"

namespace tolvik::shell {

std::optional<TestDialogs> TestDialogs::from_environment() {
    const QString path = qEnvironmentVariable("TOLVIK_TEST_DIALOGS");
    if (path.isEmpty()) return std::nullopt;
    return TestDialogs(path);
}

const TestDialogs* TestDialogs::active() {
    // The environment is read on the first call only, and later calls return the same object.
    static const std::optional<TestDialogs> hook = from_environment();
    return hook ? &*hook : nullptr;
}

std::optional<std::string> TestDialogs::take_line() const {
    QFile file(answers_);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray all = file.readAll();
    file.close();
    if (all.isEmpty()) return std::nullopt;
    // For a file holding "a\nb\n", this returns "a" and rewrites the file as "b\n"; a file without
    // a newline is consumed whole.
    const qsizetype end = all.indexOf('\n');
    QByteArray line = end < 0 ? all : all.left(end);
    const QByteArray rest = end < 0 ? QByteArray() : all.mid(end + 1);
    // If the file cannot be reopened, the line is still returned but stays in the file.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(rest);
    // Accepts CRLF line endings.
    if (line.endsWith('\r')) line.chop(1);
    // An empty line is consumed and counts as a cancel.
    if (line.isEmpty()) return std::nullopt;
    return line.toStdString();
}

void TestDialogs::log(const std::string& line) const {
    QFile file(answers_ + QStringLiteral(".log"));
    // If the log cannot be opened, the entry is dropped without notice.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(line.data(), static_cast<qint64>(line.size()));
    file.write("\n");
}

std::optional<std::string> TestDialogs::pick(bool save, const std::string& name, const std::vector<std::string>& types,
                                             const std::string& directory) const {
    // The line is taken before logging, so the log records the answer that was actually given.
    std::optional<std::string> answer = take_line();
    core::Json entry = core::Json::object();
    entry["save"] = save;
    entry["name"] = name;
    entry["types"] = types;
    entry["directory"] = directory;
    entry["answer"] = answer ? core::Json(*answer) : core::Json(nullptr);
    log(core::dump_compact(entry));
    return answer;
}

std::optional<std::string> TestDialogs::print() const {
    std::optional<std::string> answer = take_line();
    core::Json entry = core::Json::object();
    entry["print"] = true;
    entry["answer"] = answer ? core::Json(*answer) : core::Json(nullptr);
    log(core::dump_compact(entry));
    return answer;
}

void TestDialogs::message_box(const QString& box, const QString& title, const QString& text,
                              const QString& answer) const {
    core::Json entry = core::Json::object();
    entry["box"] = box.toStdString();
    entry["title"] = title.toStdString();
    entry["text"] = text.toStdString();
    entry["answer"] = answer.toStdString();
    log(core::dump_compact(entry));
}

}  // namespace tolvik::shell
