// The rule that keeps the window inside its ui folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shell/ui_folder.h"

using tolvik::shell::UiFolder;

namespace {

// One URL and whether the folder should accept it, with `what` naming the case when it fails.
struct Case {
    const char* what;
    const char* url;  // "@" stands for the temporary folder that holds ui/
    bool inside;
};

}  // namespace

TEST(UiFolder, KeepsThePageInsideItsFolder) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // file_of's results are compared with paths built on `base`, so `base` is taken in canonical
    // form.
    const QString base = QDir(temp.path()).canonicalPath();
    ASSERT_TRUE(QDir(base).mkpath("ui/js"));
    // A sibling whose name begins with "ui", so that a plain prefix match on the path would
    // wrongly accept it.
    ASSERT_TRUE(QDir(base).mkpath("ui_other"));
    // Empty files are enough here, because only their paths and where they lie are checked.
    for (const char* name : {"ui/index.html", "ui/js/app.js", "ui_other/x.js", "secret.txt"}) {
        QFile file(base + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Making the link can fail on some systems, so the checks on the link run only if it was made.
    const bool links = QFile::link(base + "/secret.txt", base + "/ui/link.txt");
    const UiFolder ui(base + "/ui");

    const Case cases[] = {
        {"the page", "file:///@/ui/index.html", true},
        {"a script in a subfolder", "file:///@/ui/js/app.js", true},
        {"the page with a query and fragment", "file:///@/ui/index.html?a=1#keys", true},
        {"a file the page names but that is missing", "file:///@/ui/missing.css", true},
        {"a sibling whose name begins like the folder", "file:///@/ui_other/x.js", false},
        {"climbing out with ..", "file:///@/ui/../secret.txt", false},
        {"climbing out with encoded ..", "file:///@/ui/%2E%2E/secret.txt", false},
        {"the parent folder", "file:///@/", false},
        {"a file on another host", "file://server/@/ui/index.html", false},
        {"the web", "https://example.com/ui/index.html", false},
        {"inline data", "data:text/html,hello", false},
        {"a relative path", "ui/index.html", false},
    };
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.url);
        text.replace("@", base.startsWith('/') ? base.mid(1) : base);
        EXPECT_EQ(ui.contains(QUrl(text)), c.inside) << c.what << ": " << text.toStdString();
    }
    if (links) {
        EXPECT_FALSE(ui.contains(QUrl::fromLocalFile(base + "/ui/link.txt"))) << "a link that leads out";
        EXPECT_EQ(ui.file_of("/link.txt"), QString()) << "a link that leads out";
    }

    // The files the page's scheme serves: a URL's path inside the folder, nothing outside it.
    const struct {
        const char* path;
        // file_of maps a URL path to a file under the folder, or returns an empty string when the
        // path leaves the folder, uses backslashes to climb, or lacks a leading slash.
        const char* file;  // under the folder; nullptr: refused
    } served[] = {
        {"/index.html", "ui/index.html"},  {"/js/app.js", "ui/js/app.js"},  {"/js/../index.html", "ui/index.html"},
        {"/../secret.txt", nullptr},       {"/../ui_other/x.js", nullptr}, {"/js/..\\..\\secret.txt", nullptr},
        {"index.html", nullptr},
    };
    for (const auto& s : served)
        EXPECT_EQ(ui.file_of(QString::fromLatin1(s.path)), s.file ? base + "/" + s.file : QString()) << s.path;
}
