#include "ui_folder.h"

#include <QDir>
#include <QFileInfo>

namespace tolvik::shell {

namespace {

// The real path of `path`: symbolic links resolved where the entry exists, else only cleaned.
QString real_path(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
constexpr bool kNetworkShares = true;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
constexpr bool kNetworkShares = false;
#endif

}  // namespace

UiFolder::UiFolder(const QString& folder) : root_(real_path(folder)) {}

bool UiFolder::contains(const QUrl& url) const {
    if (!url.isLocalFile()) return false;
    // A host names a network share (//server/share/...), which only a program kept on a share may
    // load its page from; its local file name then starts with the same "//server".
    if (!url.host().isEmpty() && !(kNetworkShares && root_.startsWith(QLatin1String("//")))) return false;
    const QString path = real_path(url.toLocalFile());
    if (path.compare(root_, kPathCase) == 0) return true;
    const QString prefix = root_.endsWith(QLatin1Char('/')) ? root_ : root_ + QLatin1Char('/');
    return path.startsWith(prefix, kPathCase);
}

QString UiFolder::file_of(const QString& path) const {
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)) || path.contains(QLatin1Char('\\')))
        return {};
    const QString file = root_ + path;
    if (!contains(QUrl::fromLocalFile(file))) return {};
    return real_path(file);
}

}  // namespace tolvik::shell
