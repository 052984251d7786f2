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
    // The page's window.print() does not wait for the print: requests that come meanwhile (a
    // script printing twice, say) wait their turn rather than open a second dialog over the first.
    if (busy_) {
        ++held_;
        return;
    }
    busy_ = true;
    const bool started = TestDialogs::active() ? print_to_pdf() : print_to_printer();
    if (!started) end();
}

bool PagePrinter::print_to_printer() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), &window_);
    if (shown_) shown_(dialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The view renders into the printer after this returns: the printer lives until it is done.
    printer_ = std::move(printer);
    view_.print(printer_.get());
    return true;
}

bool PagePrinter::print_to_pdf() {
    const std::optional<std::string> path = TestDialogs::active()->print();
    if (!path) return false;
    view_.page()->printToPdf(QString::fromStdString(*path));
    return true;
}

void PagePrinter::finished(bool ok, const QString& where) {
    if (!busy_) return;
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
    end();
}

void PagePrinter::end() {
    busy_ = false;
    // A request that waited is still counted until it runs, so the window does not close between.
    if (held_ > 0)
        QTimer::singleShot(0, this, [this] {
            --held_;
            request();
        });
    emit done();
}

}  // namespace tolvik::shell
