#include "page_printer.h"

#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <utility>

#include "test_dialogs.h"

namespace tolvik::shell {

PagePrinter::PagePrinter(QWebEngineView& view, QWidget& window, std::function<void(QDialog&)> shown)
    : QObject(&window), view_(view), window_(window), shown_(std::move(shown)) {
    connect(&view_, &QWebEngineView::printRequested, this, &PagePrinter::request);
    connect(&view_, &QWebEngineView::printFinished, this, [this](bool ok) { finished(ok, QString()); });
    connect(view_.page(), &QWebEnginePage::pdfPrintingFinished, this,
            [this](const QString& path, bool ok) { finished(ok, path); });
}

PagePrinter::~PagePrinter() = default;

void PagePrinter::request() {
    // The view prints one thing at a time: a second request waits for the first to finish.
    if (busy_) {
        held_ = true;
        return;
    }
    if (const TestDialogs* test = TestDialogs::active()) {
        if (const std::optional<std::string> path = test->print()) print_to_pdf(QString::fromStdString(*path));
        return;
    }
    print_to_printer();
}

void PagePrinter::print_to_printer() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), &window_);
    if (shown_) shown_(dialog);
    if (dialog.exec() != QDialog::Accepted) return;
    // The view renders into the printer after this returns: the printer lives until it is done.
    printer_ = std::move(printer);
    busy_ = true;
    view_.print(printer_.get());
}

void PagePrinter::print_to_pdf(const QString& path) {
    busy_ = true;
    view_.page()->printToPdf(path);
}

void PagePrinter::finished(bool ok, const QString& where) {
    if (!busy_) return;
    busy_ = false;
    // Not deleted inside the view's own signal: the view may still be returning from it.
    if (printer_) QTimer::singleShot(0, this, [printer = printer_.release()] { delete printer; });
    if (!ok) {
        const QString text = where.isEmpty()
                                 ? QStringLiteral("The page could not be printed. Check that the printer is "
                                                  "connected and switched on, then print again.")
                                 : QStringLiteral("The page could not be printed to %1.").arg(where);
        if (const TestDialogs* test = TestDialogs::active())
            test->message_box(QStringLiteral("warning"), window_.windowTitle(), text, QStringLiteral("OK"));
        else
            QMessageBox::warning(&window_, window_.windowTitle(), text);
    }
    emit done();
    if (std::exchange(held_, false)) QTimer::singleShot(0, this, &PagePrinter::request);
}

}  // namespace tolvik::shell
