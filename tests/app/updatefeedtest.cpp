/*
 * Runs the feed parser, the feed reader and the update checker against a scripted local service
 * and checks which version is offered, what the prompt shows and which notifications arrive in
 * which order. A row's items become XML in feedOf, scriptFeed hands that XML to the service, and a
 * reader with a checker attached runs a cycle over it. Timers, opened pages and the focus question
 * go through the seams into members of the test class, so a test decides when a timer fires and
 * can read back which page was opened. The service and the defaults are shared by the whole run,
 * so init clears what an earlier test or row left in them. A reader has to be started before it
 * accepts a check.
 */
#include "updatefeed.h"
#include "appconfig.h"
#include "devservice.h"
#include "recordingstate.h"
#include "servicefixture.h"
#include "testenv.h"
#include "updatechecker.h"
#include "updatefeedreader.h"
#include "userdefaults.h"

#include <QSignalSpy>

#include <optional>

using Answer = DevService::Answer;

namespace {

// The page expected wherever an item's own link is not taken. The tests hand it to the state
// beforehand, so seeing it opened means the fallback was used.
const QUrl startPage(QStringLiteral("https://service.example/app/mac"));

// Every field is text, so that a row can leave an element out or give a build that is no number. A
// null title, or an empty string in another field, leaves its element out of the feed.
struct FeedItem {
    QString title;
    QString version;
    QString build;
    QString channel;
    QString link;
};

// An empty list still gives a complete channel, which the parser reads as zero items and not as a
// failure.
QByteArray feedOf(const QList<FeedItem> &items)
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<rss version=\"2.0\" xmlns:lm=\"urn:lumaro:appcast\"><channel><title>Updates</title>\n";
    for (const FeedItem &item : items) {
        feed += "<item>";
        // Tested for null, not for empty: QString() leaves the element out, while an empty but
        // non-null title would still be written.
        if (!item.title.isNull())
            feed += "<title>" + item.title.toHtmlEscaped().toUtf8() + "</title>";
        // Title and link are escaped because a link may hold an ampersand. Version, build and
        // channel go in as they are, so rows must keep markup characters out of them.
        if (!item.link.isEmpty())
            feed += "<link>" + item.link.toHtmlEscaped().toUtf8() + "</link>";
        if (!item.version.isEmpty())
            feed += "<lm:version>" + item.version.toUtf8() + "</lm:version>";
        if (!item.build.isEmpty())
            feed += "<lm:build>" + item.build.toUtf8() + "</lm:build>";
        if (!item.channel.isEmpty())
            feed += "<lm:channel>" + item.channel.toUtf8() + "</lm:channel>";
        feed += "</item>\n";
    }
    return feed + "</channel></rss>\n";
}

// The reader's notifications as they arrive, passed on to the application's side.
class RecordingDelegate : public UpdateFeedReader::Delegate {
public:
    // Keeps a reference to the checker, which therefore has to outlive this object.
    explicit RecordingDelegate(UpdateChecker &inner)
        : m_inner(inner)
    {
    }

    // One entry per notification, such as "found 2.0" or "finished", followed by domain and code
    // when there was an error. Tests compare the whole list, so an additional, absent or reordered
    // call fails.
    QStringList log;

    // The questions the reader asks are answered by the checker and leave no entry, so the log
    // holds notifications alone.
    QUrl feedURL() const override { return m_inner.feedURL(); }
    QSet<QString> allowedChannels() const override { return m_inner.allowedChannels(); }
    Choice bestValidUpdate(const QList<UpdateItem> &items) const override { return m_inner.bestValidUpdate(items); }
    bool showsScheduledUpdate(bool immediateFocus) const override
    {
        return m_inner.showsScheduledUpdate(immediateFocus);
    }
    QUrl downloadPage(const UpdateItem &item) const override { return m_inner.downloadPage(item); }
    void didFindValidUpdate(const UpdateItem &item) override
    {
        // Logged before it is passed on, here and in the other notifications, so whatever the
        // checker sets off in turn is logged after its cause.
        log.append(QStringLiteral("found ") + item.displayVersion);
        m_inner.didFindValidUpdate(item);
    }
    void willShowUpdate(const UpdateItem &item) override
    {
        log.append(QStringLiteral("will show ") + item.displayVersion);
        m_inner.willShowUpdate(item);
    }
    void didNotFindUpdate() override
    {
        log.append(QStringLiteral("not found"));
        m_inner.didNotFindUpdate();
    }
    void didFinishUpdateCycle(const std::optional<UpdateError> &error) override
    {
        log.append(error ? QStringLiteral("finished %1 %2").arg(error->domain).arg(error->code)
                         : QStringLiteral("finished"));
        m_inner.didFinishUpdateCycle(error);
    }

private:
    UpdateChecker &m_inner;
};

}

