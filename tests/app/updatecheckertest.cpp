#include "updatechecker.h"
#include "appconfig.h"
#include "awaitcoro.h"
#include "devservice.h"
#include "recordingstate.h"
#include "servicefixture.h"
#include "systemlocale.h"
#include "testenv.h"
#include "updatefeedreader.h"
#include "userdefaults.h"

#include <QUrlQuery>

#include <optional>

using Answer = DevService::Answer;

namespace {
// Preset as the known download page, so a test can tell whether this earlier address or one from
// the answer was opened.
const QUrl startPage(QStringLiteral("https://service.example/app/mac"));

// JSON written with single quotes, which keeps the rows below readable.
QByteArray json(const char *text)
{
    // Replaces each single quote, so the text of a row cannot contain an apostrophe.
    return QByteArray(text).replace('\'', '"');
}
}

// The application's own version check and how it reacts to the feed reader: what is
// sent, which answers change the update state, and when the reader is used at all.
class UpdateCheckerTest : public QObject {
    Q_OBJECT
private:
    ServiceFixture m_fixture;
    // Borrowed from the fixture and null until initTestCase has run; the fixture owns the service.
    DevService *m_service = nullptr;
    // Lives in the test object because the shared configuration is a plain pointer to it. An
    // optional lets configure rebuild it in place.
    std::optional<AppConfig> m_config;
    // Filled by the checker's own opener and by the reader's open seam alike, so an empty list
    // means that neither opened a page.
    QList<QUrl> m_opened;
    QList<std::chrono::milliseconds> m_scheduled;

    // Call this before building a checker: it destroys the previous configuration, to which the
    // shared pointer still refers until the last line. The URL scheme entry is all that sets the
    // pdf edition apart here, and the origin is the production address that the start test
    // compares with the base address.
    void configure(const QString &build, bool pdf, const QUrl &origin = QUrl(QStringLiteral("https://service.example")))
    {
        QVariantMap info { { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0") },
                           { QStringLiteral("CFBundleVersion"), build } };
        if (pdf)
            info.insert(QStringLiteral("LMURLScheme"), QStringLiteral("lumaropdf"));
        m_config.emplace(info, origin);
        AppConfig::setShared(&*m_config);
    }

    // Replaces the reader's contact with the outside. A scheduled callback is dropped and only its
    // delay noted, so no timed check can disturb the request counts, and the application always
    // counts as being in front. The lambdas use this object, which must outlive the reader.
    UpdateFeedReader::Seams seams()
    {
        return { .schedule
                 = [this](std::chrono::milliseconds delay, std::function<void()>) { m_scheduled.append(delay); },
                 .open = [this](const QUrl &url) { m_opened.append(url); },
                 .inFocus =
                     [] {
                         return true;
                     } };
    }

    // Returns copies in the order of the service's log, so one test can count version and feed
    // requests separately.
    QList<DevService::Request> requestsFor(const QString &path)
    {
        QList<DevService::Request> found;
        for (const DevService::Request &request : m_service->requests()) {
            if (request.path == path)
                found.append(request);
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // On failure this returns before the service pointer is set; Qt Test then runs none of the
        // tests, so none of them meets the null pointer.
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        m_service = &m_fixture.service();
    }

    // Qt Test calls this before every test and every data row. It undoes what a row may leave
    // behind: another build or edition, another base address, a beta setting, or scripted answers
    // that were not used up.
    void init()
    {
        configure(QStringLiteral("100"), false);
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), m_service->baseUrl().toString());
        // Removed rather than set to false, so tests that do not touch the channel run with the
        // setting absent.
        m_fixture.defaults().remove(QStringLiteral("LMBetaChannel"));
        m_service->clearRequests();
        m_service->clearScriptedAnswers();
        m_opened.clear();
        m_scheduled.clear();
    }

    void versionRequest_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("beta");
        QTest::addColumn<QString>("channel");

