/*
 * Builds home pages from small hand-made inputs and compares each one, as lines of text, with what
 * a user should find on it. A data row supplies the deck files, search, group, flags and language.
 * The test slot puts them into a PageInput and a Suggestions::Query, passes both to
 * Home::buildPage, and describe() turns the Page into lines. The rows share one catalogue and a
 * grid of four columns, so a tool added to the catalogue, another column count or a new wording in
 * describe() changes the expected text of many rows at once.
 */
#include "homepage.h"
#include "tabletranslator.h"
#include "testenv.h"

#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Home;

namespace {

// Name and French name are the same, so a French page differs from an English one by its own texts
// and not by tool titles. The limits of 1 to 20 files mean that no deck here, of one or two files,
// rules a tool out by its count; that holds for merge-pdf too.
Tool tool(const QString &slug, const QString &name, const QString &family, const QStringList &accept,
          const QString &mode = QStringLiteral("server"))
{
    Tool made;
    made.slug = slug;
    made.name = name;
    made.nameFr = name;
    made.family = family;
    made.mode = mode;
    made.accept = accept;
    made.minFiles = 1;
    made.maxFiles = 20;
    return made;
}

// A small catalogue with the tools the fixed tables name: PDF tools, twelve image
// tools of the Images group, conversions, two AI tools and one that takes any file.
QList<Tool> catalogue()
{
    const QStringList pdf { ".pdf" };
    // The narrower lists further down matter: jpg-to-pdf takes neither .heic nor .webp, and
    // ask-many-files takes no .heic. The row with b.heic relies on this, as both tools must stay
    // out of its suggestions.
    const QStringList images { ".jpg", ".jpeg", ".png", ".heic", ".webp" };
    QList<Tool> tools {
        tool("compress-pdf", "Compress PDF", "pdf", pdf),
        tool("merge-pdf", "Merge PDF", "pdf", pdf),
        tool("pdf-to-word", "PDF to Word", "pdf", pdf),
        tool("split-pdf", "Split PDF", "pdf", pdf),
        tool("sign-pdf", "Sign PDF", "pdf", pdf),
        tool("summarize-pdf", "Summarize PDF", "ai", pdf, "ai"),
        tool("protect-pdf", "Protect PDF", "pdf", pdf),
        tool("compress-image", "Compress Image", "image", images),
        tool("resize-image", "Resize Image", "image", images),
        tool("remove-background", "Remove Background", "image", images),
        tool("crop-image", "Crop Image", "image", images),
        tool("upscale-image", "Upscale Image", "image", images),
        tool("rotate-image", "Rotate Image", "image", images),
        tool("watermark-image", "Watermark Image", "image", images),
        tool("blur-image", "Blur Image", "image", images),
        tool("flip-image", "Flip Image", "image", images),
        tool("grayscale-image", "Grayscale Image", "image", images),
        tool("sharpen-image", "Sharpen Image", "image", images),
        tool("border-image", "Border Image", "image", images),
        tool("convert-image", "Convert Image", "image", images),
        tool("jpg-to-pdf", "JPG to PDF", "image", { ".jpg", ".jpeg", ".png" }),
        tool("ask-many-files", "Ask Many Files", "ai", { ".pdf", ".jpg", ".jpeg", ".png", ".docx" }, "ai"),
        tool("word-to-pdf", "Word to PDF", "word", { ".docx", ".doc" }),
        tool("zip-files", "Zip Files", "archive", { "*" }),
    };
    // The app model holds the catalogue in title order.
    std::stable_sort(tools.begin(), tools.end(), [](const Tool &a, const Tool &b) { return a.name < b.name; });
    return tools;
}

// Joins slugs, not titles, so the expectations read the same in both languages. An empty list
// gives an empty string.
QString names(const QList<Tool> &tools)
{
    QStringList slugs;
    for (const Tool &t : tools)
        slugs.append(t.slug);
    return slugs.join(QLatin1Char(' '));
}

// The page as lines of text, one per block, so that a row's expectation reads like the
// page and a failure names the block that differs.
QStringList describe(const Page &page)
{
    // A content page gives a state line, a header line and a closing rows line; the blocks between
    // add a line when they are present. A block that goes missing therefore moves the later lines
    // up, and the comparison stops at the place where it should have been.
    QStringList lines;
    // Loading and error return at once with a single line, so whatever else such a page holds is
    // not compared. Content goes on to the blocks.
    switch (page.state) {
    case PageState::loading:
        return { "state: loading" };
    case PageState::error:
        return { "state: error" };
    case PageState::content:
        lines << "state: content";
        break;
    }
    // Title and detail are printed just for the search and deck headers; with no header their
    // values do not reach the comparison.
    switch (page.header) {
    case Page::Header::none:
        lines << "header: none";
        break;
    case Page::Header::search:
        lines << "header: search " + page.headerTitle + " / " + page.headerDetail;
        break;
    case Page::Header::deck:
        lines << "header: deck " + page.headerTitle + " / " + page.headerDetail;
        break;
    }
    if (page.guide)
        lines << "guide";
    // Each conversion is written as target=slug, such as pdf=jpg-to-pdf, so a row pins both the
    // targets offered and the tool that each one opens.
    if (!page.converts.isEmpty()) {
        QStringList ids;
        for (const auto &[target, tool] : page.converts)
            ids << target.id + "=" + tool.slug;
        lines << "converts: " + ids.join(' ');
    }
    if (!page.recent.isEmpty())
        lines << "recent: " + names(page.recent);
    // Picks can be present without cards of their own. On the mixed deck ask-many-files is the
    // pick, but its card sits in the "For all of them" tiles, and the suffix keeps the two cases
    // apart.
    if (!page.picks.isEmpty())
        lines << "picks: " + names(page.picks) + (page.pickCards ? "" : " (no cards)");
    if (page.emptySearch)
        lines << "empty search: " + names(page.emptySearchTools);
    for (const TileBlock &tile : page.tiles)
        lines << "tiles " + tile.title + ": " + names(tile.tools);
    if (page.seeAll)
        lines << "see all: " + page.seeAllLabel;
    // Sections are read in the groups form alone; a page in another form gets no section lines,
    // whatever its list holds.
    if (page.form == ListForm::groups) {
        for (const GroupBlock &section : page.sections) {
            // The first number counts the tools left for the section, the second the group's
            // total, and the names are the cards shown, which can be fewer. Images on an empty
            // deck has 12 of 12 tools, 11 shown and "+1 more". Each arg() fills the lowest
            // placeholder still open, so the calls must keep the order of the format, and the "+%1
            // more" part is filled before it goes in.
            lines << QStringLiteral("section %1 (%2 of %3%4%5): %6")
                         .arg(section.group.key)
                         .arg(section.tools.size())
                         .arg(section.total)
                         .arg(section.collapsed ? ", collapsed" : "")
                         .arg(section.hidden ? QStringLiteral(", +%1 more").arg(section.hidden) : QString())
                         .arg(names(section.shown));
        }
    }
    // The number before the bracket is the row's column count, not its number of tools: 4[...] can
    // hold eleven slugs, and the picks row is 3[...] even with two picks. Recent tools do not
    // appear in these rows.
    QStringList rows;
    for (const GridRow &row : page.gridRows)
        rows << QString::number(row.columns) + "[" + names(row.tools) + "]";
    // Written even when there are no rows, which leaves "rows: " with its trailing space; the
    // search without matches expects exactly that.
    lines << "rows: " + rows.join(" | ");
    return lines;
}

}

