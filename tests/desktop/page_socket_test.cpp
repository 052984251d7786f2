// The page's socket, without a window: only a connection on the run's secret path from the page's
// origin is served; its calls are answered in the page's framing; anything else is never run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <iostream>
#include <memory>

#include "shell/handshakes.h"
#include "shell/page_socket.h"

namespace {

using tolvik::shell::CallRunner;
using tolvik::shell::kHandshakeMs;
using tolvik::shell::kMaxHandshakes;
using tolvik::shell::PageSocket;

// The run's secret path segment and the one origin the socket serves; each stranger below differs
// from these in a single part.
const QString kToken = QStringLiteral("s3cret");
const QString kOrigin = QStringLiteral("tolvik://app");

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "test_shell";
    static char* argv[] = {name, nullptr};
    // Made once for the whole test binary and kept in statics, because argc and argv must outlive
    // the application; every Served calls this before building its socket.
    static QCoreApplication app(argc, argv);
    return app;
}

// A client of the socket and what it saw: whether it was let in, the answers, whether it was closed.
struct Client {
    std::unique_ptr<QWebSocket> socket;
    bool opened = false, closed = false;
    QList<QByteArray> answers;

    // Connecting starts at once, but the flags and answers fill in only while an event loop runs,
    // which is why tests poll them through run_until.
    Client(const QUrl& url, const QString& origin) : socket(std::make_unique<QWebSocket>(origin)) {
        QObject::connect(socket.get(), &QWebSocket::connected, [this] { opened = true; });
        QObject::connect(socket.get(), &QWebSocket::disconnected, [this] { closed = true; });
        // Answers arrive as binary messages even though the calls go out as text.
        QObject::connect(socket.get(), &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray& m) { answers.append(m); });
        socket->open(url);
    }
};

// A connection that speaks bytes, not WebSocket: for requests and frames no WebSocket client sends.
struct Raw {
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray got;
    bool closed = false;

    // The bytes in `send` are written right after the connect starts; an empty send opens a
    // connection that says nothing, the silent client of the handshake-deadline test.
    Raw(quint16 port, const QByteArray& send = {}) {
        QObject::connect(socket.get(), &QTcpSocket::readyRead, [this] { got += socket->readAll(); });
        QObject::connect(socket.get(), &QTcpSocket::disconnected, [this] { closed = true; });
        // An error also counts as closed, so a refused or reset connection ends a run_until wait.
        QObject::connect(socket.get(), &QTcpSocket::errorOccurred, [this] { closed = true; });
        socket->connectToHost(QHostAddress::LocalHost, port);
        socket->write(send);
    }
};

// A WebSocket opening request.
QByteArray request(const QByteArray& target, const QByteArray& host, const QByteArray& origin = "tolvik://app") {
    QByteArray r = "GET " + target + " HTTP/1.1\r\n";
    // A null host leaves the Host header out entirely, whereas an empty but non-null one would
    // still send it.
    if (!host.isNull()) r += "Host: " + host + "\r\n";
    return r + "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
               "Sec-WebSocket-Version: 13\r\nOrigin: " + origin + "\r\n\r\n";
}

// The head of a client's frame (masked, with a zero mask) announcing `length` bytes of a text message.
QByteArray frame_head(quint64 length) {
    // 0x81 is FIN plus the text opcode, as the WebSocket standard lays out a frame's first byte.
    QByteArray head("\x81", 1);
    // Lengths under 126 fit the seven-bit field; any other length uses the 127 marker and eight
    // big-endian bytes, even where 16 bits would do, so a head can announce 1 << 62. Example:
    // length 5 gives 0x81 0x85 and then four zero mask bytes.
    if (length < 126) {
        head += char(0x80 | length);
    } else {
        head += char(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8) head += char((length >> shift) & 0xff);
    }
    // A zero mask leaves the payload unchanged, so text_frame can append the text as it is.
    return head + QByteArray(4, '\0');
}
QByteArray text_frame(const QByteArray& text) { return frame_head(quint64(text.size())) + text; }

