/*
 * Checks which tools are offered for the files on the deck, against a small fixed catalogue. Each
 * row gives the staged file names as one string; files() turns them into URLs, a
 * Suggestions::Query answers from catalogue, deck and recent slugs, and slugs() and groups()
 * flatten the answers into strings, so one comparison covers both membership and order. Further
 * tests call the static rules directly: which names a tool takes, and whether file order matters
 * to it. An English locale is held throughout.
 */
#include "suggestions.h"

#include "systemlocale.h"
#include "testenv.h"

#include <QTest>

namespace {

// Fills the fields these tests rely on. The French name repeats the English one, so a title reads
// the same in either language.
Tool tool(const QString &slug, const QString &name, const QStringList &accept, qint64 minFiles, qint64 maxFiles)
{
    return Tool { .slug = slug,
                  .name = name,
                  .nameFr = name,
                  .family = QStringLiteral("pdf"),
                  .mode = QStringLiteral("local"),
                  .accept = accept,
                  .minFiles = minFiles,
                  .maxFiles = maxFiles };
}

const QStringList pdf { QStringLiteral(".pdf") };
// Endings are matched one by one, so an image tool has to list both .jpg and .jpeg to take both
// spellings.
const QStringList images { QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png") };

// A small catalogue in title order, as the model keeps it.
QList<Tool> catalogue()
{
    // The expected rows lean on these limits. Tools with a maximum of 1 drop out for two PDFs,
    // merge-pdf and slideshow-maker have a minimum of 2, compress-video stops at 3 files, and
    // no-minimum has a minimum of 0. Changing a limit, or adding a tool that takes PDFs or images,
    // changes the expected strings below.
    QList<Tool> tools {
        tool(QStringLiteral("alpha-pdf"), QStringLiteral("Alpha PDF"), pdf, 1, 1),
        tool(QStringLiteral("ask-many-files"), QStringLiteral("Ask many files"),
             pdf + images + QStringList { QStringLiteral(".txt") }, 1, 10),
        tool(QStringLiteral("checksum"), QStringLiteral("Checksum"), { QStringLiteral("*") }, 1, 50),
        tool(QStringLiteral("compress-image"), QStringLiteral("Compress image"), images, 1, 30),
        tool(QStringLiteral("compress-pdf"), QStringLiteral("Compress PDF"), pdf, 1, 20),
        tool(QStringLiteral("compress-video"), QStringLiteral("Compress video"),
             { QStringLiteral(".mp4"), QStringLiteral(".mov") }, 1, 3),
        tool(QStringLiteral("convert-image"), QStringLiteral("Convert image"), images, 1, 30),
        tool(QStringLiteral("heic-to-jpg"), QStringLiteral("HEIC to JPG"), { QStringLiteral(".heic") }, 1, 10),
        tool(QStringLiteral("jpg-to-pdf"), QStringLiteral("JPG to PDF"), images, 1, 30),
        tool(QStringLiteral("merge-pdf"), QStringLiteral("Merge PDF"), pdf, 2, 20),
        tool(QStringLiteral("no-minimum"), QStringLiteral("No minimum"), pdf, 0, 5),
        tool(QStringLiteral("pdf-to-word"), QStringLiteral("PDF to Word"), pdf, 1, 1),
        tool(QStringLiteral("protect-pdf"), QStringLiteral("Protect PDF"), pdf, 1, 25),
        tool(QStringLiteral("resize-image"), QStringLiteral("Resize image"), images, 1, 30),
        tool(QStringLiteral("slideshow-maker"), QStringLiteral("Slideshow maker"), images, 2, 30),
        tool(QStringLiteral("split-pdf"), QStringLiteral("Split PDF"), pdf, 1, 1),
        tool(QStringLiteral("summarize-pdf"), QStringLiteral("Summarize PDF"), pdf, 1, 1),
    };
    return tools;
}

// Names are split at spaces, so a staged name can't contain one. Empty parts are skipped: an empty
// string gives an empty deck, not a URL of the bare folder. The files are not created; only their
// names matter here.
QList<QUrl> files(const QString &names)
{
    QList<QUrl> urls;
    for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        urls.append(QUrl::fromLocalFile(QStringLiteral("/home/ann/") + name));
    return urls;
}

// Joins the slugs in list order, so a tool in the wrong place fails as surely as a missing one. An
// empty list becomes an empty string.
QString slugs(const QList<Tool> &tools)
{
    QStringList result;
    for (const Tool &tool : tools)
        result.append(tool.slug);
    return result.join(QLatin1Char(' '));
}

// "a.pdf: t1 t2 | b.jpg c.jpg: t3" for the deck groups.
QString groups(const QList<Suggestions::DeckGroup> &deckGroups)
{
    QStringList result;
    // A group without tools would still show as its file names and a colon, so it couldn't slip by
    // unseen.
    for (const auto &group : deckGroups) {
        QStringList names;
        for (const QUrl &file : group.files)
            names.append(file.fileName());
        result.append(names.join(QLatin1Char(' ')) + QStringLiteral(": ") + slugs(group.tools));
    }
    return result.join(QStringLiteral(" | "));
}

}

class SuggestionsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so all tests read the catalogue under the same language,
    // whatever the machine is set to.
    void initTestCase() { m_locale.emplace(QStringList { QStringLiteral("en-US") }, std::nullopt); }