// What the home page shows for each state of the app model: one table of states, each
// with the page described block by block.
class HomePageTest : public QObject {
    Q_OBJECT

private:
    // Shared by all rows, so each row sets its language again before it builds a page.
    TableTranslator m_table;

private slots:
    // Qt Test runs buildPage() once for each row added here, pairing the two slots by name. The
    // values streamed into a row must follow the order and types of the columns below.
    void buildPage_data()
    {
        QTest::addColumn<QStringList>("staged");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<bool>("guideDone");
        QTest::addColumn<QStringList>("recent");
        QTest::addColumn<bool>("withTools");
        QTest::addColumn<QString>("loadError");
        QTest::addColumn<bool>("french");
        QTest::addColumn<QStringList>("expected");

        const QString pickRow = "3[compress-pdf merge-pdf pdf-to-word]";
        // Begins with a separator because it is appended to the picks row. It has one entry for
        // each section of emptyDeckSections, in the same order, with the cards shown;
        // watermark-image is missing as it is the one behind "+1 more".
        const QString allGroups
            = " | 4[split-pdf] | 4[sign-pdf] | 4[protect-pdf] | 4[convert-image jpg-to-pdf word-to-pdf]"
              " | 4[blur-image border-image compress-image crop-image flip-image grayscale-image"
              " remove-background resize-image rotate-image sharpen-image upscale-image]"
              " | 4[zip-files] | 4[ask-many-files summarize-pdf]";
        // Picks are taken out of their groups: merge-pdf leaves organize with 1 of 2 and
        // pdf-to-word leaves convert with 3 of 4. The optimize group has no line, since
        // compress-pdf, its one tool, is a pick. The sections hold 21 tools, which with the 3
        // picks makes the catalogue's 24. Images shows 11 cards, so that with the tile for the
        // rest it fills three rows of four.
        const QStringList emptyDeckSections {
            "section organize (1 of 2, collapsed): split-pdf",
            "section edit (1 of 1, collapsed): sign-pdf",
            "section protect (1 of 1, collapsed): protect-pdf",
            "section convert (3 of 4, collapsed): convert-image jpg-to-pdf word-to-pdf",
            "section images (12 of 12, collapsed, +1 more): blur-image border-image compress-image crop-image "
            "flip-image grayscale-image remove-background resize-image rotate-image sharpen-image upscale-image",
            "section documents (1 of 1, collapsed): zip-files",
            "section ai (2 of 2, collapsed): ask-many-files summarize-pdf",
        };
        const QStringList emptyDeck = QStringList { "state: content", "header: none" }
            << "picks: compress-pdf merge-pdf pdf-to-word" << emptyDeckSections << "rows: " + pickRow + allGroups;
        QStringList withGuide = emptyDeck;
        // Index 2 is the place right after the state and header lines, where describe() writes the
        // guide. The insertion changes this copy; emptyDeck stays as it is for the other rows.
        withGuide.insert(2, "guide");

        QTest::newRow("empty deck with the guide")
            << QStringList() << ""
            << "all" << false << false << QStringList() << true << "" << false << withGuide;
        QTest::newRow("empty deck, guide closed")
            << QStringList() << ""
            << "all" << false << true << QStringList() << true << "" << false << emptyDeck;
        // A search of blanks must not count as a search: the page is the same as with no search
        // text, guide included.
        QTest::newRow("spaces only is browsing")
            << QStringList() << "  "
            << "all" << false << false << QStringList() << true << "" << false << withGuide;
        // A load error must not hide tools that are already there; it takes over the page only
        // when the catalogue is empty, as the two rows after the next show between them.
        QTest::newRow("an error with tools loaded: the content")
            << QStringList() << ""
            << "all" << false << true << QStringList() << true << "offline" << false << emptyDeck;
        QTest::newRow("an empty catalogue: the spinner")
            << QStringList() << ""
            << "all" << false << false << QStringList() << false << "" << false << QStringList { "state: loading" };
        QTest::newRow("an error and no tools") << QStringList() << ""
                                               << "all" << false << false << QStringList() << false << "offline"
                                               << false << QStringList { "state: error" };

        QStringList recentCut = emptyDeck;
        // Nine recent slugs go in. The picks compress-pdf and merge-pdf drop out, which leaves
        // seven, and the cut to six drops flip-image, the last. The order of the input is kept.
        recentCut.insert(2, "recent: crop-image rotate-image sign-pdf split-pdf protect-pdf blur-image");
        QTest::newRow("recent tools without the picks, cut to 6")
            << QStringList() << ""
            << "all" << false << true
            << QStringList { "compress-pdf", "crop-image",  "merge-pdf",  "rotate-image", "sign-pdf",
                             "split-pdf",    "protect-pdf", "blur-image", "flip-image" }
            << true << "" << false << recentCut;

        const QStringList jpegs { "a.jpg", "b.jpg" };
        // Of these four, compress-image is already a pick for JPEGs and merge-pdf does not take
        // them, so the recent line keeps crop-image and rotate-image.
        const QStringList recentJpeg { "crop-image", "compress-image", "merge-pdf", "rotate-image" };
        const QString jpegPicks = "3[compress-image resize-image jpg-to-pdf]";
        const QStringList jpegTop {
            "state: content",
            "header: deck Two images. / 15 tools take both at once. The usual ones are first: click one, then Run.",
            "converts: png=convert-image webp=convert-image pdf=jpg-to-pdf",
            "recent: crop-image rotate-image",
            "picks: compress-image resize-image jpg-to-pdf",
        };
        // The 15 are the thirteen tools with the full image list, jpg-to-pdf and ask-many-files.
        // zip-files, which accepts "*", is not counted. Picks and common tiles show six of them,
        // so the see-all line is expected. A recent tool may appear again among the tiles, as
        // crop-image does.
        QTest::newRow("two JPEGs")
            << jpegs << ""
            << "all" << false << true << recentJpeg << true << "" << false
            << (QStringList(jpegTop) << "tiles Also common for these files: remove-background convert-image crop-image"
                                     << "see all: See all 15 tools that take these files"
                                     << "rows: " + jpegPicks + " | 4[remove-background convert-image crop-image]");
        // Once see-all is used, the common tiles and the button give way to sections with the
        // remaining tools: 1 + 10 + 1, plus the 3 picks, is 15 again. Totals now count tools that
        // fit the deck, so convert is "of 2" here and "of 4" on an empty deck.
        QTest::newRow("two JPEGs, see-all used")
            << jpegs << ""
            << "all" << true << true << recentJpeg << true << "" << false
            << (QStringList(jpegTop) << "section convert (1 of 2, collapsed): convert-image"
                                     << "section images (10 of 12, collapsed): blur-image border-image crop-image "
                                        "flip-image grayscale-image remove-background rotate-image sharpen-image "
                                        "upscale-image watermark-image"
                                     << "section ai (1 of 1, collapsed): ask-many-files"
                                     << "rows: " + jpegPicks
                    + " | 4[convert-image] | 4[blur-image border-image crop-image flip-image"
                      " grayscale-image remove-background rotate-image sharpen-image"
                      " upscale-image watermark-image] | 4[ask-many-files]");
        // The same deck without recent tools. Header, tile title and see-all label change
        // language, while the tools and their order must not.
        QTest::newRow("two JPEGs in French")
            << jpegs << ""
            << "all" << false << true << QStringList() << true << "" << true
            << QStringList { "state: content",
                             QString::fromUtf8("header: deck Deux images. / 15 outils prennent les deux à la fois. "
                                               "Les plus courants sont en premier : cliquez sur l’un d’eux, puis sur "
                                               "Lancer."),
                             "converts: png=convert-image webp=convert-image pdf=jpg-to-pdf",
                             "picks: compress-image resize-image jpg-to-pdf",
                             "tiles Aussi courants pour ces fichiers: remove-background convert-image crop-image",
                             "see all: Voir les 15 outils qui prennent ces fichiers",
                             "rows: " + jpegPicks + " | 4[remove-background convert-image crop-image]" };
        // The two tools that take a .docx are both picks, so nothing is left for a see-all button.
        // The wildcard tool zip-files is again not counted.
        QTest::newRow("every deck tool among picks and top: no see-all")
            << QStringList { "a.docx" } << ""
            << "all" << false << true << QStringList() << true << "" << false
            << QStringList { "state: content",
                             "header: deck One document. / 2 tools take this file. The usual ones are first: click "
                             "one, then Run.",
                             "picks: word-to-pdf ask-many-files", "rows: 3[word-to-pdf ask-many-files]" };

        // The tool that takes both files is listed once, under "For all of them", and not repeated
        // for each file. The tiles for a.pdf stop at six, which leaves merge-pdf out, yet it stays
        // among the recent tools: there it is enough to fit one of the files.
        QTest::newRow("a mixed deck")
            << QStringList { "a.pdf", "b.jpg" } << ""
            << "all" << false << true << recentJpeg << true << "" << false
            << QStringList {
                   "state: content",
                   "header: deck Two files. / Different kinds of files: what takes them all first, then what fits "
                   "each one.",
                   "recent: crop-image compress-image merge-pdf rotate-image",
                   "picks: ask-many-files (no cards)",
                   "tiles For all of them: ask-many-files",
                   "tiles For a.pdf: compress-pdf pdf-to-word summarize-pdf split-pdf sign-pdf protect-pdf",
                   "tiles For b.jpg: compress-image resize-image jpg-to-pdf remove-background convert-image crop-image",
                   "rows: 4[ask-many-files] | 4[compress-pdf pdf-to-word summarize-pdf split-pdf sign-pdf protect-pdf]"
                   " | 4[compress-image resize-image jpg-to-pdf remove-background convert-image crop-image]",
               };
        // zip-files accepts "*" but does not count as a tool for the whole deck, so the header
        // says there is none and no picks are expected. With no block for all files,
        // ask-many-files is listed under a.docx. For b.heic, upscale-image gets the sixth place,
        // as jpg-to-pdf does not take that format.
        QTest::newRow("a mixed deck that no tool takes whole")
            << QStringList { "a.docx", "b.heic" } << ""
            << "all" << false << true << QStringList() << true << "" << false
            << QStringList { "state: content",
                             "header: deck Two files. / No single tool takes all of these. Here is what fits each one; "
                             "a tool works on the files it accepts.",
                             "tiles For a.docx: word-to-pdf ask-many-files",
                             "tiles For b.heic: compress-image resize-image remove-background convert-image crop-image "
                             "upscale-image",
                             "rows: 4[word-to-pdf ask-many-files] | 4[compress-image resize-image remove-background "
                             "convert-image crop-image upscale-image]" };
        // A chosen group stands alone and uncut: all 12 tools, no "+1 more", and neither guide,
        // recent tools nor picks, although the guide is not done and a recent tool is given.
        QTest::newRow("a group filter")
            << QStringList() << ""
            << "images" << false << false << QStringList { "crop-image" } << true << "" << false
            << QStringList {
                   "state: content", "header: none",
                   "section images (12 of 12): blur-image border-image compress-image crop-image flip-image "
                   "grayscale-image remove-background resize-image rotate-image sharpen-image upscale-image "
                   "watermark-image",
                   "rows: 4[blur-image border-image compress-image crop-image flip-image grayscale-image "
                   "remove-background resize-image rotate-image sharpen-image upscale-image watermark-image]"
               };
        QTest::newRow("a search with a group filter looks everywhere")
            << QStringList() << "word"
            << "images" << false << false << QStringList() << true << "" << false
            << QStringList { QString::fromUtf8("state: content"), QString::fromUtf8("header: search “word” / 2 tools"),
                             "section convert (2 of 4): pdf-to-word word-to-pdf", "rows: 4[pdf-to-word word-to-pdf]" };
        // The blanks around the word are trimmed before it is matched and shown. No picks are set
        // apart, so compress-pdf is back in its own group. ask-many-files accepts .pdf but is not
        // among the nine, so accepting a file type does not make a tool a match.
        QTest::newRow("a search") << QStringList() << " pdf "
                                  << "all" << false << false << QStringList { "crop-image" } << true << "" << false
                                  << QStringList {
                                         "state: content",
                                         QString::fromUtf8("header: search “pdf” / 9 tools"),
                                         "section organize (2 of 2): merge-pdf split-pdf",
                                         "section edit (1 of 1): sign-pdf",
                                         "section optimize (1 of 1): compress-pdf",
                                         "section protect (1 of 1): protect-pdf",
                                         "section convert (3 of 4): jpg-to-pdf pdf-to-word word-to-pdf",
                                         "section ai (1 of 2): summarize-pdf",
                                         "rows: 4[merge-pdf split-pdf] | 4[sign-pdf] | 4[compress-pdf] | 4[protect-pdf]"
                                         " | 4[jpg-to-pdf pdf-to-word word-to-pdf] | 4[summarize-pdf]"
                                     };
        QTest::newRow("a search for one tool")
            << QStringList() << "watermark"
            << "all" << false << false << QStringList() << true << "" << false
            << QStringList { "state: content", QString::fromUtf8("header: search “watermark” / 1 tool"),
                             "section images (1 of 12): watermark-image", "rows: 4[watermark-image]" };
        // The five tools offered instead are no part of the card rows, so the rows line stays
        // empty.
        QTest::newRow("a search without matches")
            << QStringList() << "zzz"
            << "all" << false << false << QStringList() << true << "" << false
            << QStringList { "state: content", QString::fromUtf8("header: search “zzz” / 0 tools"),
                             "empty search: compress-pdf merge-pdf pdf-to-word jpg-to-pdf compress-image", "rows: " };
    }

