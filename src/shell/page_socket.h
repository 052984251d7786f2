#pragma once
// The fast way for the page's calls: a WebSocket on the loopback address, on a port the system
// picks, for this run's page alone. Each call goes over it as one message and its answer comes back
// as one message, with none of the text conversions and request set-up of the other ways in the
// web engine, and without a turn through the busy GUI thread: the socket lives on the operations'
// worker thread, which runs each call as it is read, in the order sent.
//
// Only the page may use it: the connection must ask for this run's secret path (which only the
// injected script knows), come from the page's origin and name the address url() gives as its
// Host; any other is closed before a message is read. One connection is served at a time: while
// the page's is open, another is not let in (see handshakes.h for what connections cost before
// that is known). No frame or message larger than kMaxCallBytes is read. Messages from the page: "<id> <operation>\n<JSON text of the argument list>". Answers:
// "<id> <kind>\n<JSON text>", kind "ok" or "uncaught" (a failure no guard caught). An answer
// larger than kWholeAnswerBytes goes in pieces (see answer_pieces.h): first messages
// "<id> part <member>\n<elements>", then "<id> ok\n<the rest, those arrays left empty>".
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <string_view>

#include "call_runner.h"

class QTcpServer;
class QWebSocket;
class QWebSocketServer;

namespace tolvik::shell {

class Handshakes;

class PageSocket : public QObject {
    Q_OBJECT
public:
    // Runs one call, on the socket's thread; nothing when the call must not run (the window is
    // closing), which leaves it unanswered.
    using Answerer = std::function<std::optional<CallRunner::Answer>(const QString& op, const QString& args)>;

    // `origin`: the page's origin, "tolvik://app".
    PageSocket(const QString& token, QString origin, Answerer answer, QObject* parent);
    // The address the page connects to; empty when no loopback port could be had (the page then
    // uses its slower way).
    QUrl url() const { return url_; }

private:
    void accept_pending();
    bool is_page(const QWebSocket& socket) const;
    void received(QWebSocket* from, const QString& message);
    static void send(QWebSocket* to, const QByteArray& head, std::string_view body);

    QTcpServer* listener_;
    QWebSocketServer* server_;
    Handshakes* handshakes_;
    const QString path_;
    const QString origin_;
    const Answerer answer_;
    QUrl url_;
    QByteArray host_;  // the Host header of the page's request
    QPointer<QWebSocket> page_;
};

// Answers up to this size go whole; larger ones in pieces of about kAnswerPieceBytes.
inline constexpr size_t kWholeAnswerBytes = size_t{4} << 20;
inline constexpr size_t kAnswerPieceBytes = size_t{2} << 20;

// The largest call the page may send (a whole project, which is far smaller).
inline constexpr qint64 kMaxCallBytes = 256ll * 1024 * 1024;

}  // namespace tolvik::shell
