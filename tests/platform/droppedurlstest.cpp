/*
 * Checks the filter that turns a drop's list of URLs into the list of files, comparing contents
 * and order at once. The paths are plain text that nothing here creates on disk, so the expected
 * results rest on the URLs alone.
 */
#include "droppedurls.h"
#include "testenv.h"

#include <QTest>

namespace {

QUrl local(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

}

// What every drop target hands the deck: the drop's file URLs in drop order, nothing
// else. Folders and repeats reach the deck, whose operations leave them out.
class DroppedUrlsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsTheDropsFiles_data()
    {
        QTest::addColumn<QList<QUrl>>("dropped");
        QTest::addColumn<QList<QUrl>>("files");

        const QUrl a = local(QStringLiteral("/home/ann/a.pdf"));
        const QUrl b = local(QStringLiteral("/home/ann/b.png"));
        const QUrl folder = local(QStringLiteral("/home/ann/Reports/"));
        // The names run against the alphabet, so sorting the list would fail this row.
        QTest::newRow("in drop order") << QList<QUrl> { b, a } << QList<QUrl> { b, a };
        QTest::newRow("a file named twice") << QList<QUrl> { a, b, a } << QList<QUrl> { a, b, a };
        QTest::newRow("a folder") << QList<QUrl> { folder, a } << QList<QUrl> { folder, a };
        // The first address ends in .pdf and is still left out: the scheme decides, not the
        // suffix. The files around the removed entries keep their order.
        QTest::newRow("web and other addresses")
            << QList<QUrl> { QUrl(QStringLiteral("https://example.com/a.pdf")), a, QUrl(QStringLiteral("ftp://host/x")),
                             QUrl(QStringLiteral("mailto:ann@example.com")), b }
            << QList<QUrl> { a, b };
        // The scheme alone is not enough; a file URL that names no path is dropped too.
        QTest::newRow("a file URL without a path")
            << QList<QUrl> { QUrl(QStringLiteral("file:")), a } << QList<QUrl> { a };
        QTest::newRow("no files") << QList<QUrl> { QUrl(QStringLiteral("https://example.com/")) } << QList<QUrl> {};
        QTest::newRow("empty drop") << QList<QUrl> {} << QList<QUrl> {};
    }

    void keepsTheDropsFiles()
    {
        QFETCH(QList<QUrl>, dropped);
        QFETCH(QList<QUrl>, files);
        QCOMPARE(droppedURLs(dropped), files);
    }
};

LUMARO_TEST_MAIN(DroppedUrlsTest)
#include "droppedurlstest.moc"
