/*
 * Checks the texts of the account screen and Settings, and the rows, cells, sorting and menu rules
 * of the file list, by calling AccountText and FilesView directly. Most checks are tables: a _data
 * slot fills the columns and the slot of the same name fetches one row per run. The shared
 * AppConfig is installed once before the first test and supplies the host that appears in labels.
 * Language is state common to the whole run: useFrench() swaps translator and locale, and tests
 * without a language column expect English, so a switch to French has to be undone.
 */
#include "accounttext.h"
#include "appconfig.h"
#include "filesrows.h"
#include "systemlocale.h"
#include "testenv.h"

#include <QTranslator>
#include <QtTest>

#include <optional>

using OptText = std::optional<QString>;
// Test tables hold their cells by meta-type. This lets a column carry an optional text, so that a
// missing value stays distinct from an empty one.
Q_DECLARE_METATYPE(OptText)

namespace {

// A table cell must have exactly its column's type. A bare std::nullopt has a type of its own, so
// the missing value is given as an OptText.
const OptText none = std::nullopt;

FilesView::Row folder(const QString &id, const QString &name)
{
    return FilesView::Row::ofFolder({ id, name });
}

// Leaving out createdAt makes a file without a date, which is what the size and menu checks use.
FilesView::Row file(const QString &id, const QString &name, qint64 size, OptText createdAt = std::nullopt)
{
    CloudFile f;
    f.id = id;
    f.name = name;
    f.size = size;
    f.type = QStringLiteral("application/octet-stream");
    f.createdAt = createdAt;
    return FilesView::Row::ofFile(f);
}

// Flattens the order of the rows into one string, so a single comparison covers it and a failure
// prints the whole order.
QString names(const QList<FilesView::Row> &rows)
{
    QStringList out;
    for (const FilesView::Row &row : rows)
        out.append(row.name());
    return out.join(QLatin1Char('|'));
}

}

// Needed by the "picked" column of menu_data(), which carries whole rows.
Q_DECLARE_METATYPE(QList<FilesView::Row>)

