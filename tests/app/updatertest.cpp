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

private:
    std::unique_ptr<UserDefaults> m_defaults;
};

LUMARO_TEST_MAIN(UpdaterTest)
#include "updatertest.moc"
