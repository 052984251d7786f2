#pragma once
// The connections to the page's socket that have not yet become its WebSocket. Any program on this
// computer, of any user, can open connections to a loopback port; each one held costs the window a
// file descriptor, and once the window has none left it can open no project and write no file.
// So a connection that has not finished its WebSocket handshake within kHandshakeMs is closed, no
// more than kMaxHandshakes are under way at once (one beyond is closed as soon as it is accepted,
// which keeps the listening socket's backlog drained), and none may send more than
// kHandshakeBytes before its handshake is done.
//
// While the page is connected, new connections wait, unread, instead of being handed to the
// WebSocket server: a reloaded page opens its connection before the window has seen the earlier
// document's connection close, and it is let in once that has happened (or closed at its
// deadline, when the earlier one stays).
#include <QObject>
#include <vector>

class QTcpSocket;
class QTimer;
class QWebSocket;
class QWebSocketServer;

namespace tolvik::shell {

class Handshakes : public QObject {
    Q_OBJECT
public:
    // Connections are handed to `server`, which makes the WebSockets of those whose handshake is good.
    Handshakes(QWebSocketServer* server, QObject* parent);

    // A connection just accepted.
    void take(QTcpSocket* connection);
    // `socket` is the WebSocket the server made of one of these connections: it is no longer
    // bound by their deadline and read limit.
    void done(const QWebSocket* socket);
    // While held, new connections wait unread; on release, those waiting go to the server.
    void hold(bool held);

    // Connections under way now (waiting or in their handshake).
    int count() const { return static_cast<int>(pending_.size()); }

private:
    struct Pending {
        QTcpSocket* connection;
        QTimer* deadline;
        bool waiting;  // not yet handed to the server
    };

    void hand_over(Pending& pending);
    void drop(QTcpSocket* connection);
    void forget(QTcpSocket* connection);

    QWebSocketServer* const server_;
    std::vector<Pending> pending_;
    bool held_ = false;
};

// How long a connection has to finish its handshake.
inline constexpr int kHandshakeMs = 2000;
// How many connections may be in their handshake at once; the page needs one (two across a reload).
inline constexpr int kMaxHandshakes = 8;
// The most a connection may send before its handshake is done (the page's request is under 1 KiB).
inline constexpr qint64 kHandshakeBytes = 16 * 1024;

}  // namespace tolvik::shell