// The account screen's, Settings' and My Files' texts and orderings.
class AccountTextTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before any _data slot. That matters because numbers_data() already calls
    // AccountText while it builds its rows, and so needs both the config and the English table in
    // place.
    void initTestCase()
    {
        m_config.emplace(QVariantMap { { QStringLiteral("LMURLScheme"), QStringLiteral("lumaro") } },
                         QUrl(QStringLiteral("https://lumaro.example")));
        AppConfig::setShared(&*m_config);
        useFrench(false);
    }

    // The shared pointer refers to m_config, so it is cleared while that member is still alive.
    void cleanupTestCase() { AppConfig::setShared(nullptr); }

    // The two texts choose differently. signedInAs() takes the e-mail whenever there is one, even
    // an empty one, and falls back to the name only when it is missing. displayName() takes the
    // name unless it is empty or missing, then the e-mail. With "Ana" and an empty e-mail the
    // results are therefore "" and "Ana".
    void signedInAs_data()
    {
        QTest::addColumn<OptText>("name");
        QTest::addColumn<OptText>("email");
        QTest::addColumn<QString>("signedInAs");
        QTest::addColumn<QString>("displayName");

        QTest::newRow("both") << OptText("Ana") << OptText("ana@x.test") << "ana@x.test"
                              << "Ana";
        QTest::newRow("empty e-mail wins over a name") << OptText("Ana") << OptText("") << ""
                                                       << "Ana";
        QTest::newRow("name only") << OptText("Ana") << none << "Ana"
                                   << "Ana";
        QTest::newRow("empty name, e-mail") << OptText("") << OptText("ana@x.test") << "ana@x.test"
                                            << "ana@x.test";
        QTest::newRow("empty name only") << OptText("") << none << ""
                                         << "";
        QTest::newRow("neither") << none << none << ""
                                 << "";
    }

    void signedInAs()
    {
        QFETCH(OptText, name);
        QFETCH(OptText, email);
        QFETCH(QString, signedInAs);
        QFETCH(QString, displayName);
        QCOMPARE(AccountText::signedInAs(name, email), signedInAs);
        QCOMPARE(AccountText::displayName(name, email), displayName);
    }

    // The texts are computed here, while the table is built, and numbers() only compares them.
    // They come out in the language installed at that moment, not in one chosen per row.
    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("largest file, no grouping") << AccountText::largestFile(2000) << "2000 MB";
        QTest::newRow("largest file 250") << AccountText::largestFile(250) << "250 MB";
        QTest::newRow("version and build") << AccountText::versionText("2.3.0", "57") << "2.3.0 (57)";
        // Each empty part is replaced by 0 on its own side of the brackets, which gives "0 (0)".
        QTest::newRow("version missing") << AccountText::versionText("", "") << "0 (0)";
        // The first argument is the newer version. When it is empty the sentence names the running
        // one, otherwise the newer one.
        QTest::newRow("status up to date") << AccountText::updateStatus("", "2.3.0") << "Lumaro 2.3.0 is up to date";
        QTest::newRow("status available") << AccountText::updateStatus("2.4", "2.3.0") << "Lumaro 2.4 is available";
        QTest::newRow("account label wide") << AccountText::accountLinkLabel(false) << "Account on lumaro.example";
        QTest::newRow("account label tight") << AccountText::accountLinkLabel(true) << "lumaro.example";
    }

    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void tightAndFace()
    {
        // The limit is exclusive: 820 itself is not tight, while 819.5 is.
        QVERIFY(!AccountText::tight(820));
        QVERIFY(AccountText::tight(819.5));
        // Both arguments count. Among the values tried, only 2 together with true shows the
        // signed-in face.
        QVERIFY(AccountText::showsSignedInFace(2, true));
        QVERIFY(!AccountText::showsSignedInFace(1, true));
        QVERIFY(!AccountText::showsSignedInFace(2, false));
        QVERIFY(!AccountText::showsSignedInFace(0, true));
    }

    void accountPage_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");

        QTest::newRow("https") << "https://lumaro.example/account" << true;
        QTest::newRow("http") << "http://lumaro.example/account" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("relative") << "/account" << false;
        // The scheme passes but there is no host, so a check of the scheme alone would not be
        // enough.
        QTest::newRow("no host") << "https:/account" << false;
        QTest::newRow("custom scheme") << "lumaro://files" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        // The space makes the host invalid, so the text does not parse as a usable URL even though
        // it starts with http.
        QTest::newRow("not a URL") << "http://exa mple.com" << false;
        QTest::newRow("empty") << "" << false;
    }

    void accountPage()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        // Only whether a page is returned is compared; the URL itself is not looked at.
        QCOMPARE(AccountText::accountPage(link).has_value(), opened);
    }

    void relativeDates_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<qint64>("secondsBefore");
        QTest::addColumn<QString>("expected");

        // Each case is added once per language, and the prefix keeps the row names distinct, as in
        // "en minutes" and "fr minutes".
        for (const bool french : { false, true }) {
            const char *lang = french ? "fr " : "en ";
            // The seconds are a qint64 parameter so that plain numbers such as 20 reach the table
            // in the column's type.
            const auto row = [&](const char *tag, qint64 seconds, const char *en, const char *fr) {
                QTest::newRow((QByteArray(lang) + tag).constData())
                    << french << seconds << QString::fromUtf8(french ? fr : en);
            };
            // Amounts are cut down to whole units: 61 seconds is 1 minute, 3 hours and 5 seconds
            // is 3 hours, and 15 days is 2 weeks. A single day or week gets a wording of its own,
            // "yesterday" or "last week", instead of a number.
            row("seconds", 20, "now", "maintenant");
            row("one minute", 61, "1 minute ago", "il y a 1 minute");
            row("minutes", 25 * 60, "25 minutes ago", "il y a 25 minutes");
            row("one hour", 3600, "1 hour ago", "il y a 1 heure");
            row("three hours", 3 * 3600 + 5, "3 hours ago", "il y a 3 heures");
            row("one day", 86400 + 60, "yesterday", "hier");
            row("three days", 3 * 86400, "3 days ago", "il y a 3 jours");
            row("one week", 8 * 86400, "last week", "la semaine dernière");
            row("two weeks", 15 * 86400, "2 weeks ago", "il y a 2 semaines");
            row("two months", 62 * 86400, "2 months ago", "il y a 2 mois");
            // Two times 366 days is 732 days, which from 17 December 2026 reaches back to 15
            // December 2024, just past two calendar years.
            row("two years", 2 * 366 * 86400, "2 years ago", "il y a 2 ans");
        }
    }

    void relativeDates()
    {
        QFETCH(bool, french);
        QFETCH(qint64, secondsBefore);
        QFETCH(QString, expected);
        useFrench(french);
        // The present is passed in as a fixed instant, so the result does not depend on when the
        // test runs.
        const QDateTime now(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);
        QCOMPARE(AccountText::relativeDate(now.addSecs(-secondsBefore), now), expected);
        useFrench(false);
    }

    void lastUsed_data()
    {
        QTest::addColumn<OptText>("lastSeenAt");
        QTest::addColumn<QString>("expected");

        // From 08:59:59.250 to noon is three hours and 0.75 seconds, so the fraction has to be
        // read for the row to give 3 hours.
        QTest::newRow("fractions") << OptText("2026-12-17T08:59:59.250Z") << "Last used 3 hours ago";
        QTest::newRow("no fractions") << OptText("2026-12-16T11:00:00Z") << "Last used yesterday";
        // 10:00 at +01:00 is 09:00 UTC, three hours before noon. Ignoring the offset would give 2
        // hours.
        QTest::newRow("offset") << OptText("2026-12-17T10:00:00+01:00") << "Last used 3 hours ago";
        // Without a readable date the whole line is empty; the words "Last used" do not appear
        // alone.
        QTest::newRow("unreadable") << OptText("last tuesday") << "";
        QTest::newRow("missing") << none << "";
    }

    void lastUsed()
    {
        QFETCH(OptText, lastSeenAt);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);
        QCOMPARE(AccountText::lastUsed(lastSeenAt, now), expected);
    }

    void macName()
    {
        QCOMPARE(AccountText::macName(none), QStringLiteral("Computer"));
        // The name comes back with its tags untouched, so no escaping takes place at this level.
        QCOMPARE(AccountText::macName(OptText("<b>Studio</b>")), QStringLiteral("<b>Studio</b>"));
    }

    void sorting_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QString>("expected");

        // Names compare without regard to case and with digits read as numbers, so "file 2.txt"
        // comes before "File 10.txt". Folders are not grouped: "photos" stands between files.
        QTest::newRow("name ascending") << int(FilesView::Column::name) << true
                                        << "Archive|file 2.txt|File 10.txt|photos|report.PDF";
        QTest::newRow("name descending") << int(FilesView::Column::name) << false
                                         << "report.PDF|photos|File 10.txt|file 2.txt|Archive";
        // Folders first with -1, then files by size; equal sizes keep the listing's order.
        QTest::newRow("size ascending") << int(FilesView::Column::size) << true
                                        << "photos|Archive|file 2.txt|report.PDF|File 10.txt";
        // Descending is not the ascending list reversed. The two 20-byte files and the two folders
        // are ties, and they keep their listing order in both directions.
        QTest::newRow("size descending") << int(FilesView::Column::size) << false
                                         << "File 10.txt|file 2.txt|report.PDF|photos|Archive";
        // Folders and the file without a date are the distant past.
        QTest::newRow("added ascending") << int(FilesView::Column::added) << true
                                         << "photos|Archive|report.PDF|File 10.txt|file 2.txt";
    }

    void sorting()
    {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(QString, expected);
        CloudPage page;
        page.folders = { { "1", "photos" }, { "2", "Archive" } };
        const auto cloudFile = [](const char *id, const char *name, qint64 size, const char *createdAt) {
            CloudFile f;
            f.id = QString::fromLatin1(id);
            f.name = QString::fromLatin1(name);
            f.size = size;
            f.createdAt = QString::fromLatin1(createdAt);
            return f;
        };
        // The ids repeat those of the folders on purpose of the listing's shape, while the dates
        // cover a plain time, one with a fraction and one that cannot be read. The last sorts
        // level with the folders and follows them, because it comes later in the listing.
        page.files = { cloudFile("1", "File 10.txt", 5000, "2026-01-02T00:00:00Z"),
                       cloudFile("2", "file 2.txt", 20, "2026-03-01T00:00:00.5Z"),
                       cloudFile("3", "report.PDF", 20, "not a date") };
        const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
        QList<FilesView::Row> rows = FilesView::rowsOf(page);
        FilesView::sort(rows, FilesView::Column(column), order);
        QCOMPARE(names(rows), expected);

        // A click sorts the rows shown: ties still keep the listing's order, not the
        // order of the sort before.
        QList<FilesView::Row> shown = FilesView::rowsOf(page);
        FilesView::sort(shown, FilesView::Column::name, Qt::DescendingOrder);
        // The sort by name has put "report.PDF" ahead of "file 2.txt". Both have 20 bytes, so a
        // sort that was merely stable would leave them that way round, whereas the expected order
        // has "file 2.txt" first again.
        FilesView::sort(shown, FilesView::Column(column), order);
        QCOMPARE(names(shown), expected);
    }

    void cells_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("expected");

        // The cell counts in powers of 1000: 1073741824 / 1000000000 is about 1.07.
        QTest::newRow("a gigabyte in the table is more than one") << false << qint64(1073741824) << "1.07 GB";
        QTest::newRow("zero") << false << qint64(0) << "Zero KB";
        // A negative size gives the same dash as a folder, not a number.
        QTest::newRow("negative") << false << qint64(-1) << "—";
        QTest::newRow("fr a gigabyte") << true << qint64(1073741824) << "1,07 Go";
        QTest::newRow("fr zero") << true << qint64(0) << "Zéro Ko";
        QTest::newRow("fr negative") << true << qint64(-1) << "—";
    }

    void cells()
    {
        QFETCH(bool, french);
        QFETCH(qint64, size);
        QFETCH(QString, expected);
        useFrench(french);
        const QString cell = FilesView::sizeCell(file("1", "a", size));
        // English is put back before the comparison, since a failing QCOMPARE leaves the slot at
        // once and would skip anything after it.
        useFrench(false);
        QCOMPARE(cell, expected);
    }

    void folderCells()
    {
        QCOMPARE(FilesView::sizeCell(folder("1", "a")), QStringLiteral("—"));
        QCOMPARE(FilesView::addedCell(folder("1", "a")), QString());
        QCOMPARE(FilesView::addedCell(file("1", "a", 1)), QString());
        // It is enough here that a date gives some text; addedCell() checks the exact wording.
        QVERIFY(!FilesView::addedCell(file("1", "a", 1, OptText("2026-03-01T10:00:00Z"))).isEmpty());
    }

    // The "Added" cell: the abbreviated date with the short time, in each language's order.
    void addedCell_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en") << false << QStringLiteral("Dec 17, 2026 at 12:13 PM");
        QTest::newRow("fr") << true << QStringLiteral("17 déc. 2026 à 12:13");
    }

    void addedCell()
    {
        QFETCH(bool, french);
        QFETCH(QString, expected);
        // The time is built as local 12:13 and sent as UTC, and the cell turns it back into local
        // time. In a zone one hour ahead of UTC the text says 11:13Z and the cell still shows
        // 12:13, so the row holds in any zone.
        const QString createdAt = QDateTime(QDate(2026, 12, 17), QTime(12, 13)).toUTC().toString(Qt::ISODate);
        useFrench(french);
        const QString cell = FilesView::addedCell(file("1", "a", 1, OptText(createdAt)));
        useFrench(false);
        QCOMPARE(cell.toUtf8(), expected.toUtf8());
    }

    void quota_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("expected");

        // The quota counts in powers of 1024, unlike the size cell: the same 1073741824 bytes are
        // 1 GB here and 1.07 GB there. The qint64 on the 5 makes the product 64-bit, as 5368709120
        // does not fit a 32-bit int.
        QTest::newRow("a gigabyte counts as 1 GB")
            << false << qint64(1073741824) << qint64(5) * 1073741824 << "1 GB of 5 GB used";
        // Zero used selects another sentence, which gives the space available instead of a "used
        // of limit" pair.
        QTest::newRow("nothing used") << false << qint64(0) << qint64(1073741824)
                                      << "Nothing stored yet · 1 GB available";
        QTest::newRow("a few bytes") << false << qint64(1) << qint64(1073741824) << "1 byte of 1 GB used";
        // 1610612736 / 1073741824 is 1.5, written with a decimal comma in French.
        QTest::newRow("fr a gigabyte and a half")
            << true << qint64(1610612736) << qint64(5) * 1073741824 << "1,5 Go utilisés sur 5 Go";
        QTest::newRow("fr nothing used") << true << qint64(0) << qint64(1073741824)
                                         << "Rien d’enregistré pour l’instant · 1 Go d’espace disponible";
        QTest::newRow("fr two gigabytes free") << true << qint64(0) << qint64(2) * 1073741824
                                               << "Rien d’enregistré pour l’instant · 2 Go d’espace disponible";
    }

    // The status bar's count of files still to send names what it counts.
    void uploadingText_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en one") << false << 1 << "Uploading 1…";
        QTest::newRow("en three") << false << 3 << "Uploading 3…";
        // The French sentence names the files and so needs a singular and a plural form, "fichier"
        // and "fichiers"; the English wording is the same for 1 and 3.
        QTest::newRow("fr one") << true << 1 << "Envoi de 1 fichier…";
        QTest::newRow("fr three") << true << 3 << "Envoi de 3 fichiers…";
    }

    void uploadingText()
    {
        QFETCH(bool, french);
        QFETCH(int, files);
        QFETCH(QString, expected);
        useFrench(french);
        const QString text = FilesView::uploadingText(files);
        useFrench(false);
        QCOMPARE(text, expected);
    }

    void quota()
    {
        QFETCH(bool, french);
        QFETCH(qint64, used);
        QFETCH(qint64, limit);
        QFETCH(QString, expected);
        useFrench(french);
        const QString text = FilesView::quotaText({ used, limit });
        useFrench(false);
        QCOMPARE(text, expected);
    }

    void titleAndBack_data()
    {
        QTest::addColumn<int>("crumbs");
        QTest::addColumn<QString>("title");
        QTest::addColumn<OptText>("back");

        QTest::newRow("top") << 0 << "My files" << none;
        // One level down there is no parent id to give, so the result is the same as at the top.
        // With three crumbs the title is the last one, c3, and the way back is the one before it,
        // id2.
        QTest::newRow("one crumb") << 1 << "c1" << none;
        QTest::newRow("three crumbs") << 3 << "c3" << OptText("id2");
    }

    void titleAndBack()
    {
        QFETCH(int, crumbs);
        QFETCH(QString, title);
        QFETCH(OptText, back);
        CloudPage page;
        if (crumbs > 0) {
            // The path is optional and stays unset for zero crumbs. It has to hold a list before
            // the loop can append through it.
            page.path = QList<CloudPage::Crumb>();
            for (int i = 1; i <= crumbs; ++i)
                page.path->append({ QStringLiteral("id%1").arg(i), QStringLiteral("c%1").arg(i) });
        }
        QCOMPARE(FilesView::title(page), title);
        QCOMPARE(FilesView::parentFolder(page), back);
    }

    void menu_data()
    {
        QTest::addColumn<QList<FilesView::Row>>("picked");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("download");

        // Open is offered for exactly one folder. Download is offered as soon as the selection
        // holds a file, even beside a folder, so two folders together offer neither.
        QTest::newRow("a folder") << QList { folder("1", "a") } << true << false;
        QTest::newRow("a file") << QList { file("1", "a", 1) } << false << true;
        QTest::newRow("a folder and two files")
            << QList { folder("1", "a"), file("1", "b", 1), file("2", "c", 1) } << false << true;
        QTest::newRow("two folders") << QList { folder("1", "a"), folder("2", "b") } << false << false;
        QTest::newRow("nothing") << QList<FilesView::Row>() << false << false;
    }

    void menu()
    {
        QFETCH(QList<FilesView::Row>, picked);
        QFETCH(bool, open);
        QFETCH(bool, download);
        const FilesView::Menu menu = FilesView::menuFor(picked);
        QCOMPARE(menu.open, open);
        QCOMPARE(menu.download, download);
    }

    // A folder and a file with the same id are two rows.
    void idsKeepKindsApart()
    {
        // Folder and file ids can carry the same number, so the row id adds a prefix for the kind:
        // 7 becomes d-7 or f-7.
        QCOMPARE(folder("7", "x").id(), QStringLiteral("d-7"));
        QCOMPARE(file("7", "x", 1).id(), QStringLiteral("f-7"));
    }