    // The seven columns hold one deck's full set of answers and depend on each other. The picks
    // are the first three suggestions when there are any, and the top ones come after them. A tool
    // in the featured column is left out of the deck groups: in "one pdf", summarize-pdf and
    // ask-many-files are featured, so the group for a.pdf goes from pdf-to-word straight to
    // split-pdf. When a row changes, check its other columns as well.
    void queries_data()
    {
        QTest::addColumn<QString>("staged");
        QTest::addColumn<QString>("suggestions");
        QTest::addColumn<QString>("picks");
        QTest::addColumn<QString>("top");
        QTest::addColumn<bool>("mixed");
        QTest::addColumn<QString>("featured");
        QTest::addColumn<QString>("deckGroups");

        // Listed tools first in list order, the rest by title; "*" and minFiles 0 never.
        QTest::newRow("one pdf") << "a.pdf"
                                 << "compress-pdf pdf-to-word summarize-pdf split-pdf protect-pdf alpha-pdf "
                                    "ask-many-files merge-pdf"
                                 << "compress-pdf pdf-to-word summarize-pdf"
                                 << "split-pdf protect-pdf" << false << "summarize-pdf ask-many-files"
                                 << "a.pdf: compress-pdf pdf-to-word split-pdf protect-pdf alpha-pdf merge-pdf";
        // maxFiles 1 drops out for two files; maxFiles 20 and more always stays.
        QTest::newRow("two pdfs") << "a.pdf b.PDF"
                                  << "merge-pdf compress-pdf ask-many-files protect-pdf"
                                  << "merge-pdf compress-pdf ask-many-files"
                                  << "protect-pdf" << false << "ask-many-files"
                                  << "a.pdf b.PDF: merge-pdf compress-pdf protect-pdf";
        // The deck counts as mixed even though ask-many-files takes both files. That tool is the
        // only suggestion and is featured, so neither group repeats it. summarize-pdf and
        // slideshow-maker aren't featured here, because neither takes the whole deck, and so they
        // do show up in the group of their own format.
        QTest::newRow("pdf and jpeg")
            << "a.pdf b.jpeg"
            << "ask-many-files"
            << "ask-many-files"
            << "" << true << "ask-many-files"
            << "a.pdf: compress-pdf pdf-to-word summarize-pdf split-pdf protect-pdf alpha-pdf | "
               "b.jpeg: compress-image resize-image jpg-to-pdf convert-image slideshow-maker";
        // One image kind that no tool takes whole: offered per format.
        QTest::newRow("jpg and heic") << "a.jpg b.heic"
                                      << ""
                                      << ""
                                      << "" << true << ""
                                      << "a.jpg: compress-image resize-image jpg-to-pdf convert-image "
                                         "ask-many-files slideshow-maker | b.heic: heic-to-jpg";
        // Two spellings of one format form a single group, and the deck isn't mixed. The
        // upper-case ending shows that case doesn't count. slideshow-maker and ask-many-files are
        // featured and therefore missing from the group.
        QTest::newRow("jpg and jpeg are one kind")
            << "a.jpg b.JPEG"
            << "compress-image resize-image jpg-to-pdf convert-image ask-many-files slideshow-maker"
            << "compress-image resize-image jpg-to-pdf"
            << "convert-image" << false << "slideshow-maker ask-many-files"
            << "a.jpg b.JPEG: compress-image resize-image jpg-to-pdf convert-image";
        // With an empty deck there are no suggestions, yet the picks aren't empty: they fall back
        // to three common tools. An empty deck is not a mixed one.
        QTest::newRow("nothing staged") << ""
                                        << ""
                                        << "compress-pdf merge-pdf pdf-to-word"
                                        << "" << false << ""
                                        << "";
        // Mixed here means that no single kind covers the deck, so even one file can make it so.
        // checksum would take the file through "*", but such tools aren't suggested, which leaves
        // each list empty.
        QTest::newRow("a kind nobody takes") << "song.mp3"
                                             << ""
                                             << ""
                                             << "" << true << ""
                                             << "";
    }

