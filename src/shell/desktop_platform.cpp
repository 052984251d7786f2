#include "desktop_platform.h"

#include <QDesktopServices>
#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QFileDialog>
#include <QRegularExpression>
#include <QUrl>
#include <functional>

#include "core/files.h"
#include "main_window.h"
#include "app/paths.h"
#include "test_dialogs.h"

namespace tolvik::shell {

namespace {

// "json" from "Key project (*.json)": the extension a save dialog adds when the user types none.
QString suffix_of(const QString& filter) {
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Dialogs and the desktop's services belong to the GUI thread: an operation on the worker asks it
// and waits for the answer.
bool on_gui_thread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

void run_on_gui(const std::function<void()>& work) {
    if (on_gui_thread())
        work();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::BlockingQueuedConnection);
}

}  // namespace

std::optional<std::string> DesktopPlatform::pick(bool save, const std::string& name,
                                                 const std::vector<std::string>& types,
                                                 const std::string& directory) {
    std::optional<std::string> chosen;
    run_on_gui([&] { chosen = pick_here(save, name, types, directory); });
    return chosen;
}

std::optional<std::string> DesktopPlatform::pick_here(bool save, const std::string& name,
                                                      const std::vector<std::string>& types,
                                                      const std::string& directory) {
    // After the window has gone (an operation finishing at exit) there is no one to ask.
    if (!window_) return std::nullopt;
    // Every dialog of the program opens in the data folder unless told otherwise.
    const std::string start = directory.empty() ? core::path_text(data_dir_) : directory;
    if (const TestDialogs* test = TestDialogs::active()) return test->pick(save, name, types, start);
    QFileDialog dialog(window_, save ? QStringLiteral("Save") : QStringLiteral("Open"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters;
    for (const std::string& type : types) filters << QString::fromStdString(type);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (save) dialog.setDefaultSuffix(suffix_of(filters.front()));
    }
    dialog.setDirectory(QString::fromStdString(start));
    if (!name.empty()) dialog.selectFile(QString::fromStdString(name));

    if (window_->smoke_active()) window_->smoke_dialog(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(chosen.front()).toStdString();
}

bool DesktopPlatform::open_path(const std::string& path) {
    bool opened = false;
    run_on_gui([&] { opened = QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))); });
    return opened;
}

void DesktopPlatform::run_script(const std::string& script) {
    run_on_gui([&] {
        if (window_) window_->run_script(QString::fromStdString(script));
    });
}

void DesktopPlatform::close_window() {
    run_on_gui([&] {
        if (window_) window_->close();
    });
}

}  // namespace tolvik::shell
