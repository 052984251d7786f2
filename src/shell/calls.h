#pragma once
// The bridge operations the page has asked for, run one at a time, in order, on a worker thread,
// so that the window (menus, painting, the page itself) stays responsive while one runs.
// A call comes whole over the page's socket, which lives on the worker thread and runs each call as
// it arrives (`answer_now`). Should the page have no socket, a call comes in two halves that reach
// the window separately: its arguments (over WebChannel, from `posted`) and the request that will
// carry its answer (from the page scheme, `asked`). It starts once both have come; its answer goes
// back as that request's body.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "call_runner.h"

class QWebEngineUrlRequestJob;

namespace tolvik::shell {

class Calls : public QObject {
    Q_OBJECT
public:
    Calls(CallRunner& call_runner, QObject* parent);
    ~Calls() override;

    // Opens the page's socket on the worker thread; its address, empty when it could not be opened.
    QUrl open_socket(const QString& token, const QString& origin);
    // Runs a call from the socket, on the worker thread; nothing once the window is closing.
    std::optional<CallRunner::Answer> answer_now(const QString& op, const QString& args);

    void posted(qulonglong id, const QString& op, const QString& args);
    void asked(qulonglong id, QWebEngineUrlRequestJob* job);
    // Forgets calls not yet started (a new page begins with none); one running finishes unseen.
    void reset();
    // Waits for an operation that runs to end, serving the requests it makes of the GUI thread
    // meanwhile; for exit.
    void finish_running();

private:
    struct Pending {
        QString op, args;
        bool has_args = false;
        QPointer<QWebEngineUrlRequestJob> job;
        bool has_job = false;
    };
    void start_next();
    void done(unsigned generation, qulonglong id, bool uncaught, std::string body);

    CallRunner& call_runner_;
    QThread worker_;
    QObject* runner_ = nullptr;  // lives on worker_
    std::map<qulonglong, Pending> pending_;
    std::deque<qulonglong> ready_;
    bool running_ = false;  // touched on the GUI thread only
    // A call from the socket runs; the window is closing (no call from the socket starts).
    std::atomic<bool> answering_{false}, closing_{false};
    unsigned generation_ = 0;  // counts resets: an answer for an earlier page is dropped
};

}  // namespace tolvik::shell