    void queries()
    {
        QFETCH(QString, staged);
        const QList<Tool> tools = catalogue();
        const QList<QUrl> deck = files(staged);
        const QStringList recent;
        // The catalogue, the deck and the recent slugs are named locals declared before the query,
        // so they outlive it.
        const Suggestions::Query query(tools, deck, recent);

        // QTEST compares with the current row's column of the given name, so each string must
        // match a column in queries_data().
        QTEST(slugs(query.suggestions()), "suggestions");
        QTEST(slugs(query.picks()), "picks");
        QTEST(slugs(query.topSuggestions()), "top");
        QTEST(query.deckIsMixed(), "mixed");
        QTEST(slugs(query.featuredTools()), "featured");
        QTEST(groups(query.deckGroups()), "deckGroups");

        // A pick is never repeated among the top suggestions.
        for (const Tool &top : query.topSuggestions())
            QVERIFY2(!query.picks().contains(top), qPrintable(top.slug));
        // The whole catalogue is listed for an empty or mixed deck.
        if (deck.isEmpty() || query.deckIsMixed())
            QCOMPARE(query.deckTools(), tools);
        else
            QCOMPARE(query.deckTools(), query.suggestions());
    }

    void recentToolsForDeck_data()
    {
        QTest::addColumn<QString>("staged");
        QTest::addColumn<QString>("expected");

        // The recent list names five slugs, but gone-tool isn't in the catalogue and is dropped
        // without an error. The rest keep the order of the recent list, not that of the catalogue.
        QTest::newRow("nothing staged keeps every known recent tool")
            << ""
            << "checksum merge-pdf compress-image compress-video";
        // For a deck of one kind, a recent tool must also be among the suggestions. checksum takes
        // a PDF through "*" but isn't suggested, so it goes; merge-pdf stays although its minimum
        // is two files, just as it does in the "one pdf" row of queries_data().
        QTest::newRow("only listed deck tools") << "a.pdf"
                                                << "merge-pdf";
        // A mixed deck: a tool fits when one kind group fits it whole, "*" included.
        QTest::newRow("mixed deck") << "a.pdf b.jpg"
                                    << "checksum merge-pdf compress-image";
        // Four videos are more than compress-video's three.
        QTest::newRow("mixed deck over the limit") << "a.pdf b.mp4 c.mp4 d.mp4 e.mp4"
                                                   << "checksum merge-pdf";
    }

    void recentToolsForDeck()
    {
        QFETCH(QString, staged);
        const QList<Tool> tools = catalogue();
        const QList<QUrl> deck = files(staged);
        // The order differs from the catalogue's on purpose of the check: compress-image comes
        // after merge-pdf here and before it there, so an answer sorted by title would fail.
        const QStringList recent { QStringLiteral("checksum"), QStringLiteral("gone-tool"), QStringLiteral("merge-pdf"),
                                   QStringLiteral("compress-image"), QStringLiteral("compress-video") };
        const Suggestions::Query query(tools, deck, recent);
        QTEST(slugs(query.recentToolsForDeck()), "expected");
    }

    void takes_data()
    {
        QTest::addColumn<QStringList>("accept");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("takes");

        QTest::newRow("ending") << pdf << "Report.PDF" << true;
        // Only the end of the name counts; a matching part further in doesn't.
        QTest::newRow("other ending") << pdf << "report.pdf.txt" << false;
        // "*" takes a name with no dot at all.
        QTest::newRow("anything") << QStringList { QStringLiteral("*") } << "notes" << true;
        // An empty list is not a wildcard: it takes nothing, unlike "*".
        QTest::newRow("empty accept takes nothing") << QStringList {} << "a.pdf" << false;
        // Nothing has to come before the ending.
        QTest::newRow("ending is the whole name") << pdf << ".pdf" << true;
    }

