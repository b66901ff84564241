/*
 * Starts a DevService inside the test process and checks over HTTP what it answers for the version
 * check, the RSS update feed and the web pages. init() gives each test row a new service and
 * cleanup() destroys it, while the temporary folder and the network manager live as long as the
 * test object. Requests are built with url() and sent with send(), which waits for the reply; feed
 * bodies then go through feedItems(). Most checks are table driven: a _data function holds the
 * rows and the function of the same name runs once per row.
 */
#include "devservice.h"
#include "servicetesting.h"
#include "testenv.h"
#include "updates.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <memory>

using namespace ServiceTesting;

namespace {

// A field stays an empty string when the item has no such element. appcast() relies on that: an
// empty channel marks the entry offered to everyone on the default channel.
struct FeedItem {
    QString title;
    QString channel;
    QString link;
};

// Reads the feed as a stream of tokens, filling one item at a time and storing it at its end tag.
// name() leaves out any namespace prefix, so a prefixed channel element matches as well.
QList<FeedItem> feedItems(const QByteArray &feed)
{
    QList<FeedItem> items;
    QXmlStreamReader xml(feed);
    FeedItem current;
    // In RSS the element around the items is itself called channel and has its own title and link.
    // Without this flag readElementText() would run on that outer element, meet child elements and
    // raise a parse error.
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("item")) {
            // Start from empty fields, or a channel read for the previous item would carry over to
            // an item that has none.
            current = {};
            inItem = true;
        } else if (inItem && xml.isStartElement() && xml.name() == QLatin1String("title")) {
            current.title = xml.readElementText();
        } else if (inItem && xml.isStartElement() && xml.name() == QLatin1String("channel")) {
            current.channel = xml.readElementText();
        } else if (inItem && xml.isStartElement() && xml.name() == QLatin1String("link")) {
            current.link = xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("item")) {
            items.append(current);
            inItem = false;
        }
    }
    // A feed that breaks off or is malformed gives no items at all, so the caller's size check
    // fails even if the entries before the error were readable.
    return xml.hasError() ? QList<FeedItem> {} : items;
}

}

// The stand-in's version check, update feed and web pages.
class DevUpdatesTest : public QObject {
    Q_OBJECT
private:
    // Shared by all cases, so each new service opens the same data folder as the one before it.
    QTemporaryDir m_dir;
    std::unique_ptr<DevService> m_service;
    QNetworkAccessManager m_network;

    // The argument starts with a slash, so it replaces the path of the base URL and keeps scheme,
    // host and port. Needs a started service.
    QUrl url(const QString &pathAndQuery) const { return m_service->baseUrl().resolved(QUrl(pathAndQuery)); }

private Q_SLOTS:
    void init()
    {
        DevService::Options options;
        options.dataFolder = m_dir.filePath(QStringLiteral("data"));
        m_service = std::make_unique<DevService>(options);
        // When this check fails, Qt Test skips the test function, so the tests can use m_service
        // without checking it.
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
    }

    // Destroys the service before the next init() creates another one on the same data folder.
    void cleanup() { m_service.reset(); }

    void version_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("build");
        QTest::addColumn<qint64>("minimumBuild");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("required");

