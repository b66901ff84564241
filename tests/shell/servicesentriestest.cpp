#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

// The Services as the file managers and the desktop entries declare them: each kind
// calls the running instance with the files after "--", so that a file whose name
// starts with "-" is never read as an option.
class ServicesEntriesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entries_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("program");

        QTest::newRow("desktop entry actions") << "services-actions.desktop-part"
                                               << "lumaro";
        QTest::newRow("KDE service menu") << "filemanagers/lumaro-services.desktop"
                                          << "lumaro";
        QTest::newRow("Nemo open") << "filemanagers/lumaro-open.nemo_action"
                                   << "lumaro";
        QTest::newRow("Nemo compress") << "filemanagers/lumaro-compress.nemo_action"
                                       << "lumaro";
        QTest::newRow("Nemo convert") << "filemanagers/lumaro-topdf.nemo_action"
                                      << "lumaro";
    }

    void entries()
    {
        QFETCH(QString, file);
        QFETCH(QString, program);
        QFile entry(QDir(QStringLiteral(LUMARO_DATA_FOLDER)).filePath(file));
        QVERIFY2(entry.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(entry.fileName()));

        static const QRegularExpression exec(QStringLiteral("^Exec=(\\S+) --service=(open|compress|topdf) -- %F$"));
        QStringList kinds;
        int execLines = 0;
        while (!entry.atEnd()) {
            const QString line = QString::fromUtf8(entry.readLine()).trimmed();
            if (!line.startsWith(QLatin1String("Exec=")))
                continue;
            ++execLines;
            const QRegularExpressionMatch match = exec.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            QCOMPARE(match.captured(1), program);
            kinds.append(match.captured(2));
        }
        QVERIFY(execLines > 0);
        if (file.endsWith(QLatin1String(".nemo_action"))) {
            QCOMPARE(kinds.size(), 1);
            QVERIFY(file.contains(kinds.constFirst()));
        } else {
            QCOMPARE(kinds, (QStringList { "open", "compress", "topdf" }));
        }
    }
};

LUMARO_TEST_MAIN(ServicesEntriesTest)
#include "servicesentriestest.moc"
