/*
 * Takes a DeckModel from one list of files to another and checks the rows it ends with and the row
 * signals it sends on the way. Lists are written as names with spaces between them: files() turns
 * such a text into URLs, and rows() reads the model back into the same form, so a test compares
 * plain strings. One test counts signals for chosen changes, one runs through many orders and
 * looks at the end result, and the last gives the model an equal list and expects silence.
 */
#include "deckmodel.h"

#include "testenv.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// An empty text gives an empty list, because empty parts are skipped; otherwise splitting it would
// yield one empty name and so one URL for the bare folder.
QList<QUrl> files(const QString &names)
{
    QList<QUrl> urls;
    for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        urls.append(QUrl::fromLocalFile(QStringLiteral("/home/ann/") + name));
    return urls;
}

// Reads through index() and data() as a view does, not through urls(). An empty model gives an
// empty string, which matches the empty cells of the table.
QString rows(const DeckModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.data(model.index(row), DeckModel::UrlRole).toUrl().fileName());
    return names.join(QLatin1Char(' '));
}

}

// The deck's list model: its rows are the list it is given, and a change reaches the
// views as the removals, moves and insertions that keep each card on its file.
class DeckModelTest : public QObject {
    Q_OBJECT

private slots:
    void rowsFollowTheDeck_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // How the change reaches the views: rows removed, moved and inserted (signal
        // counts), or -1 where the whole list may be laid out anew.
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("inserted");

        // The counts are of signals, not of files: three neighbouring rows arrive as one range, so
        // one insertion.
        QTest::newRow("first files") << ""
                                     << "a b c" << 0 << 0 << 1;
        QTest::newRow("files added at the end") << "a b"
                                                << "a b c d e" << 0 << 0 << 1;
        // x lands before a, while y and z land after b: two separate ranges, two signals.
        QTest::newRow("files added in two places") << "a b"
                                                   << "x a b y z" << 0 << 0 << 2;
        // Only d moves, from row 3 to row 0. Shifting a, b and c down one by one would end in the
        // same order but give three signals.
        QTest::newRow("last card dragged to the top") << "a b c d"
                                                      << "d a b c" << 0 << 1 << 0;
        QTest::newRow("first card dragged to the end") << "a b c d"
                                                       << "b c d a" << 0 << 1 << 0;
        QTest::newRow("card dragged down two places") << "a b c d"
                                                      << "b c a d" << 0 << 1 << 0;
        QTest::newRow("two neighbours swapped") << "a b c"
                                                << "a c b" << 0 << 1 << 0;
        QTest::newRow("one file removed") << "a b c"
                                          << "a c" << 1 << 0 << 0;
        // b and d are not neighbours, since c stays between them, so they cannot leave as one
        // range.
        QTest::newRow("files removed in two places") << "a b c d e"
                                                     << "a c e" << 2 << 0 << 0;
        QTest::newRow("deck cleared") << "a b c"
                                      << "" << 1 << 0 << 0;
        QTest::newRow("results replace the files") << "a b c"
                                                   << "x y" << 1 << 0 << 1;
        // Removing b leaves a c d, moving d to the top gives d a c, and adding e completes the
        // list.
        QTest::newRow("one removed, one moved, one added") << "a b c d"
                                                           << "d a c e" << 1 << 1 << 1;
        // At most one card can keep its place here, so single moves would take five steps; only
        // the final rows are checked.
        QTest::newRow("order reversed") << "a b c d e f"
                                        << "f e d c b a" << -1 << -1 << -1;
        // The cards show the list as it is, even one that names a file twice.
        QTest::newRow("a file named twice") << "a b"
                                            << "a b a" << -1 << -1 << -1;
        QTest::newRow("repeats gone again") << "a a b"
                                            << "a b" << -1 << -1 << -1;
    }

    void rowsFollowTheDeck()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        DeckModel model;
        // Attached while the model is still empty, so the first fill is checked for consistent
        // signals too.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setUrls(files(before));
        QCOMPARE(rows(model), before);

        // The spies come after the first fill, so that its insertion is not counted.
        QSignalSpy removedRows(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy movedRows(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy insertedRows(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &DeckModel::urlsChanged);
        model.setUrls(files(after));
        QCOMPARE(rows(model), after);
        // rows() compares file names only; this compares the whole URLs.
        QCOMPARE(model.urls(), files(after));
        // One notification per new list, however many row signals it took, and also where a reset
        // is allowed.
        QCOMPARE(changed.count(), 1);

        QFETCH(int, removed);
        QFETCH(int, moved);
        QFETCH(int, inserted);
        // A negative first count stands for all three, so the row ends here with its contents
        // already checked.
        if (removed < 0)
            return;
        // A card follows its file: no reset that would make every card anew.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(removedRows.count(), removed);
        QCOMPARE(movedRows.count(), moved);
        QCOMPARE(insertedRows.count(), inserted);
    }

    // Whatever the new order, and with files leaving and arriving on the way, the rows
    // end as the list and every step is one a view can follow.
    void everyOrderOfFiveFiles()
    {
        QStringList order { "a", "b", "c", "d", "e" };
        // next_permutation stops after the last order in sorting sequence, so all 120 orders are
        // reached only from the sorted one.
        std::sort(order.begin(), order.end());
        int lists = 0;
        do {
            // Each order is tried as it is, without c, and with x put in at row 2, for example a b
            // x c d e.
            for (const QString &change : { QString(), QStringLiteral("c"), QStringLiteral("x") }) {
                QStringList after = order;
                if (change == QLatin1String("c"))
                    after.removeAll(QStringLiteral("c"));
                else if (!change.isEmpty())
                    after.insert(2, change);
                DeckModel model;
                QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
                model.setUrls(files("a b c d e"));
                model.setUrls(files(after.join(' ')));
                QCOMPARE(rows(model), after.join(' '));
                ++lists;
            }
        } while (std::next_permutation(order.begin(), order.end()));
        // 120 orders times three variants; a loop that ended early would show here.
        QCOMPARE(lists, 360);
    }

    void sameListChangesNothing()
    {
        DeckModel model;
        model.setUrls(files("a b"));
        QSignalSpy changed(&model, &DeckModel::urlsChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setUrls(files("a b"));
        // The same two files, one as text and one as a URL: both forms have to come out equal to
        // the list already held.
        model.setUrlsVariant(QVariantList { files("a b").first().toString(), files("a b").last() });
        QCOMPARE(changed.count(), 0);
        QCOMPARE(reset.count(), 0);
    }
};

LUMARO_GUI_TEST_MAIN(DeckModelTest)
#include "deckmodeltest.moc"