        QTest::newRow("full edition, stable") << "channel=stable" << QByteArray("100") << qint64(0) << 200 << "mac"
                                              << "2.0" << false;
        QTest::newRow("pdf edition, beta") << "channel=beta&app=pdf" << QByteArray("100") << qint64(0) << 200 << "pdf"
                                           << "2.1 beta" << false;
        // The minimum is inclusive: build 100 under a minimum of 150 must update, while build 150
        // in the next row need not. A request that names no build counts as too old once a minimum
        // is set.
        QTest::newRow("build below the minimum") << "channel=stable" << QByteArray("100") << qint64(150) << 200 << "mac"
                                                 << "2.0" << true;
        QTest::newRow("build at the minimum") << "channel=stable" << QByteArray("150") << qint64(150) << 200 << "mac"
                                              << "2.0" << false;
        QTest::newRow("no build with a minimum") << "channel=stable" << QByteArray() << qint64(150) << 200 << "mac"
                                                 << "2.0" << true;
        // For the refused queries only the status counts. version() returns before it reads the
        // last three columns, so they are just fillers.
        QTest::newRow("unknown edition") << "channel=stable&app=win" << QByteArray("100") << qint64(0) << 400 << ""
                                         << "" << false;
        QTest::newRow("unknown channel") << "channel=nightly" << QByteArray("100") << qint64(0) << 400 << ""
                                         << "" << false;
    }

    void version()
    {
        QFETCH(QString, query);
        QFETCH(QByteArray, build);
        QFETCH(qint64, minimumBuild);
        QFETCH(int, status);
        QFETCH(QString, app);
        QFETCH(QString, latest);
        QFETCH(bool, required);
        m_service->setMinimumBuild(minimumBuild);
        Headers headers;
        // An empty build means the header is left out, not sent with an empty value.
        if (!build.isEmpty())
            headers.append({ "X-App-Build", build });

        const Reply reply = send(m_network, "GET", url(QStringLiteral("/api/app/version?") + query), headers);

        QCOMPARE(reply.status, status);
        if (status != 200)
            return;
        const QJsonObject answer = reply.json();
        QCOMPARE(answer.value(QStringLiteral("app")).toString(), app);
        QCOMPARE(answer.value(QStringLiteral("required")).toBool(), required);
        QCOMPARE(answer.value(QStringLiteral("latest")).toObject().value(QStringLiteral("version")).toString(), latest);
        // Compares the path alone, because the host and port of the link can differ from run to
        // run.
        QCOMPARE(QUrl(answer.value(QStringLiteral("download")).toString()).path(),
                 app == QLatin1String("pdf") ? QStringLiteral("/app/pdf") : QStringLiteral("/app/mac"));
    }

    // An application too old for the other endpoints still reads its feed.
    void feedIsServedToOldBuilds()
    {
        // Build 100 is below this minimum. The second request shows that the limit is really in
        // force: the tools endpoint answers 426 (Upgrade Required) to the same header with which
        // the feed answers 200.
        m_service->setMinimumBuild(150);

        const Reply reply
            = send(m_network, "GET", url(QStringLiteral("/api/app/appcast?lang=en")), { { "X-App-Build", "100" } });

        QCOMPARE(reply.status, 200);
        QCOMPARE(
            send(m_network, "GET", url(QStringLiteral("/api/app/tools?lang=en")), { { "X-App-Build", "100" } }).status,
            426);
    }

    void appcast_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("linkPath");

        // The space at the end of the prefix tells the editions apart: "LumaroPDF 2.0" starts with
        // "Lumaro" but not with "Lumaro ".
        QTest::newRow("full edition") << "lang=en"
                                      << "Lumaro "
                                      << "/app/mac";
        QTest::newRow("pdf edition") << "lang=en&app=pdf"
                                     << "LumaroPDF "
                                     << "/app/pdf";
        QTest::newRow("french") << "lang=fr"
                                << "Lumaro "
                                << "/fr/app/mac";
    }

    void appcast()
    {
        QFETCH(QString, query);
        QFETCH(QString, prefix);
        QFETCH(QString, linkPath);

        const Reply reply = send(m_network, "GET", url(QStringLiteral("/api/app/appcast?") + query));

        QCOMPARE(reply.status, 200);
        QVERIFY(reply.header("Content-Type").startsWith("application/rss+xml"));
        const QList<FeedItem> items = feedItems(reply.body);
        // Also catches a malformed feed, for which feedItems() returns an empty list. Without it
        // the loop below would have nothing to check.
        QCOMPARE(items.size(), 2);
        QStringList channels;
        for (const FeedItem &item : items) {
            QVERIFY2(item.title.startsWith(prefix), qPrintable(item.title));
            QCOMPARE(QUrl(item.link).path(), linkPath);
            channels.append(item.channel);
        }
        // Order matters here: the entry without a channel comes first, then the beta. The extra
        // parentheses keep the macro from splitting its arguments at the comma inside the braces.
        QCOMPARE(channels, (QStringList { QString(), QStringLiteral("beta") }));
    }

    void scriptedFeedWins()
    {
        // The scripted answer is used up by one request: the first call gets the 503, the second
        // gets the regular feed again.
        m_service->scriptAnswer(QStringLiteral("/api/app/appcast"), DevService::Answer::html(503, "busy"));

        QCOMPARE(send(m_network, "GET", url(QStringLiteral("/api/app/appcast?lang=en"))).status, 503);
        QCOMPARE(send(m_network, "GET", url(QStringLiteral("/api/app/appcast?lang=en"))).status, 200);
    }

    void pages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("title");

        QTest::newRow("download page") << "/app/mac" << 200 << QByteArray("Download Lumaro");
        QTest::newRow("pdf download page") << "/app/pdf" << 200 << QByteArray("Download LumaroPDF");
        QTest::newRow("help") << "/support" << 200 << QByteArray("Lumaro Help");
        QTest::newRow("contact") << "/contact" << 200 << QByteArray("Contact Support");
        QTest::newRow("french download page") << "/fr/app/mac" << 200 << QByteArray("Télécharger Lumaro");
        QTest::newRow("french help") << "/fr/support" << 200 << QByteArray("Aide de Lumaro");
        QTest::newRow("french contact") << "/fr/contact" << 200 << QByteArray("Contacter l’assistance");
        // An unknown path under the language prefix must give 404 and not fall back to some other
        // page. Its title is not looked at.
        QTest::newRow("unknown page") << "/fr/pricing" << 404 << QByteArray();
    }

    void pages()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, title);

        const Reply reply = send(m_network, "GET", url(path));

        QCOMPARE(reply.status, status);
        if (status == 200) {
            QVERIFY(reply.header("Content-Type").startsWith("text/html"));
            // The title is compared as bytes, so the accented French titles match only if the page
            // is encoded like this source file. On failure the whole page is printed.
            QVERIFY2(reply.body.contains("<title>" + title + "</title>"), reply.body.constData());
        }
    }
};

LUMARO_TEST_MAIN(DevUpdatesTest)
#include "devupdatestest.moc"