private:
    // Undoes the previous language completely before setting the next one, so repeated calls never
    // stack translators. The old translator is taken out of the application before it is
    // destroyed. Both tables are loaded from resources, which the test program therefore has to
    // contain.
    void useFrench(bool french)
    {
        if (m_translator) {
            QCoreApplication::removeTranslator(m_translator.get());
            m_translator.reset();
        }
        m_locale.reset();
        // English too has its table, as the app installs it: the singular of each
        // sentence that counts.
        m_translator = std::make_unique<QTranslator>();
        QVERIFY(
            m_translator->load(french ? QStringLiteral(":/i18n/lumaro_fr.qm") : QStringLiteral(":/i18n/lumaro_en.qm")));
        QCoreApplication::installTranslator(m_translator.get());
        // French needs the locale override as well as the table. English runs with no override,
        // which the reset above ensures.
        if (french)
            m_locale.emplace(QStringList { QStringLiteral("fr-FR") }, QStringLiteral("FR"));
    }

    // Built in initTestCase() and lent out by address as the shared config, so it must not be
    // replaced or reset while it is installed.
    std::optional<AppConfig> m_config;
    // Holds a value only while French is selected.
    std::optional<SystemLocale::Override> m_locale;
    std::unique_ptr<QTranslator> m_translator;
};

LUMARO_TEST_MAIN(AccountTextTest)
#include "accounttexttest.moc"
