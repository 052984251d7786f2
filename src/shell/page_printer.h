#pragma once
// Printing the page: the page's Print buttons call window.print(), which the view only reports;
// this answers it with the native print dialog on the window and prints the page as its print
// style sheets lay it out.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QPrinter;
class QWebEngineView;
class QWidget;

namespace tolvik::shell {

class PagePrinter : public QObject {
    Q_OBJECT
public:
    // `window` owns the dialog and any message; `shown` is told of the dialog before it runs
    // (the smoke test's hook pictures and cancels it).
    PagePrinter(QWebEngineView& view, QWidget& window, std::function<void(QDialog&)> shown);
    ~PagePrinter() override;

    // The page asked to be printed: asks the user (or the test hook) and starts the print. Asked
    // again while a print is being made, it asks once more when that one has finished.
    void request();
    // A print is being made: the view must stay until it is done.
    bool busy() const { return busy_; }
    // Asks for nothing more: a request held for later is dropped (the window is closing).
    void stop_asking() { held_ = false; }

signals:
    // The print that was being made has finished, well or not.
    void done();

private:
    void print_to_printer();
    void print_to_pdf(const QString& path);
    void finished(bool ok, const QString& where);

    QWebEngineView& view_;
    QWidget& window_;
    std::function<void(QDialog&)> shown_;
    std::unique_ptr<QPrinter> printer_;  // kept until the view has finished with it
    bool busy_ = false;
    bool held_ = false;
};

}  // namespace tolvik::shell
