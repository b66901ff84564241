/*
 * Checks how the service address, interface language, version and keychain items follow from
 * stored defaults, bundle values and the system locale. Before each test and each data row, init()
 * points the shared defaults, secret store and configuration at objects that the test class owns.
 * A test then changes an input and calls the free functions that depend on it. The secret store is
 * not emptied in between, so tests use different accounts or remove what they wrote.
 */
#include "config.h"
#include "appconfig.h"
#include "secretstore.h"
#include "systemlocale.h"
#include "testenv.h"
#include "userdefaults.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>

class ConfigTest : public QObject {
    Q_OBJECT
private:
    // Declared first and so destroyed last: the folder outlives the defaults object whose file
    // lies in it.
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    MemorySecretStore m_secrets;
    std::optional<AppConfig> m_config;

    // Replaces the whole bundle map, with nothing carried over from the last call. The address
    // given here is the built-in one, used when neither setting nor bundle has a usable value.
    void useInfo(const QVariantMap &info)
    {
        m_config.emplace(info, QUrl(QStringLiteral("https://service.example")));
        AppConfig::setShared(&*m_config);
    }

private Q_SLOTS:
    void init()
    {
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        // The rows share one file, where an earlier value could still be stored, so the key is
        // removed before each.
        m_defaults->remove(QStringLiteral("LMBaseURL"));
        UserDefaults::setShared(m_defaults.get());
        SecretStore::setShared(&m_secrets);
        useInfo({});
    }