// Lets a row carry the list through QVariant. It has to stand outside the unnamed namespace,
// because the macro specialises a Qt template, and ahead of the first addColumn that uses the
// type.
Q_DECLARE_METATYPE(QList<FeedItem>)

// The update feed: how it is read, which item it offers, and what the reader tells
// the application and the user, in which order.
class UpdateFeedTest : public QObject {
    Q_OBJECT
private:
    ServiceFixture m_fixture;
    // Borrowed from m_fixture and set once in initTestCase.
    DevService *m_service = nullptr;
    // The shared configuration points at the value in here, so it has to stay filled while a test
    // runs.
    std::optional<AppConfig> m_config;
    // Filled both by the reader's open seam and by the checker's callback, so a list with one
    // entry shows that only one of the two opened a page.
    QList<QUrl> m_opened;
    // The full history of delays asked for. m_timers gets its callback at the same moment, but
    // tests take callbacks out to fire them, so the two lists differ in length later on.
    QList<std::chrono::milliseconds> m_scheduled;
    QList<std::function<void()>> m_timers;
    // Read when the reader asks, not when it is built.
    bool m_inFocus = true;

    // Replaces the shared configuration with version 1.0 at the given build. With pdf set it also
    // carries a URL scheme, and the pdf rows of bestItem then expect only "LumaroPDF " titles to
    // be offered.
    void configure(const QString &build, bool pdf)
    {
        QVariantMap info { { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0") },
                           { QStringLiteral("CFBundleVersion"), build } };
        if (pdf)
            info.insert(QStringLiteral("LMURLScheme"), QStringLiteral("lumaropdf"));
        m_config.emplace(info, QUrl(QStringLiteral("https://service.example")));
        AppConfig::setShared(&*m_config);
    }

    // The lambdas capture this test object, so a reader built with them must not outlive it. A
    // scheduled callback is merely stored and runs when a test calls it.
    UpdateFeedReader::Seams seams()
    {
        return { .schedule =
                     [this](std::chrono::milliseconds delay, std::function<void()> fire) {
                         m_scheduled.append(delay);
                         m_timers.append(std::move(fire));
                     },
                 .open = [this](const QUrl &url) { m_opened.append(url); },
                 .inFocus =
                     [this] {
                         return m_inFocus;
                     } };
    }

    // Counts since the last clearRequests, which init calls. Each comparison adds 0 or 1.
    int feedRequests()
    {
        int count = 0;
        for (const DevService::Request &request : m_service->requests())
            count += request.path == QLatin1String("/api/app/appcast");
        return count;
    }

    void scriptFeed(const QByteArray &feed, int status = 200)
    {
        m_service->scriptAnswer(QStringLiteral("/api/app/appcast"),
                                Answer { status, { { "Content-Type", "application/rss+xml" } }, feed });
    }

private Q_SLOTS:
    // When the service does not start, Qt Test runs none of the test functions, so they can use
    // m_service without checking it.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        m_service = &m_fixture.service();
    }

