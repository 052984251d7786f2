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
    // again while the dialog is open or a print is being made, it asks again after that one, once
    // for every request.
    void request();
    // The dialog is open, a print is being made or one more is waiting its turn: the view must
    // stay until they are done.
    bool busy() const { return busy_ || held_ > 0; }

signals:
    // A request has ended: cancelled, printed or failed.
    void done();

private:
    // Each starts the print the user asked for; false when cancelled.
    bool print_to_printer();
    bool print_to_pdf();
    void finished(bool ok, const QString& where);
    void end();

    QWebEngineView& view_;
    QWidget& window_;
    std::function<void(QDialog&)> shown_;
    std::unique_ptr<QPrinter> printer_;  // kept until the view has finished with it
    bool busy_ = false;
    int held_ = 0;  // requests that came while busy
};

}  // namespace tolvik::shell
