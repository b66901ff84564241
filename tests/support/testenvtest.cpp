/*
 * Checks that the temporary folder of an isolated test lies inside its home folder and that the
 * byte search finds a file written there.
 */
#include "testenv.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

// Every test runs in a home folder of its own, temporary files included.
class TestEnvTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void temporaryFilesStayInTheTestHome()
    {
        const QString home = QDir::homePath() + QLatin1Char('/');
        QVERIFY2(QDir::tempPath().startsWith(home), qPrintable(QDir::tempPath()));
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::TempLocation), QDir::tempPath());
        QVERIFY(QDir(QDir::tempPath()).exists());

        QTemporaryFile file;
        QVERIFY(file.open());
        QVERIFY2(file.fileName().startsWith(home), qPrintable(file.fileName()));
        file.write("needle-4c1d");
        // The search opens the file by name on its own, so the bytes must have left this object's
        // buffer first.
        file.flush();
        QCOMPARE(TestEnv::filesHolding("needle-4c1d"), QStringList { file.fileName() });
    }
};

LUMARO_TEST_MAIN(TestEnvTest)
#include "testenvtest.moc"
