// SPDX-License-Identifier: GPL-3.0-or-later
#include "RatingLink.h"

#include "Localization.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

namespace {

constexpr int kLookupWaitMs = 10000;

// JSON text written with single quotes, which stand for double quotes: the meta-object compiler
// misreads raw strings that hold double quotes.
QByteArray json(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

QByteArray httpAnswer(const QByteArray& body, const QByteArray& status = "200 OK",
    const QByteArray& extraHeaders = {})
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/javascript; charset=utf-8\r\n"
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n"
        + extraHeaders + "\r\n" + body;
}

const QByteArray kMatchingAnswer = json(R"({
 'resultCount':1,
 'results': [
{'kind':'software', 'trackName':'Kestrane, batch resizer', 'bundleId':'org.kestrane.resize',
 'trackId':12345, 'price':0.00}]
})");

// A lookup service on 127.0.0.1 that answers its n-th request with responses[n] (the last one
// again for later requests). An empty response closes the connection without a word; with
// `answer` false the service reads requests and never answers.
class LookupServer : public QObject {
public:
    explicit LookupServer(QByteArrayList responses = {}, bool answer = true)
        : m_responses(std::move(responses))
        , m_answer(answer)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, &LookupServer::accept);
    }

    QString address(const QString& path = {}) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    bool isListening() const { return m_server.isListening(); }

    int connections = 0;
    // Connections closed since (by the client when the service never answers).
    int closedConnections = 0;
    // The request lines and headers, in the order they came.
    QByteArrayList requests;

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this] { ++closedConnections; });
        }
    }

    void serve(QTcpSocket* socket)
    {
        QByteArray& received = m_received[socket];
        if (received.contains("\r\n\r\n"))
            return;
        received += socket->readAll();
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (end < 0 || !m_answer)
            return;
        const QByteArray response
            = m_responses.value(std::min(requests.size(), m_responses.size() - 1));
        requests += received.left(end);
        if (response.isEmpty())
            return socket->abort();
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArrayList m_responses;
    bool m_answer;
    QHash<QTcpSocket*, QByteArray> m_received;
};

} // namespace

class RatingLinkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("KESTRANE_CONFIG_DIR", QFile::encodeName(m_config.path()));
        InstallTranslations();
    }

    void startsWithTheLocaleCountryAndThisBundle()
    {
        const RatingLink rating({});
        QCOMPARE(rating.appStoreCountry(), QString("br"));
        QCOMPARE(rating.applicationBundleID(), QString("org.kestrane.resize"));
        QCOMPARE(rating.appStoreID(), 0u);
        QVERIFY(!rating.ratingsURL());
    }

    void valueForKeyInJSON_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("expected");

        const auto row = [](const char* name, const char* key, const QByteArray& text, bool found,
                             const QString& expected = {}) {
            QTest::newRow(name) << QString::fromUtf8(key) << QString::fromUtf8(text) << found
                                << expected;
        };
        row("string", "bundleId", json(R"({'bundleId':'org.kestrane.resize','trackId':1})"), true,
            "org.kestrane.resize");
        row("number", "trackId", json(R"({'trackId': 12345 ,'x':1})"), true, "12345");
        row("number closing its objects: searched, not parsed", "trackId",
            json(R"({'results':[{'trackId':12345}], 'resultCount':1})"), true, "12345}]");
        row("white space and line ends trimmed", "k", "{\"k\" :\n\t \"v\" \r\n, \"x\":1}", true,
            "v");
        row("string holding a comma", "trackName", json(R"({'trackName':'A, B','x':1})"), true,
            "A, B");
        row("string holding two commas", "trackName", json(R"({'trackName':'A, B, C' ,'x':1})"),
            true, "A, B, C");
        row("string holding a comma without a later comma", "trackName",
            json(R"({'x':1,'trackName':'A, B'})"), false);
        row("last member without a later comma", "k", json(R"({'a':1,'k':'v'})"), false);
        row("missing key", "bundleId", json(R"({'bundleid':'x','a':1})"), false);
        row("no colon after the key", "k", json(R"(['k', 'v', 1])"), false);
        row("first occurrence anywhere", "bundleId",
            json(R"([{'bundleId':'first','a':1},{'bundleId':'second','a':2}])"), true, "first");
        row("empty value", "k", json(R"({'k':,'x':1})"), true, "");
        row("lone quote", "k", json(R"({'k':',1})"), true, "");
        row("every quote at both ends removed", "k", json(R"({'k':'''v''','x':1})"), true, "v");
        row("escaped backslash before n", "k", json(R"({'k':'a\\nb','x':1})"), true, "a\\nb");
        row("simple escapes", "k", json(R"({'k':'\'q\' \/ \t\r\n\f\b\\','x':1})"), true,
            "\"q\" / \t\r\n\f\b\\");
        row("escaped quote at the end loses its quote", "k", json(R"({'k':'say \'hi\'','x':1})"),
            true, "say \"hi\\");
        row("unicode escape", "k", json(R"({'k':'caf\u00e9','x':1})"), true,
            QString::fromUtf8("café"));
        row("escaped backslash before u", "k", json(R"({'k':'\\u0041','x':1})"), true, "\\u0041");
        row("surrogate pair", "k", json(R"({'k':'\ud83d\ude00','x':1})"), true,
            QString::fromUtf8("\xf0\x9f\x98\x80"));
        row("incomplete unicode escape kept", "k", json(R"({'k':'\u00g1\u12','x':1})"), true,
            "\\u00g1\\u12");
        row("unknown escape kept", "k", json(R"({'k':'a\qb\','x':1})"), true, "a\\qb\\");
    }

    void valueForKeyInJSON()
    {
        QFETCH(QString, key);
        QFETCH(QString, json);
        QFETCH(bool, found);
        QFETCH(QString, expected);
        const std::optional<QString> value = RatingLink::valueForKeyInJSON(key, json);
        QCOMPARE(value.has_value(), found);
        if (found)
            QCOMPARE(*value, expected);
    }

    void aMatchingAnswerSetsTheIdentifierOnce()
    {
        LookupServer server({ httpAnswer(kMatchingAnswer) });
        QVERIFY(server.isListening());
        RatingLink rating({ server.address(), "https://example.org/app/%1/rate" });
        QList<QUrl> opened;
        rating.openUrl = [&](const QUrl& url) {
            opened += url;
            return true;
        };
        rating.RateApplicationAction();
        QVERIFY(opened.isEmpty());

        rating.applicationLaunched();
        rating.applicationLaunched();
        QTRY_COMPARE_WITH_TIMEOUT(rating.appStoreID(), 12345u, kLookupWaitMs);
        QTRY_VERIFY(!rating.lookupInProgress());
        QCOMPARE(server.requests.size(), 1);
        const QByteArrayList head = server.requests.first().split('\n');
        QCOMPARE(head.first().trimmed(),
            QByteArray("GET /lookup?country=br&bundleId=org.kestrane.resize HTTP/1.1"));
        QVERIFY(head.contains("Cache-Control: no-cache\r"));

        rating.RateApplicationAction();
        QCOMPARE(opened, QList<QUrl> { QUrl("https://example.org/app/12345/rate") });
    }

    void aKnownIdentifierIsAskedForAndKept()
    {
        LookupServer server({ httpAnswer(kMatchingAnswer) });
        RatingLink rating({ server.address("/store/"), {} });
        rating.setAppStoreID(777);
        rating.setAppStoreCountry("at");
        rating.applicationLaunched();
        QTRY_VERIFY_WITH_TIMEOUT(!rating.lookupInProgress(), kLookupWaitMs);
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(server.requests.first().startsWith("GET /store/lookup?country=at&id=777 "));
        QCOMPARE(rating.appStoreID(), 777u);
    }

    void lookupAnswers_data()
    {
        QTest::addColumn<QByteArrayList>("responses");
        QTest::addColumn<quint64>("expected");

        const QByteArray matching = httpAnswer(kMatchingAnswer);
        QByteArray oversized = kMatchingAnswer;
        oversized.append(2 * 1024 * 1024, ' ');
        QByteArray truncated = matching;
        truncated.replace("Content-Length: ", "Content-Length: 9");

        QTest::newRow("leading integer of the track id") << QByteArrayList {
            httpAnswer(json(R"({'bundleId':'org.kestrane.resize','trackId':'678abc','x':1})"))
        } << quint64(678);
        QTest::newRow("redirect on the same server")
            << QByteArrayList { httpAnswer({}, "302 Found", "Location: /moved\r\n"), matching }
            << quint64(12345);
        QTest::newRow("another program") << QByteArrayList {
            httpAnswer(json(R"({'bundleId':'org.kestrane.other','trackId':12345,'x':1})"))
        } << quint64(0);
        QTest::newRow("no bundle id")
            << QByteArrayList { httpAnswer(json(R"({'resultCount':0,'results':[]})")) }
            << quint64(0);
        QTest::newRow("track id without a number") << QByteArrayList {
            httpAnswer(json(R"({'bundleId':'org.kestrane.resize','trackId':'n/a','x':1})"))
        } << quint64(0);
        QTest::newRow("track id out of range") << QByteArrayList { httpAnswer(
            json(R"({'bundleId':'org.kestrane.resize','trackId':18446744073709551616,'x':1})")) }
                                               << quint64(0);
        QTest::newRow("error status")
            << QByteArrayList { httpAnswer(kMatchingAnswer, "404 Not Found") } << quint64(0);
        QTest::newRow("not UTF-8")
            << QByteArrayList { httpAnswer("\xff\xfe" + kMatchingAnswer) } << quint64(0);
        QTest::newRow("closed before answering") << QByteArrayList { QByteArray() } << quint64(0);
        QTest::newRow("closed inside the answer") << QByteArrayList { truncated } << quint64(0);
        QTest::newRow("garbage") << QByteArrayList { "\x01\xfe garbage\r\n\r\n" + kMatchingAnswer }
                                 << quint64(0);
        QTest::newRow("oversized") << QByteArrayList { httpAnswer(oversized) } << quint64(0);
        QTest::newRow("redirect to another scheme") << QByteArrayList {
            httpAnswer({}, "302 Found", "Location: ftp://127.0.0.1/x\r\n"), matching
        } << quint64(0);
    }

    void lookupAnswers()
    {
        QFETCH(QByteArrayList, responses);
        QFETCH(quint64, expected);
        LookupServer server(responses);
        RatingLink rating({ server.address(), {} });
        rating.applicationLaunched();
        QTRY_VERIFY_WITH_TIMEOUT(!rating.lookupInProgress(), kLookupWaitMs);
        QVERIFY(server.connections > 0);
        QCOMPARE(rating.appStoreID(), expected);
    }

    void unusableLookupAddressesMakeNoRequest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("none") << QString();
        QTest::newRow("another scheme") << QString("ftp://127.0.0.1:%1");
        QTest::newRow("no scheme") << QString("127.0.0.1:%1");
        QTest::newRow("no host") << QString("http://:%1/");
    }

    void unusableLookupAddressesMakeNoRequest()
    {
        QFETCH(QString, address);
        LookupServer server({ httpAnswer(kMatchingAnswer) });
        RatingLink rating(
            { address.contains("%1") ? address.arg(server.address().section(':', -1)) : address,
                {} });
        rating.applicationLaunched();
        QVERIFY(!rating.lookupInProgress());
        QTest::qWait(300);
        QCOMPARE(server.connections, 0);
        QCOMPARE(rating.appStoreID(), 0u);
    }

    // The lookup of a service that never answers ends with the object: the destructor cancels
    // the download and waits for its thread, so the connection is closed once it returns.
    void destroyingDuringTheLookupEndsIt()
    {
        LookupServer server({}, false);
        auto rating = std::make_unique<RatingLink>(RatingAddresses { server.address(), {} });
        rating->applicationLaunched();
        QTRY_COMPARE_WITH_TIMEOUT(server.connections, 1, kLookupWaitMs);
        rating.reset();
        QTRY_COMPARE_WITH_TIMEOUT(server.closedConnections, 1, kLookupWaitMs);
        QCOMPARE(server.requests.size(), 0);
    }

    void ratingsURL_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<quint64>("identifier");
        QTest::addColumn<QString>("expected");

        QTest::newRow("identifier filled in") << "https://example.org/app/%1/rate" << quint64(12345)
                                              << "https://example.org/app/12345/rate";
        QTest::newRow("every placeholder")
            << "http://example.org/id%1?app=%1" << quint64(7) << "http://example.org/id7?app=7";
        QTest::newRow("placeholder without identifier")
            << "https://example.org/app/%1/rate" << quint64(0) << QString();
        QTest::newRow("fixed page without identifier")
            << "https://example.org/rate" << quint64(0) << "https://example.org/rate";
        QTest::newRow("fixed page with identifier")
            << " https://example.org/rate " << quint64(9) << "https://example.org/rate";
        QTest::newRow("none") << QString() << quint64(9) << QString();
        QTest::newRow("store scheme")
            << "appstore://store.example/app/id%1" << quint64(9) << QString();
        QTest::newRow("local file") << "file:///tmp/rate.html" << quint64(0) << QString();
        QTest::newRow("no host") << "https:///rate/%1" << quint64(9) << QString();
    }

    void ratingsURL()
    {
        QFETCH(QString, page);
        QFETCH(quint64, identifier);
        QFETCH(QString, expected);
        RatingLink rating({ {}, page });
        rating.setAppStoreID(identifier);
        int calls = 0;
        QUrl opened;
        rating.openUrl = [&](const QUrl& url) {
            ++calls;
            opened = url;
            return true;
        };
        const std::optional<QUrl> url = rating.ratingsURL();
        QCOMPARE(url.has_value(), !expected.isEmpty());
        rating.RateApplicationAction();
        QCOMPARE(calls, expected.isEmpty() ? 0 : 1);
        if (url) {
            QCOMPARE(url->toString(), expected);
            QCOMPARE(opened, *url);
        }
    }

    // The rating command has an address only once it can open one: a page with "%1" waits for
    // the lookup, which tells its end on the main thread, found or not.
    void theRatingPageIsToldWhenTheLookupEnds_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        const QString needsIdentifier = "https://example.org/app/%1/rate";
        QTest::newRow("found") << httpAnswer(kMatchingAnswer) << needsIdentifier << false << true;
        QTest::newRow("not found")
            << httpAnswer(kMatchingAnswer, "404 Not Found") << needsIdentifier << false << false;
        QTest::newRow("another program")
            << httpAnswer(json(R"({'bundleId':'org.kestrane.other','trackId':1,'x':1})"))
            << needsIdentifier << false << false;
        QTest::newRow("fixed page")
            << httpAnswer(kMatchingAnswer) << "https://example.org/rate" << true << true;
    }

    void theRatingPageIsToldWhenTheLookupEnds()
    {
        QFETCH(QByteArray, response);
        QFETCH(QString, page);
        QFETCH(bool, before);
        QFETCH(bool, after);
        LookupServer server({ response });
        RatingLink rating({ server.address(), page });
        QCOMPARE(rating.hasRatingPage(), before);
        int told = 0;
        bool onThisThread = false;
        rating.ratingPageChanged = [&] {
            ++told;
            onThisThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            QCOMPARE(rating.hasRatingPage(), after);
        };
        rating.applicationLaunched();
        QTRY_COMPARE_WITH_TIMEOUT(told, 1, kLookupWaitMs);
        QVERIFY(onThisThread);
        QCOMPARE(rating.hasRatingPage(), after);
        QTest::qWait(10);
        QCOMPARE(told, 1);
    }

    // An end not told before the object goes is never told.
    void noWordAfterTheObjectWent()
    {
        // Nobody listens there: the lookup ends without this thread's help.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        int told = 0;
        auto rating = std::make_unique<RatingLink>(
            RatingAddresses { address, "https://example.org/app/%1" });
        rating->ratingPageChanged = [&] { ++told; };
        rating->applicationLaunched();
        const QDeadlineTimer deadline(kLookupWaitMs);
        while (rating->lookupInProgress() && !deadline.hasExpired())
            QThread::msleep(5);
        QVERIFY(!rating->lookupInProgress());
        rating.reset();
        QTest::qWait(10);
        QCOMPARE(told, 0);
    }

private:
    QTemporaryDir m_config;
};

int main(int argc, char** argv)
{
    // A fixed locale, so that the lookup asks for a known country.
    qputenv("LC_ALL", "pt_BR.UTF-8");
    QCoreApplication application(argc, argv);
    RatingLinkTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RatingLinkTest.moc"
