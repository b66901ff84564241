/*
 * Sends error reports through a real network manager to a local test service and examines what
 * arrived there. One fixture, network manager and Reporter serve all tests, and init() empties the
 * service's records and the opt-out setting in between. Reports arrive asynchronously, so each
 * test calls report(), waits for a number of arrivals and then reads the recorded JSON. Where
 * nothing should arrive, a second report is sent as a marker, since absence can't be waited for.
 */
#include "reporter.h"
#include "api.h"
#include "config.h"
#include "servicefixture.h"
#include "systemlocale.h"
#include "testenv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

// Qt Test accepts a type as a data column only if it is declared as a metatype; codes_data() uses
// this one.
Q_DECLARE_METATYPE(std::optional<QString>)

// The error report as it reaches the service, and when none is sent.
class ReporterTest : public QObject {
    Q_OBJECT
private:
    // These two bundle values are expected again in the report's "app" and "build" fields, and the
    // first in the User-Agent header too.
    ServiceFixture m_fixture { { { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.4.0") },
                                 { QStringLiteral("CFBundleVersion"), QStringLiteral("240") } } };
    QNetworkAccessManager m_network;
    // Declared after the fixture and the network manager it refers to, so it is destroyed before
    // them.
    std::unique_ptr<Reporter> m_reporter;
    QTemporaryDir m_dir;

    // Handles events while it waits, up to ten seconds, and returns false if too few reports came.
    // More than count also passes, so a test that needs an exact number must check the size
    // itself.
    bool waitForReports(qsizetype count)
    {
        return QTest::qWaitFor([&] { return m_fixture.service().errorReports().size() >= count; }, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        // Built here and not as a plain member, because the fixture has to be started first.
        m_reporter = std::make_unique<Reporter>(m_network, m_fixture.defaults());
        m_reporter->setEngineVersion([] { return QStringLiteral("e-7"); });
    }

    // Reports count as switched on when LMSendErrors is absent, so removing it gives each test and
    // data row the same start.
    void init()
    {
        m_fixture.service().clearErrorReports();
        m_fixture.service().clearRequests();
        m_fixture.defaults().remove(QStringLiteral("LMSendErrors"));
    }

    // Covers a report with every argument filled in: how each value is shortened or normalised,
    // and which headers go with it.
    void bodyAndHeaders()
    {
        // In force until the end of this test. The region is dropped, so fr-CA is expected as
        // "fr".
        SystemLocale::Override french({ QStringLiteral("fr-CA") }, std::nullopt);
        QFile photo(m_dir.filePath(QStringLiteral("photo.JPEG")));
        QVERIFY(photo.open(QIODevice::WriteOnly));
        photo.write("12345");
        photo.close();
        // Only the photo exists, with its five bytes; the other four are never created and are
        // reported with size 0. The names test the extension rule: lower case, the part after the
        // last dot (archive.tar.GZ gives "gz"), at most ten letters ("averyverylongext" becomes
        // "averyveryl"), and empty where there is none.
        const QList<QUrl> files { QUrl::fromLocalFile(photo.fileName()),
                                  QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("Makefile"))),
                                  QUrl::fromLocalFile(m_dir.filePath(QStringLiteral(".env"))),
                                  QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("archive.tar.GZ"))),
                                  QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("gone.averyverylongext"))) };
        // The message of 1200 letters is longer than the limit and is expected back with 500.
        m_reporter->report(QStringLiteral("merge-pdf"), QStringLiteral("noVideo"), QString(1200, QLatin1Char('m')),
                           QStringLiteral("run"), files);
        QVERIFY(waitForReports(1));
        const QJsonObject report = m_fixture.service().errorReports().constFirst();
        // The "os" value depends on the machine, so it is copied from the report itself and merely
        // checked for being non-empty further down.
        const QJsonObject expectedMeta {
            { QStringLiteral("app"), QStringLiteral("2.4.0") },
            { QStringLiteral("build"), QStringLiteral("240") },
            { QStringLiteral("os"), report.value(QStringLiteral("meta")).toObject().value(QStringLiteral("os")) },
            { QStringLiteral("step"), QStringLiteral("run") },
            { QStringLiteral("lang"), QStringLiteral("fr") },
            { QStringLiteral("engine"), QStringLiteral("e-7") },
            { QStringLiteral("files"),
              QJsonArray {
                  QJsonObject { { QStringLiteral("ext"), QStringLiteral("jpeg") }, { QStringLiteral("size"), 5 } },
                  QJsonObject { { QStringLiteral("ext"), QString() }, { QStringLiteral("size"), 0 } },
                  // A dot file has no extension.
                  QJsonObject { { QStringLiteral("ext"), QString() }, { QStringLiteral("size"), 0 } },
                  QJsonObject { { QStringLiteral("ext"), QStringLiteral("gz") }, { QStringLiteral("size"), 0 } },
                  QJsonObject { { QStringLiteral("ext"), QStringLiteral("averyveryl") },
                                { QStringLiteral("size"), 0 } } } },
        };
        // Compares the complete object, so an added field fails as well. File names and paths
        // therefore can't slip into a report unnoticed.
        QCOMPARE(report,
                 (QJsonObject { { QStringLiteral("source"), QStringLiteral("app") },
                                { QStringLiteral("message"), QString(500, QLatin1Char('m')) },
                                { QStringLiteral("path"), QStringLiteral("mac:run") },
                                { QStringLiteral("slug"), QStringLiteral("merge-pdf") },
                                { QStringLiteral("code"), QStringLiteral("noVideo") },
                                { QStringLiteral("meta"), expectedMeta } }));
        QVERIFY(!report.value(QStringLiteral("meta")).toObject().value(QStringLiteral("os")).toString().isEmpty());

        // The request list was emptied in init(), so the last entry belongs to this report.
        const DevService::Request sent = m_fixture.service().requests().constLast();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QStringLiteral("/api/errors"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.header("User-Agent"), QByteArray("Lumaro-Mac/2.4.0"));
        // (The network stack adds its own Accept-Language, as the system's does.)
        for (const QByteArray name : { "Authorization", "X-App-Version", "X-App-Build", "X-App-Region" })
            QVERIFY2(!sent.hasHeader(name), name.constData());
    }

    // An emoji takes two UTF-16 units in a QString. The limit of 500 counts characters: 499
    // letters and one emoji make 500, though size() gives 501. Cutting at 500 units would leave
    // half of a surrogate pair at the end.
    void messageIsCutByCharacters()
    {
        // 499 letters and then emoji: the cut keeps the first emoji whole.
        const QString message = QString(499, QLatin1Char('a')) + QStringLiteral("😀😀");
        m_reporter->report(std::nullopt, std::nullopt, message, QStringLiteral("s"), {});
        QVERIFY(waitForReports(1));
        QCOMPARE(m_fixture.service().errorReports().constFirst().value(QStringLiteral("message")).toString(),
                 QString(499, QLatin1Char('a')) + QStringLiteral("😀"));
    }

    // The "sent" column is about the code alone; the report itself goes out in every row.
    void codes_data()
    {
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<bool>("sent");
        QTest::newRow("letters") << std::optional<QString>(QStringLiteral("videoCodec")) << true;
        QTest::newRow("underscore") << std::optional<QString>(QStringLiteral("video_codec")) << false;
        // Together with the two length rows below: one letter is too short, 30 still pass and 31
        // don't.
        QTest::newRow("one letter") << std::optional<QString>(QStringLiteral("x")) << false;
        QTest::newRow("31 letters") << std::optional<QString>(QString(31, QLatin1Char('a'))) << false;
        QTest::newRow("30 letters") << std::optional<QString>(QString(30, QLatin1Char('a'))) << true;
        QTest::newRow("spaces") << std::optional<QString>(QStringLiteral("no video")) << false;
        // In a regular expression a closing $ also matches just before a final newline, so a
        // pattern anchored that way would let this one through.
        QTest::newRow("trailing newline") << std::optional<QString>(QStringLiteral("noVideo\n")) << false;
        QTest::newRow("none") << std::optional<QString>() << false;
    }

    void codes()
    {
        QFETCH(std::optional<QString>, code);
        QFETCH(bool, sent);
        m_reporter->report(std::nullopt, code, QStringLiteral("failed"), QStringLiteral("run"), {});
        QVERIFY(waitForReports(1));
        const QJsonObject report = m_fixture.service().errorReports().constFirst();
        // A code that doesn't fit is left out as a key, not sent empty or shortened.
        QCOMPARE(report.contains(QStringLiteral("code")), sent);
        // The row without a code holds an empty optional, so it may be dereferenced only where a
        // code is expected.
        if (sent)
            QCOMPARE(report.value(QStringLiteral("code")).toString(), *code);
        // A missing slug is likewise left out, and a refused code must not cost the report its
        // message.
        QVERIFY(!report.contains(QStringLiteral("slug")));
        QCOMPARE(report.value(QStringLiteral("message")).toString(), QStringLiteral("failed"));
    }

    // The values are QVariants because the type decides: the boolean false switches reports off,
    // the text "false" doesn't.
    void switchedOff_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("sent");
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("true") << QVariant(true) << true;
        // Only a flag switches reports off: any text, even one that spells "no", keeps them on.
        QTest::newRow("some text") << QVariant(QStringLiteral("maybe")) << true;
        QTest::newRow("text NO") << QVariant(QStringLiteral("NO")) << true;
        QTest::newRow("text false") << QVariant(QStringLiteral("false")) << true;
        QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << true;
    }

    // Sends one report under the tested setting and a marker with the setting removed, then counts
    // both.
    void switchedOff()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, sent);
        m_fixture.defaults().setValue(QStringLiteral("LMSendErrors"), value);
        // The setting is removed right after this call, before any events are handled, so report()
        // has to read it during the call. Read later, at the time of sending, a false would
        // already be gone.
        m_reporter->report(std::nullopt, std::nullopt, QStringLiteral("m"), QStringLiteral("s"), {});
        // A report that is sent arrives; one that is not must not arrive in the same time
        // as one that is sent right after it with reports on.
        m_fixture.defaults().remove(QStringLiteral("LMSendErrors"));
        m_reporter->report(std::nullopt, std::nullopt, QStringLiteral("marker"), QStringLiteral("s"), {});
        // With reports on, both are due; otherwise just the marker.
        QVERIFY(waitForReports(sent ? 2 : 1));
        // Since the wait above ends as soon as enough reports are there, this pause gives an
        // unwanted extra one time to show up before the exact count.
        QTest::qWait(50);
        const auto reports = m_fixture.service().errorReports();
        QCOMPARE(reports.size(), sent ? 2 : 1);
        // Relies on the service recording the two reports in the order they were sent.
        QCOMPARE(reports.constLast().value(QStringLiteral("message")).toString(), QStringLiteral("marker"));
    }

    void baseURLChangeTakesEffect()
    {
        // A second service with its own address and defaults. The network manager is shared with
        // the first, so the defaults alone decide where the report goes.
        ServiceFixture other;
        QString error;
        QVERIFY2(other.start(&error), qPrintable(error));
        // The second fixture installed its own defaults; the reporter reads the base URL afresh.
        Reporter reporter(m_network, other.defaults());
        reporter.report(std::nullopt, std::nullopt, QStringLiteral("to other"), QStringLiteral("s"), {});
        QVERIFY(QTest::qWaitFor([&] { return other.service().errorReports().size() == 1; }, 10000));
        // The first service was emptied in init(), so anything here would have gone to the wrong
        // address.
        QVERIFY(m_fixture.service().errorReports().isEmpty());
        // Puts the first fixture's defaults back before "other" is destroyed, as the shared
        // pointer would otherwise refer to an object that is gone.
        UserDefaults::setShared(&m_fixture.defaults());
    }
};

LUMARO_TEST_MAIN(ReporterTest)
#include "reportertest.moc"