    void baseURL_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QVariant>("info");
        QTest::addColumn<QString>("expected");
        const QVariant none;
        const QString builtIn = QStringLiteral("https://service.example");
        QTest::newRow("nothing set") << none << none << builtIn;
        QTest::newRow("https setting") << QVariant(QStringLiteral("https://dev.example")) << none
                                       << "https://dev.example";
        QTest::newRow("local http with port")
            << QVariant(QStringLiteral("http://127.0.0.1:8123")) << none << "http://127.0.0.1:8123";
        QTest::newRow("localhost http") << QVariant(QStringLiteral("http://localhost:9")) << none
                                        << "http://localhost:9";
        QTest::newRow("ipv6 loopback http") << QVariant(QStringLiteral("http://[::1]:81")) << none << "http://[::1]:81";
        QTest::newRow("http to another host is refused")
            << QVariant(QStringLiteral("http://dev.example")) << none << builtIn;
        QTest::newRow("ftp is refused") << QVariant(QStringLiteral("ftp://dev.example")) << none << builtIn;
        QTest::newRow("no url") << QVariant(QStringLiteral("not a url at all")) << none << builtIn;
        QTest::newRow("httpx is refused") << QVariant(QStringLiteral("httpx://dev.example")) << none << builtIn;
        QTest::newRow("not text") << QVariant(12) << none << builtIn;
        QTest::newRow("bundle value") << none << QVariant(QStringLiteral("https://bundle.example"))
                                      << "https://bundle.example";
        QTest::newRow("setting over bundle")
            << QVariant(QStringLiteral("https://dev.example")) << QVariant(QStringLiteral("https://bundle.example"))
            << "https://dev.example";
        QTest::newRow("bad setting falls to bundle")
            << QVariant(QStringLiteral("ftp://dev.example")) << QVariant(QStringLiteral("https://bundle.example"))
            << "https://bundle.example";
        QTest::newRow("bad bundle falls to built-in")
            << none << QVariant(QStringLiteral("http://bundle.example")) << builtIn;
    }
    void baseURL()
    {
        QFETCH(QVariant, setting);
        QFETCH(QVariant, info);
        QFETCH(QString, expected);
        if (setting.isValid())
            m_defaults->setValue(QStringLiteral("LMBaseURL"), setting);
        QVariantMap values;
        if (info.isValid())
            values.insert(QStringLiteral("LMDefaultBaseURL"), info);
        useInfo(values);
        // The slot has the same name as the function, so :: is needed to reach the function.
        QCOMPARE(::baseURL(), QUrl(expected));
    }

    void commandLineBaseURLWins()
    {
        m_defaults->setValue(QStringLiteral("LMBaseURL"), QStringLiteral("https://stored.example"));
        // Writes the stored address to the file before a second object reads it, so that the
        // argument has something to win against.
        m_defaults->sync();
        UserDefaults launched(
            m_dir.filePath(QStringLiteral("defaults.json")),
            { QStringLiteral("lumaro"), QStringLiteral("-LMBaseURL"), QStringLiteral("http://127.0.0.1:4000") });
        UserDefaults::setShared(&launched);
        QCOMPARE(::baseURL(), QUrl(QStringLiteral("http://127.0.0.1:4000")));
        // The launched object is local to this test, so the shared pointer must leave it before
        // the end of the scope.
        UserDefaults::setShared(m_defaults.get());
    }

    // A path with a leading slash replaces the path of the base: /some/base/ is gone, while host
    // and port 8443 stay. The part after the question mark must remain a query.
    void pathsResolveAgainstTheOrigin()
    {
        m_defaults->setValue(QStringLiteral("LMBaseURL"), QStringLiteral("https://dev.example:8443/some/base/"));
        QCOMPARE(serviceURL(QStringLiteral("/api/app/me")),
                 QUrl(QStringLiteral("https://dev.example:8443/api/app/me")));
        QCOMPARE(serviceURL(QStringLiteral("/api/app/tools?lang=fr")),
                 QUrl(QStringLiteral("https://dev.example:8443/api/app/tools?lang=fr")));
    }

    // The first language decides, without its region: fr-CA gives fr, but en-FR followed by fr
    // gives en. German and an empty list fall back to en. French pages have /fr before the path,
    // English ones no prefix.
    void interfaceLanguage_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("site");
        QTest::newRow("fr-CA") << QStringList { QStringLiteral("fr-CA"), QStringLiteral("en") } << "fr"
                               << "https://service.example/fr/app/authorize";
        QTest::newRow("fr") << QStringList { QStringLiteral("fr") } << "fr"
                            << "https://service.example/fr/app/authorize";
        QTest::newRow("en-FR") << QStringList { QStringLiteral("en-FR"), QStringLiteral("fr") } << "en"
                               << "https://service.example/app/authorize";
        QTest::newRow("de") << QStringList { QStringLiteral("de-DE") } << "en"
                            << "https://service.example/app/authorize";
        QTest::newRow("empty") << QStringList {} << "en"
                               << "https://service.example/app/authorize";
    }
    void interfaceLanguage()
    {
        QFETCH(QStringList, languages);
        QFETCH(QString, expected);
        QFETCH(QString, site);
        SystemLocale::Override locale(languages, std::nullopt);
        QCOMPARE(::interfaceLanguage(), expected);
        QCOMPARE(siteURL(QStringLiteral("/app/authorize")), QUrl(site));
    }

    // A missing key gives 0, and so does a value that is not text: the number 241 is refused where
    // the string is accepted.
    void versionAndBuild()
    {
        QCOMPARE(appVersion(), QStringLiteral("0"));
        QCOMPARE(appBuild(), QStringLiteral("0"));
        useInfo({ { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.4.1") },
                  { QStringLiteral("CFBundleVersion"), QStringLiteral("241") } });
        QCOMPARE(appVersion(), QStringLiteral("2.4.1"));
        QCOMPARE(appBuild(), QStringLiteral("241"));
        useInfo({ { QStringLiteral("CFBundleVersion"), 241 } });
        QCOMPARE(appBuild(), QStringLiteral("0"));
    }

    void keychainItemsBelongToTheEdition()
    {
        Keychain::set(QStringLiteral("jeton-été"), QStringLiteral("token"));
        QCOMPARE(Keychain::get(QStringLiteral("token")), std::optional<QString>(QStringLiteral("jeton-été")));
        QCOMPARE(*m_secrets.read(QStringLiteral("com.lumaro.mac"), QStringLiteral("token")),
                 QStringLiteral("jeton-été").toUtf8());

        // Another URL scheme changes the service name, so the token written under com.lumaro.mac
        // is not found under com.lumaro.pdf.
        useInfo({ { QStringLiteral("LMURLScheme"), QStringLiteral("lumaropdf") } });
        QCOMPARE(keychainService(), QStringLiteral("com.lumaro.pdf"));
        QCOMPARE(Keychain::get(QStringLiteral("token")), std::nullopt);

        // The first edition must be back before the removal, or nullopt would act on the wrong
        // service and leave the token stored.
        useInfo({});
        Keychain::set(std::nullopt, QStringLiteral("token"));
        QCOMPARE(Keychain::get(QStringLiteral("token")), std::nullopt);
        // Removing again covers an item that is already gone; nothing is compared after it.
        Keychain::set(std::nullopt, QStringLiteral("token"));
    }

    void keychainIgnoresBytesThatAreNotText()
    {
        // Written straight into the store, since Keychain::set() takes text. The byte 0xFF cannot
        // occur in UTF-8, so the read must give nullopt and not a string with replacement
        // characters.
        m_secrets.write(QStringLiteral("com.lumaro.mac"), QStringLiteral("device"), QByteArray("\xff\xfe", 2));
        QCOMPARE(Keychain::get(QStringLiteral("device")), std::nullopt);
    }
};

LUMARO_TEST_MAIN(ConfigTest)
#include "configtest.moc"