        QTest::newRow("full edition, stable") << false << false << "stable";
        QTest::newRow("full edition, beta") << false << true << "beta";
        QTest::newRow("pdf edition, stable") << true << false << "stable";
        QTest::newRow("pdf edition, beta") << true << true << "beta";
    }

    void versionRequest()
    {
        QFETCH(bool, pdf);
        QFETCH(bool, beta);
        QFETCH(QString, channel);
        // A build other than the 100 from init, so the header check proves that the current
        // configuration is used.
        configure(QStringLiteral("417"), pdf);
        m_fixture.defaults().setValue(QStringLiteral("LMBetaChannel"), beta);
        RecordingState state;
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });

        TestCoro::await(checker.checkVersion());

        const QList<DevService::Request> requests = requestsFor(QStringLiteral("/api/app/version"));
        QCOMPARE(requests.size(), 1);
        const DevService::Request &request = requests.constFirst();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("channel")), channel);
        // The full edition leaves the parameter out altogether instead of sending it empty.
        QCOMPARE(request.query.hasQueryItem(QStringLiteral("app")), pdf);
        if (pdf)
            QCOMPARE(request.query.queryItemValue(QStringLiteral("app")), QStringLiteral("pdf"));
        QCOMPARE(request.header("X-App-Build"), QByteArray("417"));
        // The version check must go out without credentials.
        QVERIFY(!request.hasHeader("Authorization"));
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("available");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QList<QUrl>>("opened");

        // Build 200 serves two rows: an application at 100 is offered version 2.0, one at 300 is
        // not.
        const QByteArray newer = json("{'required': false, 'latest': {'version': '2.0', 'build': 200}}");
        QTest::newRow("newer build") << 200 << newer << "100" << false << "" << false << QStringList { "available=2.0" }
                                     << QList<QUrl> {};
        // Only a higher build counts as newer. With 100 against 100 the known version 1.5 is
        // neither replaced nor cleared.
        QTest::newRow("equal build keeps an earlier version")
            << 200 << json("{'required': false, 'latest': {'version': '2.0', 'build': 100}}") << "100" << false << "1.5"
            << false << QStringList {} << QList<QUrl> {};
        QTest::newRow("older build") << 200 << newer << "300" << false << "" << false << QStringList {}
                                     << QList<QUrl> {};
        // "1.2.3" is not a whole number and becomes 0, so even build 1 is newer and 1.3 is
        // offered.
        QTest::newRow("dotted build counts as 0")
            << 200 << json("{'required': false, 'latest': {'version': '1.3', 'build': 1}}") << "1.2.3" << false << ""
            << false << QStringList { "available=1.3" } << QList<QUrl> {};
        // Twenty digits do not fit into 64 bits. The build becomes 0 instead of some wrapped
        // value, and 1 is above 0.
        QTest::newRow("overflowing build counts as 0")
            << 200 << json("{'required': false, 'latest': {'version': '1.3', 'build': 1}}") << "99999999999999999999"
            << false << "" << false << QStringList { "available=1.3" } << QList<QUrl> {};
        // "+150" is read as 150, and 120 is not above it. Were it counted as 0 like the rows
        // before, 1.3 would be offered.
        QTest::newRow("signed build is a number")
            << 200 << json("{'required': false, 'latest': {'version': '1.3', 'build': 120}}") << "+150" << false << ""
            << false << QStringList {} << QList<QUrl> {};
        // The edition is checked before anything is applied: even the required flag of an answer
        // for the other edition has no effect.
        QTest::newRow("full edition ignores a pdf answer")
            << 200 << json("{'required': true, 'app': 'pdf', 'latest': {'version': '2.0', 'build': 200}}") << "100"
            << false << "" << false << QStringList {} << QList<QUrl> {};
        // The answer brings no download address, so the page opened is the one already in the
        // state.
        QTest::newRow("no app counts as the full edition")
            << 200 << json("{'required': true}") << "100" << false << "" << false << QStringList { "required=true" }
            << QList<QUrl> { startPage };
        QTest::newRow("pdf edition takes a pdf answer")
            << 200 << json("{'required': false, 'app': 'pdf', 'latest': {'version': '2.0', 'build': 200}}") << "100"
            << true << "" << false << QStringList { "available=2.0" } << QList<QUrl> {};
        // The mirror case: a missing app means the full edition, which the pdf edition must not
        // take as its own.
        QTest::newRow("pdf edition ignores an answer without app")
            << 200 << json("{'required': true}") << "100" << true << "" << false << QStringList {} << QList<QUrl> {};
        // The state starts as required here, so the recorded change is the flag being cleared;
        // clearing it opens nothing.
        QTest::newRow("required false clears the flag") << 200 << json("{'required': false}") << "100" << false << ""
                                                        << true << QStringList { "required=false" } << QList<QUrl> {};
        QTest::newRow("https download is kept")
            << 200 << json("{'required': false, 'download': 'https://dl.example/get'}") << "100" << false << "" << false
            << QStringList { "downloadURL=https://dl.example/get" } << QList<QUrl> {};
        // Plain http passes because init points the base address at the local service.
        QTest::newRow("http download kept for a service on this machine")
            << 200 << json("{'required': false, 'download': 'http://127.0.0.1:9/app/mac'}") << "100" << false << ""
            << false << QStringList { "downloadURL=http://127.0.0.1:9/app/mac" } << QList<QUrl> {};
        QTest::newRow("file download refused") << 200 << json("{'required': false, 'download': 'file:///usr/bin/env'}")
                                               << "100" << false << "" << false << QStringList {} << QList<QUrl> {};
        // Refusing the address does not refuse the answer: the update is still required, and the
        // earlier page is opened instead.
        QTest::newRow("download to another handler refused")
            << 200 << json("{'required': true, 'download': 'lumaro://open?path=/etc/passwd'}") << "100" << false << ""
            << false << QStringList { "required=true" } << QList<QUrl> { startPage };
        QTest::newRow("download that is no URL, rest applied")
            << 200 << json("{'required': false, 'download': '::no url::', 'latest': {'version': '2.0', 'build': 200}}")
            << "100" << false << "" << false << QStringList { "available=2.0" } << QList<QUrl> {};
        // The list also fixes the order of the changes: flag, address, version. The page is opened
        // once the new address is in place, so the user gets that one and not the start page.
        QTest::newRow("required opens the new download page")
            << 200
            << json("{'required': true, 'download': 'https://dl.example/get', 'latest': {'version': '2.0', 'build': "
                    "200}}")
            << "100" << false << "" << false
            << QStringList { "required=true", "downloadURL=https://dl.example/get", "available=2.0" }
            << QList<QUrl> { QUrl(QStringLiteral("https://dl.example/get")) };
        // The body counts whatever the status is, so a service that refuses this build with 426
        // can still say that an update is required.
        QTest::newRow("answer of a refusing status is read")
            << 426 << json("{'required': true}") << "100" << false << "" << false << QStringList { "required=true" }
            << QList<QUrl> { startPage };
        // A null member is treated like a missing one; it does not clear the known version 1.5.
        QTest::newRow("nulls") << 200 << json("{'required': false, 'latest': null, 'download': null, 'app': null}")
                               << "100" << false << "1.5" << false << QStringList {} << QList<QUrl> {};
        // The required flag is the one member an answer must have. Without it the newer version is
        // ignored as well.
        QTest::newRow("required missing") << 200 << json("{'latest': {'version': '2.0', 'build': 200}}") << "100"
                                          << false << "" << false << QStringList {} << QList<QUrl> {};
        QTest::newRow("required of the wrong type")
            << 200 << json("{'required': 'yes'}") << "100" << false << "" << false << QStringList {} << QList<QUrl> {};
        // One member of the wrong type voids the entire answer, so the valid required flag is not
        // applied either.
        QTest::newRow("build as text") << 200
                                       << json("{'required': true, 'latest': {'version': '2.0', 'build': '200'}}")
                                       << "100" << false << "" << false << QStringList {} << QList<QUrl> {};
        QTest::newRow("not JSON") << 502 << QByteArray("<html>Bad gateway</html>") << "100" << false << "" << false
                                  << QStringList {} << QList<QUrl> {};
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, build);
        QFETCH(bool, pdf);
        QFETCH(QString, available);
        QFETCH(bool, required);
        QFETCH(QStringList, changes);
        QFETCH(QList<QUrl>, opened);
        configure(build, pdf);
        m_service->scriptAnswer(QStringLiteral("/api/app/version"),
                                Answer { status, { { "Content-Type", "application/json" } }, body });
        RecordingState state;
        // Sets the starting values without adding to the recorded changes, which is why rows that
        // expect no change compare with an empty list.
        state.preset(available, required, startPage);
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });

        TestCoro::await(checker.checkVersion());

        QCOMPARE(state.changes, changes);
        QCOMPARE(m_opened, opened);
        // The reader was never started, so even a required update must go to the browser and not
        // to the feed.
        QCOMPARE(requestsFor(QStringLiteral("/api/app/appcast")).size(), 0);
    }

    void unreachableServiceChangesNothing()
    {
        // Nothing is expected to listen on port 1, so the connection fails without any answer.
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), QStringLiteral("http://127.0.0.1:1"));
        RecordingState state;
        // Both values differ from a fresh state, so a failure that cleared the version or the flag
        // would show up as a change.
        state.preset(QStringLiteral("1.5"), true, startPage);
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });

        TestCoro::await(checker.checkVersion());

        QCOMPARE(state.changes, QStringList {});
        QCOMPARE(m_opened, QList<QUrl> {});
        // The busy flag has to be cleared on failure too, not just after an answer.
        QVERIFY(!checker.isCheckingVersion());
    }

    void standInAnswers_data()
    {
        QTest::addColumn<qint64>("minimumBuild");
        QTest::addColumn<bool>("beta");
        QTest::addColumn<QStringList>("changes");

        // The test replaces %1 with the address of the running service before comparing.
        const QString page = QStringLiteral("downloadURL=%1app/mac");
        QTest::newRow("stable") << qint64(0) << false << QStringList { page, "available=2.0" };
        QTest::newRow("beta") << qint64(0) << true << QStringList { page, "available=2.1 beta" };
        // The application runs as build 100 from init, which is below 150, so the answer adds the
        // required flag in front of the usual changes.
        QTest::newRow("build below the minimum")
            << qint64(150) << false << QStringList { "required=true", page, "available=2.0" };
    }

    // The stand-in answers the version check itself, also for a build it refuses
    // elsewhere.
    void standInAnswers()
    {
        QFETCH(qint64, minimumBuild);
        QFETCH(bool, beta);
        QFETCH(QStringList, changes);
        m_service->setMinimumBuild(minimumBuild);
        m_fixture.defaults().setValue(QStringLiteral("LMBetaChannel"), beta);
        RecordingState state;
        state.preset({}, false, startPage);
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });

        TestCoro::await(checker.checkVersion());
        // Reset before the comparison: a failing QCOMPARE leaves the function at once, and init
        // does not restore this setting.
        m_service->setMinimumBuild(0);

        // The trailing slash is stripped and one added, so the address has exactly one whether or
        // not the base address ends in a slash.
        for (QString &change : changes)
            change.replace(QStringLiteral("%1"),
                           m_service->baseUrl().toString(QUrl::StripTrailingSlash) + QLatin1Char('/'));
        QCOMPARE(state.changes, changes);
    }

    void feedAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("address");

        QTest::newRow("origin with slash") << "https://h/"
                                           << "en-GB" << false << "https://h/api/app/appcast?lang=en";
        QTest::newRow("origin without slash") << "https://h"
                                              << "en-GB" << false << "https://h/api/app/appcast?lang=en";
        // The feed path starts at the root of the host, so a path in the base address is replaced
        // and not extended.
        QTest::newRow("origin with a path") << "https://h/base/"
                                            << "en-GB" << false << "https://h/api/app/appcast?lang=en";
        QTest::newRow("origin with a port") << "http://127.0.0.1:8080/"
                                            << "en-GB" << false << "http://127.0.0.1:8080/api/app/appcast?lang=en";
        // Only the language part is sent: "fr-CA" becomes "fr", as "en-GB" becomes "en" above.
        QTest::newRow("french") << "https://h/"
                                << "fr-CA" << false << "https://h/api/app/appcast?lang=fr";
        QTest::newRow("pdf edition") << "https://h/"
                                     << "en-GB" << true << "https://h/api/app/appcast?lang=en&app=pdf";
        QTest::newRow("pdf edition in french") << "https://h/"
                                               << "fr" << true << "https://h/api/app/appcast?lang=fr&app=pdf";
    }

    void feedAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, language);
        QFETCH(bool, pdf);
        QFETCH(QString, address);
        configure(QStringLiteral("100"), pdf);
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), base);
        SystemLocale::Override locale({ language }, std::nullopt);

        // Compared as encoded text, which also fixes the order of the parameters: lang first, then
        // app.
        QCOMPARE(UpdateChecker::feedAddress().toString(QUrl::FullyEncoded), address);
    }

    // An address is usable with a host and https, or with http when the service itself runs on
    // this machine. The rows change one condition at a time.
    void usableDownload_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("usable");

        QTest::newRow("https") << "https://h/"
                               << "https://dl.example/app" << true;
        QTest::newRow("http from a public service") << "https://h/"
                                                    << "http://dl.example/app" << false;
        // What counts is where the service runs, not where the download lies: the same remote http
        // address is refused in the row above.
        QTest::newRow("http from a service on this machine") << "http://127.0.0.1:8080/"
                                                             << "http://dl.example/app" << true;
        // A local service relaxes the rule for http alone; other schemes stay refused.
        QTest::newRow("file") << "http://127.0.0.1:8080/"
                              << "file:///usr/bin/env" << false;
        QTest::newRow("own scheme") << "https://h/"
                                    << "lumaro://open?path=/x" << false;
        QTest::newRow("javascript") << "https://h/"
                                    << "javascript:alert(1)" << false;
        // The scheme is right, but three slashes leave the host empty.
        QTest::newRow("no host") << "https://h/"
                                 << "https:///app" << false;
        QTest::newRow("relative") << "https://h/"
                                  << "/app/mac" << false;
    }

    void usableDownload()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        QFETCH(bool, usable);
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), base);

        QCOMPARE(UpdateChecker::isUsableDownload(QUrl(url)), usable);
    }

    // The fallback needs all three: an error of the reader's own domain, a code other than 1001,
    // and no version known yet. The rows break these conditions in turn.
    void cycleErrors_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("available");
        QTest::addColumn<bool>("checks");

        const QString own = UpdateFeedReader::errorDomain;
        // Finding no update is reported as an error too, but the feed was read, so there is
        // nothing to ask the version check for.
        QTest::newRow("no update") << own << 1001 << "" << false;
        QTest::newRow("unreachable feed") << own << 1002 << "" << true;
        QTest::newRow("unreadable feed") << own << 1000 << "" << true;
        QTest::newRow("other code of the domain") << own << 4 << "" << true;
        QTest::newRow("other code, version already known") << own << 1002 << "2.0" << false;
        // A foreign domain rules the fallback out before its code matters, as the next row shows
        // with 1002.
        QTest::newRow("1001 of another domain") << "QNetworkReply" << 1001 << "" << false;
        QTest::newRow("other domain") << "lumaro.service" << 1002 << "" << false;
    }

    void cycleErrors()
    {
        QFETCH(QString, domain);
        QFETCH(int, code);
        QFETCH(QString, available);
        QFETCH(bool, checks);
        RecordingState state;
        state.preset(available, false, startPage);
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });

        // Called directly in place of the reader, so no feed is read and the version request is
        // the only one to expect.
        checker.didFinishUpdateCycle(UpdateError { domain, code, QStringLiteral("failed") });

        // Looked at before the event loop runs again: the check must be marked as running by the
        // time the call returns. The wait below then lets it finish before the requests are
        // counted.
        QCOMPARE(checker.isCheckingVersion(), checks);
        QTRY_VERIFY(!checker.isCheckingVersion());
        QCOMPARE(requestsFor(QStringLiteral("/api/app/version")).size(), checks ? 1 : 0);
    }

    void cycleWithoutErrorChecksNothing()
    {
        RecordingState state;
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });

        // No error means that the cycle ended well, so the fallback must not run, although no
        // version is known.
        checker.didFinishUpdateCycle(std::nullopt);

        QVERIFY(!checker.isCheckingVersion());
    }

    void notFoundKeepsVersionWhileRequired_data()
    {
        QTest::addColumn<bool>("required");
        QTest::addColumn<QStringList>("changes");

        // An empty feed result clears the known version 2.0, recorded as a change to empty text.
        QTest::newRow("not required") << false << QStringList { "available=" };
        // While the update is required the version stays, so the state does not drop the version
        // the user is told to install.
        QTest::newRow("required") << true << QStringList {};
    }

    void notFoundKeepsVersionWhileRequired()
    {
        QFETCH(bool, required);
        QFETCH(QStringList, changes);
        RecordingState state;
        state.preset(QStringLiteral("2.0"), required, startPage);
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });

        checker.didNotFindUpdate();

        QCOMPARE(state.changes, changes);
    }

    void stoppedReaderOpensDownloadPage()
    {
        RecordingState state;
        state.preset({}, false, startPage);
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });

        // The reader was not started, so it cannot check. The checker opens the download page from
        // the state and must leave no session or prompt behind.
        checker.checkForUpdates();

        QCOMPARE(m_opened, QList<QUrl> { startPage });
        QVERIFY(!reader.sessionInProgress());
        QCOMPARE(reader.prompt()->kind(), UpdatePrompt::Kind::hidden);
    }

    void startedReaderChecksInstead()
    {
        RecordingState state;
        state.preset({}, false, startPage);
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });
        reader.start();

        // The same call as in the test before; only the started reader makes it read the feed
        // instead of opening a page.
        checker.checkForUpdates();

        // The session begins within the call. Without this check, the wait below would also pass
        // if no session had ever started.
        QVERIFY(reader.sessionInProgress());
        QTRY_VERIFY(!reader.sessionInProgress());
        QCOMPARE(m_opened, QList<QUrl> {});
        QCOMPARE(requestsFor(QStringLiteral("/api/app/appcast")).size(), 1);
        QCOMPARE(reader.prompt()->kind(), UpdatePrompt::Kind::found);
    }

    // A required update with a started reader asks it for a check the user sees,
    // rather than sending the user to the browser.
    void requiredAnswerChecksThroughStartedReader()
    {
        m_service->scriptAnswer(QStringLiteral("/api/app/version"),
                                Answer::json(200, QJsonObject { { QStringLiteral("required"), true } }));
        RecordingState state;
        state.preset({}, false, startPage);
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });
        reader.start();

        TestCoro::await(checker.checkVersion());

        QVERIFY(state.required());
        // The feed check is already under way when the version check ends, so no timer or further
        // call is needed to start it.
        QVERIFY(reader.sessionInProgress());
        QTRY_VERIFY(!reader.sessionInProgress());
        QCOMPARE(m_opened, QList<QUrl> {});
        QCOMPARE(reader.prompt()->kind(), UpdatePrompt::Kind::found);
    }

    // A required update whose feed cannot be read: the check the user sees fails once,
    // the version is asked again as a fallback, and that answer does not start the
    // failing check over and over.
    void requiredAnswerWithFailingFeedChecksOnce()
    {
        for (int i = 0; i < 10; ++i) {
            m_service->scriptAnswer(QStringLiteral("/api/app/version"),
                                    Answer::json(200, QJsonObject { { QStringLiteral("required"), true } }));
            m_service->scriptAnswer(QStringLiteral("/api/app/appcast"),
                                    Answer::error(503, QStringLiteral("unavailable")));
        }
        RecordingState state;
        state.preset({}, false, startPage);
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });
        reader.start();

        TestCoro::await(checker.checkVersion());
        // Both must be idle at once, because the end of the failed session is what starts the
        // second version check.
        QTRY_VERIFY(!reader.sessionInProgress() && !checker.isCheckingVersion());
        // Gives a further round time to send its requests; without the pause the counts could be
        // taken too early to notice it.
        QTest::qWait(500);

        // The sequence is version, feed with status 503, version again. The second answer says
        // required once more but must not read the feed a second time.
        QCOMPARE(requestsFor(QStringLiteral("/api/app/appcast")).size(), 1);
        QCOMPARE(requestsFor(QStringLiteral("/api/app/version")).size(), 2);
        QVERIFY(state.required());
        QCOMPARE(reader.prompt()->kind(), UpdatePrompt::Kind::failed);
        // The failure is shown in the reader's prompt; it does not fall back to the browser.
        QCOMPARE(m_opened, QList<QUrl> {});
    }

    // The checker can go while the feed is being read (the app quitting): the answer
    // that comes later is dropped, and the reader is free again.
    void checkerGoneWhileFeedIsRead()
    {
        // Keeps the service's reply function, so the test decides when the feed is answered. It is
        // captured by reference and must outlive the request.
        std::function<void(Answer)> send;
        Answer later;
        later.later = [&send](std::function<void(Answer)> sender) {
            send = std::move(sender);
        };
        m_service->scriptAnswer(QStringLiteral("/api/app/appcast"), later);
        RecordingState state;
        state.preset({}, false, startPage);
        UpdateFeedReader reader(seams());
        // Held by pointer so that it can be destroyed while the state and the reader live on.
        auto checker
            = std::make_unique<UpdateChecker>(state, reader, [this](const QUrl &url) { m_opened.append(url); });
        reader.start();
        checker->checkForUpdates();
        // Waits until the request has reached the service. Destroying the checker earlier would
        // not test a feed that is being read.
        QTRY_VERIFY(send);
        checker.reset();

        // A well-formed feed without items, so a late result has something to report if it is not
        // dropped.
        send(Answer { 200,
                      {},
                      "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Updates</title></channel></rss>",
                      {},
                      {} });
        // The session must end although the checker it would report to is gone; otherwise the
        // reader would stay busy for good.
        QTRY_VERIFY(!reader.sessionInProgress());
        QCOMPARE(reader.prompt()->kind(), UpdatePrompt::Kind::hidden);
        QCOMPARE(m_opened, QList<QUrl> {});
    }

    void startsReaderOnlyOnProductionHost_data()
    {
        QTest::addColumn<bool>("production");
        QTest::newRow("production host") << true;
        QTest::newRow("other host") << false;
    }

    void startsReaderOnlyOnProductionHost()
    {
        QFETCH(bool, production);
        // The base address stays the local service in both rows; only the configured production
        // origin changes, so they match in the first row and differ in the second.
        configure(QStringLiteral("100"), false,
                  production ? m_service->baseUrl() : QUrl(QStringLiteral("https://service.example")));
        RecordingState state;
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });

        checker.start();

        QCOMPARE(reader.isStarted(), production);
        // Starting the reader schedules one later check. The seam records its delay without
        // running it, so no feed request follows from it.
        QCOMPARE(m_scheduled.size(), production ? 1 : 0);
        // The version is asked on either host; only the feed reader depends on the production
        // address.
        QVERIFY(checker.isCheckingVersion());
        QTRY_VERIFY(!checker.isCheckingVersion());
        QCOMPARE(requestsFor(QStringLiteral("/api/app/version")).size(), 1);
    }

    void setBetaChecksUnlessBusy()
    {
        RecordingState state;
        UpdateFeedReader reader(seams());
        UpdateChecker checker(state, reader, [this](const QUrl &url) { m_opened.append(url); });
        reader.start();

        // This first change starts the feed check; the two below arrive while it is running.
        checker.setBeta(true);
        QVERIFY(reader.sessionInProgress());
        // Both calls come before the event loop runs again, so the session is surely still open.
        // They store their value but start no second check, hence one feed request in the end.
        checker.setBeta(false);
        checker.setBeta(true);
        QTRY_VERIFY(!reader.sessionInProgress());

        // The last value set is the one stored, even though it was set while a check was running.
        QCOMPARE(m_fixture.defaults().value(QStringLiteral("LMBetaChannel")), QVariant(true));
        QCOMPARE(requestsFor(QStringLiteral("/api/app/appcast")).size(), 1);
        // The stand-in's beta item is above its stable one.
        QCOMPARE(state.available(), QStringLiteral("2.1 beta"));
        // A background check shows no dialog for nothing found, but this one found a
        // version while the application was in front.
        QCOMPARE(reader.prompt()->kind(), UpdatePrompt::Kind::found);
    }
};

LUMARO_TEST_MAIN(UpdateCheckerTest)
#include "updatecheckertest.moc"
