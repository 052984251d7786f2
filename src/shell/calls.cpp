#include "calls.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QWebEngineUrlRequestJob>
#include <algorithm>
#include <cstring>

#include "page_scheme.h"
#include "page_socket.h"

namespace tolvik::shell {

namespace {

// An answer's bytes, read by the web engine (on its own thread) straight from the text the
// operation made: no copy into a QByteArray.
class AnswerDevice : public QIODevice {
public:
    AnswerDevice(std::string body, QObject* parent) : QIODevice(parent), body_(std::move(body)) {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return static_cast<qint64>(body_.size()); }
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char* data, qint64 max) override {
        const qint64 at = pos();
        const qint64 n = std::min<qint64>(max, size() - at);
        if (n <= 0) return at >= size() ? -1 : 0;
        std::memcpy(data, body_.data() + at, static_cast<size_t>(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const std::string body_;
};

}  // namespace

Calls::Calls(CallRunner& call_runner, QObject* parent) : QObject(parent), call_runner_(call_runner) {
    worker_.setObjectName(QStringLiteral("tolvik-operations"));
    runner_ = new QObject;
    runner_->moveToThread(&worker_);
    connect(&worker_, &QThread::finished, runner_, &QObject::deleteLater);
    worker_.start();
}

Calls::~Calls() {
    finish_running();
    worker_.quit();
    worker_.wait();
}

QUrl Calls::open_socket(const QString& token, const QString& origin) {
    QUrl url;
    // Made on the worker, as a child of the runner: it is served, and goes, with that thread.
    QMetaObject::invokeMethod(
        runner_,
        [&] {
            auto answer = [this](const QString& op, const QString& args) { return answer_now(op, args); };
            url = (new PageSocket(token, origin, answer, runner_))->url();
        },
        Qt::BlockingQueuedConnection);
    return url;
}

std::optional<CallRunner::Answer> Calls::answer_now(const QString& op, const QString& args) {
    // Marked as running before the check, so that finish_running, which marks closing before it
    // looks, either sees this call run or keeps it from starting.
    answering_ = true;
    std::optional<CallRunner::Answer> answer;
    if (!closing_) answer = call_runner_.answer(op.toStdString(), args.toStdString());
    answering_ = false;
    return answer;
}

void Calls::posted(qulonglong id, const QString& op, const QString& args) {
    Pending& p = pending_[id];
    if (p.has_args) return;
    p.op = op;
    p.args = args;
    p.has_args = true;
    if (p.has_job) ready_.push_back(id);
    start_next();
}

void Calls::asked(qulonglong id, QWebEngineUrlRequestJob* job) {
    Pending& p = pending_[id];
    if (p.has_job) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    p.job = job;
    p.has_job = true;
    if (p.has_args) ready_.push_back(id);
    start_next();
}

void Calls::reset() {
    ++generation_;
    pending_.clear();
    ready_.clear();
}

void Calls::start_next() {
    if (running_ || ready_.empty()) return;
    const qulonglong id = ready_.front();
    ready_.pop_front();
    auto found = pending_.find(id);
    if (found == pending_.end()) return start_next();
    running_ = true;
    // Converted on the worker: the arguments may be a whole project.
    QString op = std::move(found->second.op), args = std::move(found->second.args);
    QMetaObject::invokeMethod(
        runner_,
        [this, generation = generation_, id, op = std::move(op), args = std::move(args)] {
            CallRunner::Answer answer = call_runner_.answer(op.toStdString(), args.toStdString());
            QMetaObject::invokeMethod(
                this, [this, generation, id, uncaught = answer.uncaught, body = std::move(answer.body)]() mutable {
                    done(generation, id, uncaught, std::move(body));
                }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void Calls::done(unsigned generation, qulonglong id, bool uncaught, std::string body) {
    running_ = false;
    auto found = pending_.find(id);
    if (generation == generation_ && found != pending_.end()) {
        // A page that went away meanwhile has no request left to answer.
        if (QWebEngineUrlRequestJob* job = found->second.job)
            job->reply(uncaught ? QByteArray(kUncaughtType) : QByteArrayLiteral("application/json"),
                       new AnswerDevice(std::move(body), job));
        pending_.erase(found);
    }
    start_next();
}

void Calls::finish_running() {
    closing_ = true;
    ready_.clear();
    while (running_ || answering_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(1);
    }
}

}  // namespace tolvik::shell
