// The page's socket, without a window: only a connection on the run's secret path from the page's
// origin is served; its calls are answered in the page's framing; anything else is never run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebSocket>
#include <memory>

#include "shell/page_socket.h"

namespace {

using tolvik::shell::Bridge;
using tolvik::shell::PageSocket;

const QString kToken = QStringLiteral("s3cret");
const QString kOrigin = QStringLiteral("tolvik://app");

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "test_shell";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A client of the socket and what it saw: whether it was let in, the answers, whether it was closed.
struct Client {
    std::unique_ptr<QWebSocket> socket;
    bool opened = false, closed = false;
    QList<QByteArray> answers;

    Client(const QUrl& url, const QString& origin) : socket(std::make_unique<QWebSocket>(origin)) {
        QObject::connect(socket.get(), &QWebSocket::connected, [this] { opened = true; });
        QObject::connect(socket.get(), &QWebSocket::disconnected, [this] { closed = true; });
        QObject::connect(socket.get(), &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray& m) { answers.append(m); });
        socket->open(url);
    }
};

// Runs the event loop until `done` holds or two seconds pass.
template <typename Done>
void run_until(Done done) {
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    tick.start(5);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
}

void settle() {
    run_until([] { return false; });
}

// An answer of about 6 MB whose keys go in pieces.
std::string big_elements() {
    std::string elements;
    for (int i = 0; i < 500000; ++i) elements += (i ? ",{\"i\":" : "{\"i\":") + std::to_string(i) + "}";
    return elements;
}
std::string big_answer() { return "{\"levels\":4,\"nodes\":[" + big_elements() + "],\"kit\":[]}"; }

struct Served {
    QStringList calls;  // "op args" of every call run
    std::unique_ptr<PageSocket> socket;
    Served() {
        application();
        socket = std::make_unique<PageSocket>(
            kToken, kOrigin,
            [this](const QString& op, const QString& args) -> std::optional<Bridge::Answer> {
                calls.append(op + QLatin1Char(' ') + args);
                if (op == QLatin1String("unrun")) return std::nullopt;
                if (op == QLatin1String("big")) return Bridge::Answer{big_answer(), false};
                return Bridge::Answer{op == QLatin1String("fail") ? R"({"uncaught":"BridgeError: no"})"
                                                                  : "{\"got\":" + args.toStdString() + "}",
                                      op == QLatin1String("fail")};
            },
            nullptr);
    }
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
    for (const char* message : {"1 build\n[{\"a\":1}]", "not a call", "x build\n[]", "2build\n[]", "2 fail\n[]",
                                "3 unrun\n[]", "4 list\n[]"})
        page.socket->sendTextMessage(QString::fromUtf8(message));
    run_until([&] { return page.answers.size() >= 3; });
    settle();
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
    run_until([&] { return !page.answers.isEmpty() && page.answers.back().startsWith("8 "); });
    ASSERT_GE(page.answers.size(), 4);
    QByteArray elements;
    for (qsizetype i = 0; i + 2 < page.answers.size(); ++i) {
        const QByteArray& piece = page.answers[i];
        ASSERT_TRUE(piece.startsWith("7 part nodes\n")) << i;
        EXPECT_LE(piece.size(), qsizetype(tolvik::shell::kAnswerPieceBytes + 100)) << i;
        elements += (i ? "," : "") + piece.mid(13);
    }
    EXPECT_EQ(elements.toStdString(), big_elements());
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
    for (const auto& s : strangers) {
        Client stranger(served.url(s.path), s.origin);
        stranger.socket->sendTextMessage(QStringLiteral("1 build\n[]"));
        run_until([&] { return stranger.closed; });
        EXPECT_TRUE(stranger.closed) << s.what;
        EXPECT_TRUE(stranger.answers.isEmpty()) << s.what;
    }
    EXPECT_TRUE(served.calls.isEmpty());
}

TEST(PageSocket, ANewDocumentsConnectionReplacesTheEarlierOne) {
    Served served;
    Client earlier(served.socket->url(), kOrigin);
    run_until([&] { return earlier.opened; });
    Client later(served.socket->url(), kOrigin);
    run_until([&] { return later.opened && earlier.closed; });
    EXPECT_TRUE(earlier.closed);
    later.socket->sendTextMessage(QStringLiteral("1 build\n[]"));
    run_until([&] { return !later.answers.isEmpty(); });
    EXPECT_EQ(later.answers, QList<QByteArray>{"1 ok\n{\"got\":[]}"});
}

}  // namespace