// Runs the event loop until `done` holds or `ms` pass.
template <typename Done>
void run_until(Done done, int ms = 2000) {
    // Polls `done` every 5 ms and always stops after `ms`, so a condition that never holds still
    // ends the wait and the EXPECTs that follow report what was seen.
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    tick.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void settle() {
    // Spends the full two seconds so that late or unexpected answers can arrive before a test
    // checks that none did.
    run_until([] { return false; });
}


// An answer of about 6 MB whose keys go in pieces.
std::string big_elements() {
    std::string elements;
    // 500,000 objects such as {"i":7}, comma-separated without brackets: exactly what the piece
    // messages hold once joined with commas.
    for (int i = 0; i < 500000; ++i) elements += (i ? ",{\"i\":" : "{\"i\":") + std::to_string(i) + "}";
    return elements;
}
// Only "nodes" is long enough to be cut; "levels" and "kit" stay in the final message.
std::string big_answer() { return "{\"levels\":4,\"nodes\":[" + big_elements() + "],\"kit\":[]}"; }

struct Served {
    QStringList calls;  // "op args" of every call run
    std::unique_ptr<PageSocket> socket;
    Served() {
        application();
        // The handler records each call, then: unrun gives no answer, big gives the 6 MB answer,
        // fail gives an uncaught error, and any other op echoes its args under "got".
        socket = std::make_unique<PageSocket>(
            kToken, kOrigin,
            [this](const QString& op, const QString& args) -> std::optional<CallRunner::Answer> {
                // Recorded before the op is looked at, so calls that get no answer still appear in
                // `calls`.
                calls.append(op + QLatin1Char(' ') + args);
                if (op == QLatin1String("unrun")) return std::nullopt;
                if (op == QLatin1String("big")) return CallRunner::Answer{big_answer(), false};
                return CallRunner::Answer{op == QLatin1String("fail") ? R"({"uncaught":"BridgeError: no"})"
                                                                  : "{\"got\":" + args.toStdString() + "}",
                                      op == QLatin1String("fail")};
            },
            nullptr);
    }
    quint16 port() const { return quint16(socket->url().port()); }
    // The Host value the page's own request carries: this address and this port, exactly.
    QByteArray host() const { return "127.0.0.1:" + QByteArray::number(port()); }
    // Same address with the path replaced, which is how strangers get their wrong paths.
    QUrl url(const QString& path) const {
        QUrl u = socket->url();
        u.setPath(path);
        return u;
    }
};

TEST(PageSocket, AnswersThePageInOrderAndIgnoresWhatIsNotACall) {
    Served served;
    ASSERT_TRUE(served.socket->url().isValid());
    EXPECT_EQ(served.socket->url().host(), QStringLiteral("127.0.0.1"));
    Client page(served.socket->url(), kOrigin);
    run_until([&] { return page.opened; });
    ASSERT_TRUE(page.opened);
    // Messages without the "id op\nargs" shape (no newline, a non-numeric id, no space after the
    // id) reach no handler and get no answer.
    for (const char* message : {"1 build\n[{\"a\":1}]", "not a call", "x build\n[]", "2build\n[]", "2 fail\n[]",
                                "3 unrun\n[]", "4 list\n[]"})
        page.socket->sendTextMessage(QString::fromUtf8(message));
    run_until([&] { return page.answers.size() >= 3; });
    settle();
    // Call 3 has no answer because its handler gave nullopt; fail's body goes out under "uncaught"
    // rather than "ok".
    EXPECT_EQ(page.answers, (QList<QByteArray>{"1 ok\n{\"got\":[{\"a\":1}]}", "2 uncaught\n{\"uncaught\":\"BridgeError: no\"}",
                                               "4 ok\n{\"got\":[]}"}));
    EXPECT_EQ(served.calls, (QStringList{"build [{\"a\":1}]", "fail []", "unrun []", "list []"}));
    EXPECT_FALSE(page.closed);
}

TEST(PageSocket, ALargeAnswerGoesAsPiecesOfItsLongArraysThenTheRest) {
    Served served;
    Client page(served.socket->url(), kOrigin);
    run_until([&] { return page.opened; });
    page.socket->sendTextMessage(QStringLiteral("7 big\n[]"));
    page.socket->sendTextMessage(QStringLiteral("8 list\n[]"));
    // Call 8's answer can only follow every piece of call 7 and its final message, so this waits
    // for all of them.
    run_until([&] { return !page.answers.isEmpty() && page.answers.back().startsWith("8 "); });
    ASSERT_GE(page.answers.size(), 4);
    QByteArray elements;
    // Every answer but the last two is a piece; its prefix "7 part nodes\n" is 13 bytes, so
    // mid(13) keeps just the elements.
    for (qsizetype i = 0; i + 2 < page.answers.size(); ++i) {
        const QByteArray& piece = page.answers[i];
        ASSERT_TRUE(piece.startsWith("7 part nodes\n")) << i;
        // A piece may run past kAnswerPieceBytes by no more than 100 bytes here, enough for its
        // prefix.
        EXPECT_LE(piece.size(), qsizetype(tolvik::shell::kAnswerPieceBytes + 100)) << i;
        elements += (i ? "," : "") + piece.mid(13);
    }
    // Joined with commas, the pieces must equal big_elements byte for byte, so no element was
    // split or lost.
    EXPECT_EQ(elements.toStdString(), big_elements());
    // The final message keeps "nodes" as an empty array, still in its place between levels and
    // kit.
    EXPECT_EQ(page.answers[page.answers.size() - 2], "7 ok\n{\"levels\":4,\"nodes\":[],\"kit\":[]}");
    EXPECT_EQ(page.answers.back(), "8 ok\n{\"got\":[]}");
}

TEST(PageSocket, ClosesEveryConnectionButThePagesBeforeReadingACall) {
    Served served;
    const struct {
        const char* what;
        QString path, origin;
    } strangers[] = {
        {"no secret path", QStringLiteral("/"), kOrigin},
        {"a wrong path", QStringLiteral("/s3cre"), kOrigin},
        {"the path with more", QStringLiteral("/s3cret/x"), kOrigin},
        {"another origin", QLatin1Char('/') + kToken, QStringLiteral("http://localhost")},
        {"no origin", QLatin1Char('/') + kToken, QString()},
    };
    // Each stranger sends a call and must be closed with no answer; the check after the loop shows
    // that none of them reached the handler.
    for (const auto& s : strangers) {
        Client stranger(served.url(s.path), s.origin);
        stranger.socket->sendTextMessage(QStringLiteral("1 build\n[]"));
        run_until([&] { return stranger.closed; });
        EXPECT_TRUE(stranger.closed) << s.what;
        EXPECT_TRUE(stranger.answers.isEmpty()) << s.what;
    }
    EXPECT_TRUE(served.calls.isEmpty());
}

TEST(PageSocket, ARequestNamingAnotherHostIsNotThePages) {
    Served served;
    const QByteArray port = QByteArray::number(served.port());
    const struct {
        const char* what;
        QByteArray target, host;
        bool served;
    } requests[] = {
        {"localhost", "/s3cret", "localhost:" + port, false},
        {"no port", "/s3cret", "127.0.0.1", false},
        {"another port", "/s3cret", "127.0.0.1:" + QByteArray::number(served.port() + 1), false},
        {"another name", "/s3cret", "tolvik.example:" + port, false},
        {"no Host", "/s3cret", QByteArray(), false},
        {"the page's address in the request line only", "ws://" + served.host() + "/s3cret", "tolvik.example:" + port,
         false},
        {"the page's request", "/s3cret", served.host(), true},
    };
    for (const auto& r : requests) {
        Raw client(served.port(), request(r.target, r.host));
        // Waits for the handshake reply or a close, then sends a call either way: a served
        // connection answers "1 ok", and a refused one is closed having run nothing.
        run_until([&] { return client.closed || client.got.contains("\r\n\r\n"); });
        client.socket->write(text_frame("1 build\n[]"));
        run_until([&] { return client.closed || client.got.contains("1 ok"); });
        EXPECT_EQ(client.got.contains("1 ok"), r.served) << r.what;
        EXPECT_EQ(client.closed, !r.served) << r.what;
    }
    // One call in all, from the last case only.
    EXPECT_EQ(served.calls, QStringList{"build []"});
}

TEST(PageSocket, AFrameLargerThanACallIsRefusedFromItsHead) {
    const struct {
        const char* what;
        quint64 length;
    } frames[] = {
        {"one byte over", quint64(tolvik::shell::kMaxCallBytes) + 1},
        {"a gigabyte", quint64{1} << 30},
        {"an absurd length", quint64{1} << 62},
    };
    for (const auto& f : frames) {
        // A fresh Served for each frame, so one refused connection cannot affect the next.
        Served served;
        Raw page(served.port(), request("/s3cret", served.host()));
        run_until([&] { return page.got.contains("\r\n\r\n"); });
        ASSERT_TRUE(page.got.startsWith("HTTP/1.1 101")) << f.what;
        // The head and the first MiB of the body: the rest never needs to come.
        page.socket->write(frame_head(f.length) + QByteArray(1 << 20, 'x'));
        // Only 1 MiB of body is sent, so the length in the head alone must decide; the 1 << 62
        // body could never be sent in full.
        run_until([&] { return page.closed; });
        EXPECT_TRUE(page.closed) << f.what;
        EXPECT_TRUE(served.calls.isEmpty()) << f.what;
    }
}

TEST(PageSocket, AnotherConnectionWaitsWhileThePagesIsOpenAndIsLetInOnceItCloses) {
    Served served;
    Client earlier(served.socket->url(), kOrigin);
    run_until([&] { return earlier.opened; });
    // A reloaded page connects before the window has seen the earlier document's connection close.
    Client later(served.socket->url(), kOrigin);
    // For 500 ms neither event happens: the later connection waits instead of displacing the page.
    run_until([&] { return later.opened || earlier.closed; }, 500);
    EXPECT_FALSE(later.opened);
    EXPECT_FALSE(earlier.closed);
    earlier.socket->sendTextMessage(QStringLiteral("1 build\n[]"));
    run_until([&] { return !earlier.answers.isEmpty(); });
    EXPECT_EQ(earlier.answers, QList<QByteArray>{"1 ok\n{\"got\":[]}"});

    // Closing frees the page's single place, and the waiting connection is let in without
    // reconnecting.
    earlier.socket->close();
    run_until([&] { return later.opened; });
    ASSERT_TRUE(later.opened);
    later.socket->sendTextMessage(QStringLiteral("2 list\n[]"));
    run_until([&] { return !later.answers.isEmpty(); });
    EXPECT_EQ(later.answers, QList<QByteArray>{"2 ok\n{\"got\":[]}"});
}

TEST(PageSocket, AnotherConnectionIsClosedAtItsDeadlineWhileThePagesStaysOpen) {
    Served served;
    Client page(served.socket->url(), kOrigin);
    run_until([&] { return page.opened; });
    Client other(served.socket->url(), kOrigin);
    // kHandshakeMs plus three seconds of grace: the waiting connection is closed at its handshake
    // deadline and never let in, while the page keeps working.
    run_until([&] { return other.closed; }, kHandshakeMs + 3000);
    EXPECT_TRUE(other.closed);
    EXPECT_FALSE(other.opened);
    page.socket->sendTextMessage(QStringLiteral("1 list\n[]"));
    run_until([&] { return !page.answers.isEmpty(); });
    EXPECT_EQ(page.answers, QList<QByteArray>{"1 ok\n{\"got\":[]}"});
    EXPECT_FALSE(page.closed);
}

TEST(PageSocket, AConnectionThatDoesNotFinishItsHandshakeIsClosedAndFewAreKeptWaiting) {
    Served served;
    const QByteArray half = request("/s3cret", served.host()).left(40);
    const QByteArray endless = "GET /s3cret HTTP/1.1\r\nX: " + QByteArray(64 * 1024, 'x');
    std::vector<std::unique_ptr<Raw>> clients;
    // kMaxHandshakes + 3 connections rotate by i % 3 among silent, a request cut at 40 bytes, and
    // a header line that never ends.
    for (int i = 0; i < kMaxHandshakes + 3; ++i)
        clients.push_back(std::make_unique<Raw>(served.port(), i % 3 == 1 ? half : i % 3 == 2 ? endless : QByteArray()));
    const auto closed = [&] {
        return std::count_if(clients.begin(), clients.end(), [](const auto& c) { return c->closed; });
    };
    // Those beyond the limit are closed as soon as they are accepted, the others at their deadline.
    QElapsedTimer clock;
    clock.start();
    // Exactly three, the ones beyond the limit, must close before any deadline could have passed.
    run_until([&] { return closed() >= 3; });
    EXPECT_EQ(closed(), 3);
    EXPECT_LT(clock.elapsed(), kHandshakeMs);
    // The other kMaxHandshakes close at their deadline, whatever they sent.
    run_until([&] { return closed() == qsizetype(clients.size()); }, kHandshakeMs + 3000);
    EXPECT_EQ(closed(), qsizetype(clients.size()));
    // Their places are free again for the page.
    Client page(served.socket->url(), kOrigin);
    run_until([&] { return page.opened; });
    EXPECT_TRUE(page.opened);
}

#ifdef TOLVIK_SOCKET_FLOOD
// The descriptors this process has open now.
int open_descriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size()); }