    // Runs ahead of each test function and each data row. Build 100 is the baseline for the feeds:
    // an item with build 200 is newer, one with build 100 is not.
    void init()
    {
        configure(QStringLiteral("100"), false);
        // bestItem writes this key into defaults that all tests share. Left in place, it would
        // offer beta items to the tests that follow.
        m_fixture.defaults().remove(QStringLiteral("LMBetaChannel"));
        m_service->clearRequests();
        m_service->clearScriptedAnswers();
        m_opened.clear();
        m_scheduled.clear();
        m_timers.clear();
        m_inFocus = true;
    }

    // An item count of -1 marks a document the parser refuses, as opposed to 0 for a valid feed
    // without items.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("items");

        QTest::newRow("two items") << feedOf(
            { { "Lumaro 2.0", "2.0", "200", {}, {} }, { "Lumaro 2.1", "2.1", "210", "beta", {} } })
                                   << 2;
        QTest::newRow("no items") << feedOf({}) << 0;
        // Well-formed XML, so it is refused for its root element and not for its syntax.
        QTest::newRow("not RSS") << QByteArray("<feed><entry/></feed>") << -1;
        QTest::newRow("no channel") << QByteArray("<rss version=\"2.0\"></rss>") << -1;
        // The title is never closed. The error comes after an item has begun, so this row also
        // rules out returning what was read up to that point.
        QTest::newRow("broken XML") << QByteArray("<rss><channel><item><title>Lumaro 2.0</item></channel></rss>") << -1;
        QTest::newRow("HTML page") << QByteArray("<!doctype html><html><body>Not found</body></html>") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }

    void parse()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, items);

        const std::optional<QList<UpdateItem>> parsed = UpdateFeed::parse(document);

        QCOMPARE(parsed ? int(parsed->size()) : -1, items);
    }

    // Items keep the order of the feed, and one without a usable build stays in the list: all
    // three come back here. Leaving such an item out is up to the later choice, as the row "item
    // without a build skipped" shows.
    void parseFields()
    {
        const auto parsed = UpdateFeed::parse(feedOf({ { "Lumaro 2.1", "2.1 beta", "210", "beta", "https://h/app/mac" },
                                                       { "Lumaro 2.2", {}, "220", {}, {} },
                                                       { "Lumaro 2.3", "2.3", "2.3", {}, {} } }));
        QVERIFY(parsed);
        QCOMPARE(parsed->size(), 3);
        QCOMPARE(parsed->at(0),
                 (UpdateItem { "Lumaro 2.1", "2.1 beta", 210, "beta", QUrl(QStringLiteral("https://h/app/mac")) }));
        // Without a display version the build stands in for it.
        QCOMPARE(parsed->at(1).displayVersion, QStringLiteral("220"));
        // A build that is no whole number cannot be compared.
        QCOMPARE(parsed->at(2).build, std::nullopt);
    }

    // The offered column is the display version of the expected item, or empty when nothing may be
    // offered. A title has to begin with the edition's name and a space.
    void bestItem_data()
    {
        QTest::addColumn<QList<FeedItem>>("items");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("beta");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("offered");

        const FeedItem stable { "Lumaro 2.0", "2.0", "200", {}, {} };
        const FeedItem older { "Lumaro 1.9", "1.9", "190", {}, {} };
        const FeedItem beta { "Lumaro 2.1 beta", "2.1 beta", "210", "beta", {} };
        const FeedItem nightly { "Lumaro 2.2 nightly", "2.2 nightly", "220", "nightly", {} };
        const FeedItem pdfStable { "LumaroPDF 2.0", "2.0", "200", {}, {} };
        const FeedItem pdfOlder { "LumaroPDF 1.9", "1.9", "190", {}, {} };

        // Builds 190 and 200 are both above 100 and the lower one comes first, so taking the first
        // newer item would wrongly give 1.9.
        QTest::newRow("highest build, not the first") << QList<FeedItem> { older, stable } << false << false << "100"
                                                      << "2.0";
        QTest::newRow("beta left out by default") << QList<FeedItem> { stable, beta } << false << false << "100"
                                                  << "2.0";
        QTest::newRow("beta offered on the beta channel") << QList<FeedItem> { stable, beta } << false << true << "100"
                                                          << "2.1 beta";
        // The beta channel is on and 220 is the highest build, yet the item is passed over,
        // because being on beta opens no other channel.
        QTest::newRow("unknown channel never offered") << QList<FeedItem> { stable, nightly } << false << true << "100"
                                                       << "2.0";
        // The highest build equals the installed one, and equal does not count as newer.
        QTest::newRow("nothing newer than this build") << QList<FeedItem> { older, stable } << false << false << "200"
                                                       << "";
        // The dotted build is the installed one here, not the feed's. Counted as 0 it is below
        // 190, so 1.9 is offered.
        QTest::newRow("dotted build counts as 0") << QList<FeedItem> { older } << false << false << "1.9.0"
                                                  << "1.9";
        // One title of the other edition spoils the whole feed: 2.0 would be offered if its item
        // stood alone.
        QTest::newRow("mixed editions offer nothing")
            << QList<FeedItem> { stable, pdfStable } << false << false << "100"
            << "";
        QTest::newRow("other edition's item first") << QList<FeedItem> { pdfOlder, stable } << false << false << "100"
                                                    << "";
        QTest::newRow("pdf edition") << QList<FeedItem> { pdfOlder, pdfStable } << true << false << "100"
                                     << "2.0";
        QTest::newRow("pdf edition refuses the full one") << QList<FeedItem> { stable } << true << false << "100"
                                                          << "";
        QTest::newRow("prefix needs its space")
            << QList<FeedItem> { { "LumaroX 3.0", "3.0", "300", {}, {} } } << false << false << "100"
            << "";
        // An item without a title also spoils the feed, even though the stable item beside it
        // would do.
        QTest::newRow("item without a title")
            << QList<FeedItem> { stable, { QString(), "3.0", "300", {}, {} } } << false << false << "100"
            << "";
        // Unlike a title, an absent build rules out just its own item, so 2.0 is still offered.
        QTest::newRow("item without a build skipped")
            << QList<FeedItem> { stable, { "Lumaro 3.0", "3.0", {}, {}, {} } } << false << false << "100"
            << "2.0";
        QTest::newRow("empty feed") << QList<FeedItem> {} << false << false << "100"
                                    << "";
    }

    // Through the whole cycle against the stand-in: the feed is fetched, read, and the
    // offered item reaches the state and the prompt.
    void bestItem()
    {
        QFETCH(QList<FeedItem>, items);
        QFETCH(bool, pdf);
        QFETCH(bool, beta);
        QFETCH(QString, build);
        QFETCH(QString, offered);
        // Takes the place of the configuration from init, and comes before the reader and the
        // checker are built.
        configure(build, pdf);
        m_fixture.defaults().setValue(QStringLiteral("LMBetaChannel"), beta);
        scriptFeed(feedOf(items));
        RecordingState state;
        state.preset({}, false, startPage);
        UpdateFeedReader reader(seams());
        // Declared after the state and the reader it is given, so it is destroyed before either of
        // them.
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });
        // Without this the check below would be ignored, as stoppedReaderNeverReadsTheFeed shows.
        // The timer it asks for is recorded and does not fire.
        reader.start();

        reader.checkForUpdates();
        // The answer arrives through the event loop, which QTRY_VERIFY keeps running until the
        // session ends.
        QTRY_VERIFY(!reader.sessionInProgress());

        QCOMPARE(state.available(), offered);
        QCOMPARE(reader.prompt()->kind(), offered.isEmpty() ? UpdatePrompt::Kind::upToDate : UpdatePrompt::Kind::found);
        QCOMPARE(feedRequests(), 1);
    }

    // A cycle that found an update finishes without an error. The other codes are 1001 for nothing
    // newer, 1002 for a feed that could not be fetched and 1000 for one that could not be read.
    void notifications_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<bool>("inFocus");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<UpdatePrompt::Kind>("prompt");

        const QByteArray newer = feedOf({ { "Lumaro 2.0", "2.0", "200", {}, {} } });
        const QByteArray same = feedOf({ { "Lumaro 1.0", "1.0", "100", {}, {} } });
        const QString domain = UpdateFeedReader::errorDomain;
        // Out of focus on purpose: a check the user asked for shows its result all the same.
        QTest::newRow("found by the user")
            << 200 << newer << true << false << QStringList { "found 2.0", "will show 2.0", "finished" }
            << UpdatePrompt::Kind::found;
        QTest::newRow("found in the background, in front")
            << 200 << newer << false << true << QStringList { "found 2.0", "will show 2.0", "finished" }
            << UpdatePrompt::Kind::found;
        // The update is found and reported, but "will show" stays out of the log and the prompt
        // stays hidden.
        QTest::newRow("found in the background, behind")
            << 200 << newer << false << false << QStringList { "found 2.0", "finished" } << UpdatePrompt::Kind::hidden;
        QTest::newRow("not found by the user")
            << 200 << same << true << true << QStringList { "not found", "finished " + domain + " 1001" }
            << UpdatePrompt::Kind::upToDate;
        // The notifications match those of a user's check. Just the prompt differs, as a
        // background check does not announce that there is nothing new.
        QTest::newRow("not found in the background")
            << 200 << same << false << true << QStringList { "not found", "finished " + domain + " 1001" }
            << UpdatePrompt::Kind::hidden;
        // Neither "found" nor "not found" is logged, because a failed fetch says nothing about
        // versions.
        QTest::newRow("feed unreachable")
            << 503 << QByteArray("busy") << true << true << QStringList { "finished " + domain + " 1002" }
            << UpdatePrompt::Kind::failed;
        QTest::newRow("feed unreadable") << 200 << QByteArray("<html/>") << true << true
                                         << QStringList { "finished " + domain + " 1000" }
                                         << UpdatePrompt::Kind::failed;
        QTest::newRow("feed unreadable in the background")
            << 200 << QByteArray("<html/>") << false << true << QStringList { "finished " + domain + " 1000" }
            << UpdatePrompt::Kind::hidden;
    }

    void notifications()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, feed);
        QFETCH(bool, userInitiated);
        QFETCH(bool, inFocus);
        QFETCH(QStringList, log);
        QFETCH(UpdatePrompt::Kind, prompt);
        // Has to be set before the check starts, since the reader asks during the cycle.
        m_inFocus = inFocus;
        scriptFeed(feed, status);
        RecordingState state;
        state.preset({}, false, startPage);
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });
        RecordingDelegate delegate(checker);
        // Set after the checker is built, so that the reader reports to the recorder, which passes
        // each call on to the checker.
        reader.setDelegate(&delegate);
        reader.start();

        if (userInitiated)
            reader.checkForUpdates();
        else
            reader.checkInBackground();
        QTRY_VERIFY(!reader.sessionInProgress());

        QCOMPARE(delegate.log, log);
        QCOMPARE(reader.prompt()->kind(), prompt);
        // A failed feed leaves the version unknown, so the version check runs instead.
        const bool failed
            = log.constLast().endsWith(QLatin1String(" 1000")) || log.constLast().endsWith(QLatin1String(" 1002"));
        // The version check is a request of its own and may still be running when the feed session
        // has ended. Counting before it is done could miss it.
        QTRY_VERIFY(!checker.isCheckingVersion());
        int versionRequests = 0;
        for (const DevService::Request &request : m_service->requests())
            versionRequests += request.path == QLatin1String("/api/app/version");
        QCOMPARE(versionRequests, failed ? 1 : 0);
        // The recorder was declared last and is destroyed first. The reader gets the checker back
        // so that it is not left pointing at a destroyed delegate.
        reader.setDelegate(&checker);
    }

    void downloadPage_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QUrl>("page");

        QTest::newRow("https link") << "https://dl.example/lumaro" << QUrl(QStringLiteral("https://dl.example/lumaro"));
        // A link that names a local file must not be opened, nor one with the application's own
        // scheme in the next row. Both lead to the start page.
        QTest::newRow("file link") << "file:///usr/bin/env" << startPage;
        QTest::newRow("own scheme") << "lumaro://open?path=/etc/passwd" << startPage;
        // feedOf writes no link element for an empty string, so the item arrives without one.
        QTest::newRow("no link") << "" << startPage;
    }

    // The found version's button leads to its page only when that page is safe to
    // hand to the browser.
    void downloadPage()
    {
        QFETCH(QString, link);
        QFETCH(QUrl, page);
        scriptFeed(feedOf({ { "Lumaro 2.0", "2.0", "200", {}, link } }));
        RecordingState state;
        state.preset({}, false, startPage);
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });
        reader.start();
        reader.checkForUpdates();
        QTRY_VERIFY(!reader.sessionInProgress());
        // Checked first, because the button only leads to a download when the prompt shows a found
        // version.
        QCOMPARE(reader.prompt()->kind(), UpdatePrompt::Kind::found);

        reader.prompt()->accept();

        QCOMPARE(m_opened, QList<QUrl> { page });
        QCOMPARE(reader.prompt()->kind(), UpdatePrompt::Kind::hidden);
    }

    void schedule()
    {
        RecordingState state;
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });

        reader.start();
        // A second start must not plan a second timer, so one delay is expected below.
        reader.start();
        QCOMPARE(m_scheduled, (QList<std::chrono::milliseconds> { UpdateFeedReader::firstCheckDelay }));
        QVERIFY(UpdateFeedReader::firstCheckDelay <= std::chrono::minutes(1));
        QCOMPARE(feedRequests(), 0);

        // The callback is taken out before it runs, because running it adds the timer for the next
        // day to the same list. Afterwards that timer is the only one left.
        m_timers.takeFirst()();
        QVERIFY(reader.sessionInProgress());
        QTRY_VERIFY(!reader.sessionInProgress());
        QCOMPARE(feedRequests(), 1);
        // Firing the first timer planned the next one a day later. The outer parentheses keep the
        // macro from splitting the list at its comma.
        QCOMPARE(m_scheduled,
                 (QList<std::chrono::milliseconds> { UpdateFeedReader::firstCheckDelay, std::chrono::hours(24) }));

        // A check still running when the day is up is not doubled, and the next day is
        // planned all the same.
        reader.checkForUpdates();
        // Fires while the user's check is running. Requests go from 1 to 2 for the user's check
        // alone, and delays from 2 to 3 for the following day.
        m_timers.takeFirst()();
        QTRY_VERIFY(!reader.sessionInProgress());
        QCOMPARE(feedRequests(), 2);
        QCOMPARE(m_scheduled.size(), 3);
    }

    void stoppedReaderNeverReadsTheFeed()
    {
        RecordingState state;
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });

        QVERIFY(!reader.canCheckForUpdates());
        reader.checkForUpdates();
        reader.checkInBackground();

        // Can be checked at once: schedule shows that a check which is accepted has its session in
        // progress as soon as the call returns.
        QVERIFY(!reader.sessionInProgress());
        QVERIFY(m_scheduled.isEmpty());
        QCOMPARE(feedRequests(), 0);
    }

    void automaticDownloadSettingIsKept()
    {
        UpdateFeedReader reader(seams());
        QSignalSpy spy(&reader, &UpdateFeedReader::automaticallyDownloadsUpdatesChanged);
        QVERIFY(!reader.automaticallyDownloadsUpdates());

        reader.setAutomaticallyDownloadsUpdates(true);
        // Setting the same value again must not signal a change, so the spy counts 1.
        reader.setAutomaticallyDownloadsUpdates(true);

        QCOMPARE(spy.count(), 1);
        // A second reader sees the value, so it was stored outside the first one.
        QVERIFY(UpdateFeedReader(seams()).automaticallyDownloadsUpdates());
        // init does not reset this setting, so it is put back here for the tests that follow.
        reader.setAutomaticallyDownloadsUpdates(false);
    }
};

// The .moc file included below is needed because the Q_OBJECT class is defined in a .cpp file.
LUMARO_TEST_MAIN(UpdateFeedTest)
#include "updatefeedtest.moc"
