/*
 * Checks how the app's settings follow from an information map: the URL scheme stored there
 * decides the edition, and with it the keychain service. One test feeds hand-made maps to the
 * constructor, the other reads the two compiled editions.
 */
#include "appconfig.h"
#include "testenv.h"

class AppConfigTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void edition_data()
    {
        QTest::addColumn<QVariant>("scheme");
        QTest::addColumn<QString>("expectedScheme");
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("pdf");
        // An invalid QVariant stands for a missing key: edition() then leaves the map empty, and
        // the scheme falls back to "lumaro".
        QTest::newRow("absent") << QVariant() << "lumaro"
                                << "com.lumaro.mac" << false;
        QTest::newRow("full") << QVariant(QStringLiteral("lumaro")) << "lumaro"
                              << "com.lumaro.mac" << false;
        QTest::newRow("pdf") << QVariant(QStringLiteral("lumaropdf")) << "lumaropdf"
                             << "com.lumaro.pdf" << true;
        // The text is kept as the scheme exactly as written, but the edition test is
        // case-sensitive, so only "lumaropdf" selects the PDF edition.
        QTest::newRow("other text is the full edition") << QVariant(QStringLiteral("LumaroPDF")) << "LumaroPDF"
                                                        << "com.lumaro.mac" << false;
        // A number could be converted to the text "42"; the stored type has to be text, or the
        // default applies.
        QTest::newRow("not text") << QVariant(42) << "lumaro"
                                  << "com.lumaro.mac" << false;
    }
    void edition()
    {
        QFETCH(QVariant, scheme);
        QFETCH(QString, expectedScheme);
        QFETCH(QString, service);
        QFETCH(bool, pdf);
        QVariantMap info;
        if (scheme.isValid())
            info.insert(QStringLiteral("LMURLScheme"), scheme);
        const AppConfig config(info, QUrl(QStringLiteral("https://service.test")));
        QCOMPARE(config.appURLScheme(), expectedScheme);
        QCOMPARE(config.keychainService(), service);
        QCOMPARE(config.isPdfEdition(), pdf);
    }

    void compiledEditionsCarryTheirValues()
    {
        const AppConfig full = AppConfig::compiled(QStringLiteral("lumaro"));
        const AppConfig pdf = AppConfig::compiled(QStringLiteral("lumaropdf"));
        QCOMPARE(full.keychainService(), QStringLiteral("com.lumaro.mac"));
        QCOMPARE(pdf.keychainService(), QStringLiteral("com.lumaro.pdf"));
        QVERIFY(!full.infoValue(QStringLiteral("CFBundleShortVersionString")).toString().isEmpty());
        QVERIFY(!full.infoValue(QStringLiteral("CFBundleVersion")).toString().isEmpty());
        QCOMPARE(full.builtInOrigin().scheme(), QStringLiteral("https"));
        // Even a single trailing slash would count as a path and fail here.
        QVERIFY(full.builtInOrigin().path().isEmpty());
    }
};

LUMARO_TEST_MAIN(AppConfigTest)
#include "appconfigtest.moc"
