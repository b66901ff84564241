#include "files.h"
#include "systemlocale.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>

class FilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileSize()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("a.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1234, 'x'));
        file.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));

        QCOMPARE(::fileSize(QUrl::fromLocalFile(file.fileName())), qint64(1234));
        QCOMPARE(::fileSize(QUrl::fromLocalFile(dir.filePath(QStringLiteral("folder")))), qint64(0));
        QCOMPARE(::fileSize(QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.bin")))), qint64(0));
        QCOMPARE(::fileSize(QUrl(QStringLiteral("https://example.com/a.bin"))), qint64(0));
        QFile::remove(file.fileName());
        QCOMPARE(::fileSize(QUrl::fromLocalFile(file.fileName())), qint64(0));
    }

    // Both formatters in both interface languages: the words come from the language's
    // table, the decimal mark from its locale.
    void byteCounts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("binary");

        const auto row
            = [](const char *name, const char *language, qint64 bytes, const char *decimal, const char *binary) {
                  QTest::newRow(name) << QString::fromLatin1(language) << bytes << QString::fromUtf8(decimal)
                                      << QString::fromUtf8(binary);
              };
        row("en zero", "en", 0, "Zero KB", "Zero KB");
        row("en one byte", "en", 1, "1 byte", "1 byte");
        row("en bytes", "en", 999, "999 bytes", "999 bytes");
        row("en a thousand", "en", 1000, "1 KB", "1 KB");
        row("en kilobytes", "en", 614000, "614 KB", "600 KB");
        row("en rounds up to the next unit", "en", 999999, "1 MB", "977 KB");
        row("en megabytes", "en", 2600000, "2.6 MB", "2.5 MB");
        row("en a gibibyte", "en", 1073741824, "1.07 GB", "1 GB");
        row("en negative", "en", -2600000, "-2.6 MB", "-2.5 MB");
        row("fr zero", "fr", 0, "Zéro Ko", "Zéro Ko");
        row("fr one byte", "fr", 1, "1 octet", "1 octet");
        row("fr bytes", "fr", 999, "999 octets", "999 octets");
        row("fr kilobytes", "fr", 614000, "614 Ko", "600 Ko");
        row("fr megabytes", "fr", 2600000, "2,6 Mo", "2,5 Mo");
        row("fr a gibibyte", "fr", 1073741824, "1,07 Go", "1 Go");
        row("fr terabytes", "fr", 1234000000000, "1,23 To", "1,12 To");
    }

    void byteCounts()
    {
        QFETCH(QString, language);
        QFETCH(qint64, bytes);
        QFETCH(QString, decimal);
        QFETCH(QString, binary);

        // The interface language's table, as the application installs it.
        SystemLocale::Override locale(
            { language == QLatin1String("fr") ? QStringLiteral("fr-FR") : QStringLiteral("en-US") }, std::nullopt);
        QTranslator table;
        QVERIFY(table.load(QStringLiteral(":/i18n/lumaro_%1.qm").arg(language)));
        QVERIFY(QCoreApplication::installTranslator(&table));
        const QString decimalText = byteCountText(bytes);
        const QString binaryText = binaryByteCountText(bytes);
        QCoreApplication::removeTranslator(&table);
        QCOMPARE(decimalText, decimal);
        QCOMPARE(binaryText, binary);
    }
};

LUMARO_TEST_MAIN(FilesTest)
#include "filestest.moc"