    void buildPage()
    {
        QFETCH(QStringList, staged);
        QFETCH(QString, search);
        QFETCH(QString, group);
        QFETCH(bool, showAll);
        QFETCH(bool, guideDone);
        QFETCH(QStringList, recent);
        QFETCH(bool, withTools);
        QFETCH(QString, loadError);
        QFETCH(bool, french);
        QFETCH(QStringList, expected);

        // Comes before the page is built, because its texts are expected in the row's language.
        // English is set explicitly too, so the French row leaves nothing behind for the rows
        // after it.
        QVERIFY(m_table.use(french ? QStringLiteral("fr") : QStringLiteral("en")));
        PageInput input;
        // Without tools the list stays empty, which is what leads to the loading page or, with an
        // error text, to the error page.
        if (withTools)
            input.tools = catalogue();
        if (!loadError.isEmpty())
            input.loadError = loadError;
        input.search = search;
        input.group = group;
        // The URLs are made from the names alone and no file is created, so a row can use any name
        // with the extension it needs.
        for (const QString &name : staged)
            input.staged.append(QUrl::fromLocalFile(QStringLiteral("/tmp/deck/") + name));
        input.showAllTools = showAll;
        input.guideDone = guideDone;
        input.gridCols = 4;
        input.language = french ? Language::fr : Language::en;
        // Made after tools and staged are filled in, as it takes both from the input; the page and
        // its suggestions must work on the same deck and catalogue.
        const Suggestions::Query query(input.tools, input.staged, recent);
        // Needs the Home:: prefix: inside the class the plain name finds this slot, which takes no
        // arguments, and the call would not compile.
        const QStringList lines = describe(Home::buildPage(input, query));
        // Runs to the longer of the two lists, with "(none)" standing in past the end of the
        // shorter one, so a surplus or missing last line fails as well. The first difference ends
        // the row.
        for (qsizetype i = 0; i < std::max(lines.size(), expected.size()); ++i)
            QCOMPARE(lines.value(i, "(none)"), expected.value(i, "(none)"));
    }
};

// Q_OBJECT is used in a source file here, so the generated moc code has to be included after the
// class; without it the test would not link.
LUMARO_TEST_MAIN(HomePageTest)
#include "homepagetest.moc"