TEST(PageSocket, AFloodOfConnectionsFromAnotherProcessNeitherStarvesThePageNorHoldsDescriptors) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Skipped where python3 or /proc/self/fd is missing; the flood script's path comes from
    // TOLVIK_SOCKET_FLOOD.
    if (python.isEmpty() || !QDir(QStringLiteral("/proc/self/fd")).exists()) GTEST_SKIP() << "needs python3 and /proc";
    Served served;
    Client page(served.socket->url(), kOrigin);
    run_until([&] { return page.opened; });
    ASSERT_TRUE(page.opened);

    QProcess flood;
    flood.start(python, {QStringLiteral(TOLVIK_SOCKET_FLOOD), QString::number(served.port()), kToken,
                         QStringLiteral("2000"), QString::number((kHandshakeMs + 4000) / 1000.0)});
    ASSERT_TRUE(flood.waitForStarted());
    const int before = open_descriptors();  // the flood's pipes included
    // Meanwhile the page calls, one call after another, and the descriptors held are counted.
    int most = before, sent = 0;
    qint64 slowest_ms = 0;
    QElapsedTimer call;
    QTimer watch;
    // Every 20 ms this records the descriptor count and, once the last call is answered, notes its
    // time and sends the next, so only one call is in flight at a time.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        most = std::max(most, open_descriptors());
        if (page.answers.size() == sent) {
            if (sent) slowest_ms = std::max(slowest_ms, call.elapsed());
            page.socket->sendTextMessage(QString::number(++sent) + QStringLiteral(" list\n[]"));
            call.start();
        }
    });
    watch.start(20);
    // The flood gets up to 60 s to exit on its own and is killed afterwards either way.
    run_until([&] { return flood.state() == QProcess::NotRunning; }, 60000);
    watch.stop();
    flood.kill();
    flood.waitForFinished();
    run_until([&] { return page.answers.size() == sent; });
    const QJsonObject report = QJsonDocument::fromJson(flood.readAllStandardOutput()).object();
    std::cout << "flood: " << QJsonDocument(report).toJson(QJsonDocument::Compact).toStdString() << "; descriptors "
              << before << " before, at most " << most << " during; " << sent << " calls, slowest answer "
              << slowest_ms << " ms\n";

    // Most of the flood reached the window (the rest was not taken within the flood's time).
    EXPECT_GE(report[QStringLiteral("closed")].toInt(), 1000);
    // toInt(-1) makes a missing key fail the check instead of reading as zero.
    EXPECT_EQ(report[QStringLiteral("still_open")].toInt(-1), 0);
    // During the flood, the descriptors held may rise by no more than the handshake limit plus two
    // over the count taken at its start.
    EXPECT_LE(most - before, kMaxHandshakes + 2);
    EXPECT_GE(sent, 2);
    EXPECT_EQ(page.answers.size(), sent);
    EXPECT_FALSE(page.closed);
    // And after it, the page's calls are answered as before.
    page.socket->sendTextMessage(QStringLiteral("0 build\n[]"));
    run_until([&] { return page.answers.size() > sent; });
    ASSERT_GT(page.answers.size(), sent);
    EXPECT_EQ(page.answers.back(), "0 ok\n{\"got\":[]}");
}
#endif

}  // namespace