    void takes()
    {
        QFETCH(QStringList, accept);
        QFETCH(QString, name);
        const Tool t = tool(QStringLiteral("t"), QStringLiteral("T"), accept, 1, 1);
        // Asks about a single file, so the limits of 1 and 1 play no part in the expected answers.
        QTEST(Suggestions::takes(t, QUrl::fromLocalFile(QStringLiteral("/tmp/") + name)), "takes");
    }

    // A tool is suggested for a deck exactly when it takes each file on it, however
    // the names are grouped to answer that for thousands of files at once.
    void suggestedWhenItTakesEveryFile_data()
    {
        QTest::addColumn<QStringList>("accept");
        QTest::addColumn<QString>("staged");
        QTest::addColumn<bool>("suggested");

        const QStringList tarball { QStringLiteral(".tar.gz") };
        // The second name has three dots' worth of parts. Read from its first dot the ending would
        // be ".v2.tar.gz", from its last only ".gz"; neither equals ".tar.gz", so the accepted
        // ending has to be compared with the end of the name itself.
        QTest::newRow("two-part ending") << tarball << "a.tar.gz b.v2.TAR.gz" << true;
        // Both names end in ".gz", so grouping them by last part alone and testing one of the
        // group would wrongly let c.gz through.
        QTest::newRow("two-part ending, one short") << tarball << "a.tar.gz c.gz" << false;
        QTest::newRow("last part only") << QStringList { QStringLiteral(".gz") } << "a.tar.gz c.gz" << true;
        // An accepted ending needn't start with a dot. It then matches in the middle of a word, as
        // in atar.gz.
        QTest::newRow("ending without a dot") << QStringList { QStringLiteral("tar.gz") } << "atar.gz b.tar.gz" << true;
        // The name "pdf" lacks the dot that ".pdf" asks for.
        QTest::newRow("name without a dot") << pdf << "a.pdf pdf" << false;
        // Each file may be taken by a different ending: a.pdf by ".pdf", b.tgz by "gz".
        QTest::newRow("dotted and plain endings")
            << QStringList { QStringLiteral(".pdf"), QStringLiteral("gz") } << "a.pdf b.tgz" << true;
        QTest::newRow("dotted and plain endings, one taken by neither")
            << QStringList { QStringLiteral(".pdf"), QStringLiteral("gz") } << "a.pdf b.zip" << false;
    }

    void suggestedWhenItTakesEveryFile()
    {
        QFETCH(QStringList, accept);
        QFETCH(QString, staged);
        QFETCH(bool, suggested);
        const QList<QUrl> deck = files(staged);
        // Limits of 1 to 50 fit each two-file deck, so the endings alone decide the answer.
        const Tool only = tool(QStringLiteral("t"), QStringLiteral("T"), accept, 1, 50);
        QCOMPARE(Suggestions::takesAll(only, deck), suggested);
        // With this tool as the whole catalogue, the list is empty exactly when the tool was
        // turned down. Both routes must give the same answer.
        QCOMPARE(!Suggestions::suggestions({ only }, deck).isEmpty(), suggested);
    }

    void orderMatters_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<qint64>("maxFiles");
        QTest::addColumn<bool>("matters");

        QTest::newRow("merge") << "merge-pdf" << qint64(20) << true;
        // A tool that takes a single file has nothing to put in order, whatever its slug.
        QTest::newRow("merge of one") << "merge-pdf" << qint64(1) << false;
        QTest::newRow("slideshow") << "slideshow-maker" << qint64(30) << true;
        QTest::newRow("compress") << "compress-pdf" << qint64(20) << false;
    }

    void orderMatters()
    {
        QFETCH(QString, slug);
        QFETCH(qint64, maxFiles);
        // Having no tool chosen is a valid input and means that order doesn't matter.
        QVERIFY(!Suggestions::orderMatters(std::nullopt));
        // Each row passes the PDF list, even for slideshow-maker, so only the slug and the maximum
        // differ between rows.
        QTEST(Suggestions::orderMatters(tool(slug, slug, pdf, 1, maxFiles)), "matters");
    }

private:
    // Optional so that initTestCase() can build it once the test run has begun; it then lasts as
    // long as the test object.
    std::optional<SystemLocale::Override> m_locale;
};

LUMARO_TEST_MAIN(SuggestionsTest)
#include "suggestionstest.moc"
