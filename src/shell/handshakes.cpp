#include "handshakes.h"

#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>

namespace tolvik::shell {

Handshakes::Handshakes(QWebSocketServer* server, QObject* parent) : QObject(parent), server_(server) {}

void Handshakes::take(QTcpSocket* connection) {
    if (count() >= kMaxHandshakes) {
        connection->abort();
        connection->deleteLater();
        return;
    }
    // A waiting connection reads one byte and then nothing (its request stays in the system's
    // buffer until it is handed over); one in its handshake reads at most kHandshakeBytes.
    connection->setReadBufferSize(held_ ? 1 : kHandshakeBytes);
    auto* deadline = new QTimer(this);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this, connection] { drop(connection); });
    deadline->start(kHandshakeMs);
    // The server closes a connection whose request is not a good handshake; so may the other end.
    connect(connection, &QAbstractSocket::disconnected, this, [this, connection] { drop(connection); });
    connect(connection, &QObject::destroyed, this, [this, connection] { forget(connection); });
    pending_.push_back({connection, deadline, true});
    if (!held_) hand_over(pending_.back());
}

void Handshakes::hand_over(Pending& pending) {
    pending.waiting = false;
    pending.connection->setReadBufferSize(kHandshakeBytes);
    server_->handleConnection(pending.connection);
}

void Handshakes::hold(bool held) {
    held_ = held;
    if (held_) return;
    for (Pending& pending : pending_)
        if (pending.waiting) hand_over(pending);
}

void Handshakes::done(const QWebSocket* socket) {
    // The WebSocket does not name the connection it was made of; on the loopback address the
    // other end's port tells the connections apart.
    const auto made_of = std::find_if(pending_.begin(), pending_.end(), [socket](const Pending& p) {
        return p.connection->peerPort() == socket->peerPort() && p.connection->peerAddress() == socket->peerAddress();
    });
    if (made_of == pending_.end()) return;
    QTcpSocket* connection = made_of->connection;
    disconnect(connection, nullptr, this, nullptr);
    forget(connection);
    // From now on the WebSocket's own limits apply to what it reads.
    connection->setReadBufferSize(0);
}

void Handshakes::drop(QTcpSocket* connection) {
    if (std::none_of(pending_.begin(), pending_.end(), [connection](const Pending& p) { return p.connection == connection; }))
        return;
    forget(connection);
    connection->abort();
    connection->deleteLater();
}

void Handshakes::forget(QTcpSocket* connection) {
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [connection](const Pending& p) { return p.connection == connection; });
    if (it == pending_.end()) return;
    it->deadline->deleteLater();
    pending_.erase(it);
}

}  // namespace tolvik::shell
