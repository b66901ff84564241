/*
 * Checks the values an Updater starts with, its change signal and which addresses it takes as the
 * download page. The configuration and the defaults are made shared in initTestCase, before the
 * first Updater exists, and each test builds its own Updater on them.
 */
#include "updater.h"

#include "appconfig.h"
#include "systemlocale.h"
#include "testconfig.h"
#include "testenv.h"
#include "userdefaults.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

class UpdaterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestEnv::useConfig(AppConfig({}, QUrl(QStringLiteral("https://service.example"))));
        // The member owns the store and the shared pointer only refers to it, so it has to live as
        // long as the tests run.
        m_defaults = std::make_unique<UserDefaults>(QDir::temp().filePath(QStringLiteral("updatertest.json")));
        UserDefaults::setShared(m_defaults.get());
    }

    void initialValues_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("downloadPath");

        QTest::newRow("english") << "en-GB"
                                 << "/app/mac";
        QTest::newRow("french") << "fr-CA"
                                << "/fr/app/mac";
    }

    void initialValues()
    {
        QFETCH(QString, language);
        QFETCH(QString, downloadPath);
        // Set before the Updater is built, since the language decides its first page: fr-CA gives
        // "/fr/app/mac", en-GB the path without a prefix.
        SystemLocale::Override locale({ language }, std::nullopt);
        Updater updater;
        QVERIFY(updater.available().isEmpty());
        QVERIFY(!updater.required());
        QCOMPARE(updater.downloadURL().path(), downloadPath);
        QCOMPARE(updater.downloadURL().host(), AppConfig::shared().builtInOrigin().host());
    }

    void requiredNotifiesOnce()
    {
        Updater updater;
        QSignalSpy spy(&updater, &Updater::requiredChanged);
        updater.setRequired(true);
        updater.setRequired(true);
        QCOMPARE(spy.count(), 1);
    }

    // The download page is opened in the browser when an update is required: a view
    // cannot set it, and the setter takes only a download address.
    void downloadURLIsNotWritableFromViews()
    {
        Updater updater;
        const QUrl before = updater.downloadURL();
        QSignalSpy spy(&updater, &Updater::downloadURLChanged);
        // Answers false for a property without a write function. The value and the signal are
        // checked as well, so a refusal that still changed something would fail.
        QVERIFY(!updater.setProperty("downloadURL", QUrl(QStringLiteral("https://elsewhere.example/get"))));
        QCOMPARE(updater.downloadURL(), before);
        QCOMPARE(spy.count(), 0);
    }

    void downloadURLTakesOnlyDownloadAddresses_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("taken");

        QTest::newRow("https page") << QUrl("https://dl.example/get") << true;
        QTest::newRow("a file") << QUrl::fromLocalFile("/usr/bin/xterm") << false;
        QTest::newRow("script") << QUrl("javascript:alert(1)") << false;
        QTest::newRow("network share") << QUrl("smb://server/share/setup") << false;
        // Plain http only where the service itself is on this machine.
        QTest::newRow("http elsewhere") << QUrl("http://dl.example/get") << false;
        // The scheme alone is not enough, as this address names no host.
        QTest::newRow("https without a host") << QUrl("https:///get") << false;
        QTest::newRow("empty") << QUrl() << false;
    }

    void downloadURLTakesOnlyDownloadAddresses()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, taken);
        Updater updater;
        const QUrl before = updater.downloadURL();
        updater.setDownloadURL(url);
        // A refused address leaves the previous one in place and does not clear it.
        QCOMPARE(updater.downloadURL(), taken ? url : before);
    }

private:
    std::unique_ptr<UserDefaults> m_defaults;
};

LUMARO_TEST_MAIN(UpdaterTest)
#include "updatertest.moc"
