#include "page_socket.h"

#include "answer_pieces.h"
#include "handshakes.h"

#include <QHostAddress>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>


namespace tolvik::shell {

PageSocket::PageSocket(const QString& token, QString origin, Answerer answer, QObject* parent)
    : QObject(parent),
      listener_(new QTcpServer(this)),
      server_(new QWebSocketServer(QStringLiteral("Tolvik"), QWebSocketServer::NonSecureMode, this)),
      handshakes_(new Handshakes(server_, this)),
      path_(QLatin1Char('/') + token),
      origin_(std::move(origin)),
      answer_(std::move(answer)) {
    server_->setMaxPendingConnections(4);
    connect(server_, &QWebSocketServer::newConnection, this, &PageSocket::accept_pending);
    // The connection is taken here and handed to the WebSocket server with Nagle's algorithm off:
    // an answer is written in pieces (frame head, then body), and the next piece must not wait for
    // the page's acknowledgement of the first. Every connection waiting is taken at once, so that
    // the system's queue of them never fills and those beyond the limit are closed promptly.
    connect(listener_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* connection = listener_->nextPendingConnection()) {
            connection->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            handshakes_->take(connection);
        }
    });
    if (!listener_->listen(QHostAddress::LocalHost, 0)) return;
    url_.setScheme(QStringLiteral("ws"));
    url_.setHost(QStringLiteral("127.0.0.1"));
    url_.setPort(listener_->serverPort());
    url_.setPath(path_);
    host_ = QByteArrayLiteral("127.0.0.1:") + QByteArray::number(listener_->serverPort());
}

void PageSocket::accept_pending() {
    while (QWebSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        handshakes_->done(socket);
        // Before its first frame is read: a frame is refused from the length its head announces,
        // before its body is waited for and kept.
        socket->setMaxAllowedIncomingFrameSize(static_cast<quint64>(kMaxCallBytes));
        socket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(kMaxCallBytes));
        if (!is_page(*socket) || (page_ && page_->state() == QAbstractSocket::ConnectedState)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        page_ = socket;
        // Until the page's connection closes (a reload or a new document of the page closes it),
        // another connection waits; then the next document's connection is let in.
        handshakes_->hold(true);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& message) { received(socket, message); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            socket->deleteLater();
            handshakes_->hold(false);
        });
    }
}

bool PageSocket::is_page(const QWebSocket& socket) const {
    // Any program on this computer can reach a loopback port: only the page, which knows the
    // secret path, comes from the page's origin and asks for the address the page was given, is
    // let in. (The page connects to url(), so its Host is always "127.0.0.1:<port>"; a request
    // naming another host, "localhost" included, is not the page's.)
    return socket.requestUrl().path() == path_ && socket.origin() == origin_ &&
           socket.request().rawHeader("Host") == host_;
}

void PageSocket::received(QWebSocket* from, const QString& message) {
    // "<id> <operation>\n<arguments>"; anything else is not from the page's script and is ignored.
    const qsizetype line = message.indexOf(QLatin1Char('\n'));
    const qsizetype space = message.indexOf(QLatin1Char(' '));
    if (line < 0 || space < 0 || space > line) return;
    bool number = false;
    const qulonglong id = QStringView(message).first(space).toULongLong(&number);
    if (!number) return;
    std::optional<CallRunner::Answer> answer =
        answer_(message.mid(space + 1, line - space - 1), message.mid(line + 1));
    if (!answer) return;
    const QByteArray id_text = QByteArray::number(id);
    if (!answer->uncaught && answer->body.size() > kWholeAnswerBytes) {
        if (std::optional<CutAnswer> cut = cut_answer(answer->body, kAnswerPieceBytes)) {
            for (const AnswerPiece& piece : cut->pieces) {
                send(from, id_text + " part " + QByteArray(piece.member.data(), qsizetype(piece.member.size())) + '\n',
                     piece.elements);
            }
            send(from, id_text + " ok\n", cut->rest);
            return;
        }
    }
    send(from, id_text + (answer->uncaught ? " uncaught\n" : " ok\n"), answer->body);
}

void PageSocket::send(QWebSocket* to, const QByteArray& head, std::string_view body) {
    QByteArray out;
    out.reserve(head.size() + static_cast<qsizetype>(body.size()));
    out.append(head).append(body.data(), static_cast<qsizetype>(body.size()));
    to->sendBinaryMessage(out);
    // Out now rather than at the socket's next turn of the event loop: the page waits for it, and
    // while a large answer's next piece is made ready, the page parses this one.
    to->flush();
}

}  // namespace tolvik::shell
