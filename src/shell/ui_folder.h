#pragma once
// The page's own folder, and the one rule the window keeps about it: the page, and everything it
// loads, comes from inside this folder.
#include <QString>
#include <QUrl>

namespace tolvik::shell {

class UiFolder {
public:
    explicit UiFolder(const QString& folder);

    // The folder, as an absolute path with "/" separators.
    const QString& path() const { return root_; }
    // True for a file: URL that names the folder or something inside it, after "." and ".."
    // are resolved and symbolic links followed. Any other scheme gives false.
    bool contains(const QUrl& url) const;
    // The file that `path` ("/js/app.js", as a URL's decoded path) names inside the folder, or
    // an empty text when it names nothing inside it.
    QString file_of(const QString& path) const;

private:
    QString root_;
};

}  // namespace tolvik::shell
