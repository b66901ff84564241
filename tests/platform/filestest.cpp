#include "files.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
};

LUMARO_TEST_MAIN(FilesTest)
#include "filestest.moc"
