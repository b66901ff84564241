/*
 * Checks the search, sorting, wording and grid navigation functions against tables of inputs and
 * expected results. Qt Test runs each private slot as a test; where a slot has a twin ending in
 * _data, that twin fills a table first and the test then runs once per row, reading its columns
 * with QFETCH. Small builders turn short strings into tools, file URLs and grid rows, and results
 * are compared by slug, so the order of a slug list is itself the assertion. The one piece of
 * state shared between tests is the translation table, which has to be switched to a language
 * before a translated subtitle is read.
 */
#include "homesentences.h"
#include "tabletranslator.h"
#include "testenv.h"
#include "toolgrid.h"
#include "toolsearch.h"

#include <QFileInfo>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace Home;

namespace {

// Leaves a French title out of the call when it doesn't matter: an empty nameFr falls back to the
// English name, so sorting in French still has a title to work with. A missing French description
// stays empty and gets no such fallback.
Tool tool(const QString &slug, const QString &name, const QString &desc = {}, const QString &nameFr = {},
          const QString &descFr = {})
{
    Tool made;
    made.slug = slug;
    made.name = name;
    made.nameFr = nameFr.isEmpty() ? name : nameFr;
    made.desc = desc;
    made.descFr = descFr;
    return made;
}

// Keeps the order of the input, so comparing the result checks both which tools came back and
// their ranking.
QStringList slugs(const QList<Tool> &tools)
{
    QStringList list;
    for (const Tool &t : tools)
        list.append(t.slug);
    return list;
}

// Builds URLs only and creates nothing on disk, so the sentences under test have to be worked out
// from the names.
QList<QUrl> files(const QStringList &names)
{
    QList<QUrl> urls;
    for (const QString &name : names)
        urls.append(QUrl::fromLocalFile(QStringLiteral("/tmp/deck/") + name));
    return urls;
}

// "abc/3;defg/6": rows of one-letter slugs and their columns.
QList<GridRow> gridRows(const QString &spec)
{
    // A part may lack tools: "/3" gives an empty row with three columns. The split keeps empty
    // parts, so an empty spec would give one empty row rather than no rows, and a missing or
    // unreadable column count becomes 0.
    QList<GridRow> rows;
    for (const QString &part : spec.split(QLatin1Char(';'))) {
        const QStringList pieces = part.split(QLatin1Char('/'));
        GridRow row;
        for (const QChar c : pieces.value(0))
            row.tools.append(tool(QString(c), QString(c)));
        row.columns = pieces.value(1).toInt();
        rows.append(row);
    }
    return rows;
}

}

// QTest::addColumn and QFETCH carry values through QVariant-style metatypes, so these types must
// be declared before the class uses them in columns. QList<Tool> follows automatically once Tool
// is declared.
Q_DECLARE_METATYPE(Tool)
Q_DECLARE_METATYPE(Home::Language)
Q_DECLARE_METATYPE(Home::Direction)

// The tool finder's rules: the search and its orders, the header sentences in both
// languages, the grid's columns and the arrow keys' moves.
class HomeRulesTest : public QObject {
    Q_OBJECT

private:
    // Held by the test object and therefore shared by its tests. It matters to headerSentences,
    // where toolsTakeSubtitle takes no language argument and its result depends on the table in
    // use.
    TableTranslator m_table;

private slots:
    // The rows pin both the matches and their ranking. A worked case is "photo crop crop": "Photo
    // tool" gets 4 for starting with the first word and 2 for holding it, with nothing for "crop"
    // in its description, so 6. "Crop a photo" gets 2 for each of the three words, also 6, and
    // wins the tie by title.
    void searchTools_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<Tool>>("tools");
        QTest::addColumn<Language>("language");
        QTest::addColumn<QStringList>("expected");

        // All three tools contain "pdf", so the queries below differ only in what their other
        // words let through. "merge-pdf" drops out of "PDF compress" because it has no "compress"
        // anywhere.
        const QList<Tool> pdf { tool("compress-pdf", "Compress PDF", "Make a PDF smaller"),
                                tool("pdf-squeezer", "PDF Squeezer", "Compress your PDF files"),
                                tool("merge-pdf", "Merge PDF", "Join files") };
        // A query without words finds nothing; it does not list every tool.
        QTest::newRow("empty query") << "" << pdf << Language::en << QStringList();
        QTest::newRow("spaces only") << "   " << pdf << Language::en << QStringList();
        QTest::newRow("no tools") << "pdf" << QList<Tool>() << Language::en << QStringList();
        // "PDF Squeezer" scores 4 + 2; "Compress PDF" 0 + 2 + 2.
        QTest::newRow("a name that starts with the first word ranks first")
            << "PDF compress" << pdf << Language::en << QStringList { "pdf-squeezer", "compress-pdf" };
        // "merge-pdf" has both "pdf" and "join", yet the missing "zip" alone rules it out.
        QTest::newRow("every word must be found") << "pdf join zip" << pdf << Language::en << QStringList();
        // "Compare" starts with the query and leads. "Decompose a file" matches in the description
        // and "compress-video" in the slug only; they rank as a tie, settled by title with "Cut"
        // before "Shrink video". A match that earns no points is still a result, while "zed" has
        // no match and is left out.
        QTest::newRow("comp inside words, descriptions and slugs")
            << "comp"
            << QList<Tool> { tool("compress-video", "Shrink video", "Make it smaller"),
                             tool("diff", "Compare", "Two files side by side"),
                             tool("split", "Cut", "Decompose a file"), tool("zed", "Zed", "Nothing here") }
            << Language::en << QStringList { "diff", "split", "compress-video" };
        // Only the slug holds "jpg"; neither the name nor the description does.
        QTest::newRow("a slug with dashes") << "jpg-to" << QList<Tool> { tool("jpg-to-pdf", "Images to PDF") }
                                            << Language::en << QStringList { "jpg-to-pdf" };
        // Counted once, "Crop a photo" would score 4 and come second.
        QTest::newRow("a repeated word counts twice")
            << "photo crop crop"
            << QList<Tool> { tool("photo-tool", "Photo tool", "crop"), tool("crop-photo", "Crop a photo") }
            << Language::en << QStringList { "crop-photo", "photo-tool" };
        // The query is found only in the descriptions, so all four tie and the titles decide.
        // Capital Z comes before lowercase c and z, and the accented É lies after them all, which
        // neither a case-blind nor a locale-aware sort would give.
        QTest::newRow("equal scores by code point")
            << "file"
            << QList<Tool> { tool("elan", "Élan", "file"), tool("cut", "cut", "file"), tool("zoom", "zoom", "file"),
                             tool("zip", "Zip", "file") }
            << Language::en << QStringList { "zip", "cut", "zoom", "elan" };
        // QString stores characters beyond the first plane as surrogates, whose values from 0xD800
        // to 0xDFFF lie below 0xFF21. Comparing UTF-16 units would therefore put "emoji" first;
        // comparing whole code points puts it last.
        QTest::newRow("equal scores by code point beyond the first plane")
            << "file"
            << QList<Tool> { tool("emoji", QString::fromUtf8("\xF0\x9F\x93\x84 Page"), "file"),
                             tool("private", QString(QChar(0xFF21)) + "Wide", "file") }
            << Language::en << QStringList { "private", "emoji" };
        // An accented letter can be one character or a letter plus a combining mark. This row and
        // the next need both sides brought to one form before comparing, whichever side is
        // decomposed; they would find nothing otherwise.
        QTest::newRow("composed query, decomposed name")
            << QString::fromUtf8("vid\xC3\xA9o")
            << QList<Tool> { tool("mute", QString::fromUtf8("Vide\xCC\x81o muette")), tool("other", "Audio") }
            << Language::en << QStringList { "mute" };
        QTest::newRow("decomposed query, composed name")
            << QString::fromUtf8("Vide\xCC\x81o")
            << QList<Tool> { tool("mute", QString::fromUtf8("Vid\xC3\xA9o muette")), tool("other", "Audio") }
            << Language::en << QStringList { "mute" };
        // Both tools match "file" equally, and their English and French titles sort in opposite
        // orders, so the result shows which language broke the tie.
        const QList<Tool> bilingual { tool("a", "Alpha", "file", "Zèbre"), tool("b", "Beta", "file", "Ananas") };
        QTest::newRow("ties by English titles") << "file" << bilingual << Language::en << QStringList { "a", "b" };
        QTest::newRow("ties by French titles") << "file" << bilingual << Language::fr << QStringList { "b", "a" };
        // The language picks the titles used for ties, not the texts that are searched.
        QTest::newRow("French names are searched in English too")
            << "ananas" << bilingual << Language::en << QStringList { "b" };
        QTest::newRow("French descriptions are searched")
            << "fichier" << QList<Tool> { tool("a", "Alpha", "", "", "Un fichier"), tool("b", "Beta") } << Language::en
            << QStringList { "a" };
        // Both tools have a French name starting with the query. If that earned the bonus, they
        // would tie and "Compresser" would sort before "Compresser things". The expected order
        // holds only when the bonus goes to the English name, even in French.
        QTest::newRow("the prefix bonus reads the English name first")
            << "compresser" << QList<Tool> { tool("a", "Shrink", "", "Compresser"), tool("b", "Compresser things") }
            << Language::fr << QStringList { "b", "a" };
    }

    void searchTools()
    {
        QFETCH(QString, query);
        QFETCH(QList<Tool>, tools);
        QFETCH(Language, language);
        QFETCH(QStringList, expected);
        // The Home:: prefix is required: inside the class the plain name means this test slot,
        // which hides the free function. The same applies to the other tests named after what they
        // call.
        QCOMPARE(slugs(Home::searchTools(query, tools, language)), expected);
    }

    // Equal scores and equal titles keep the order they came in.
    void sortSearchResultsIsStable()
    {
        // The tied slugs are not in alphabetical order, so falling back on the slug would move
        // "four" ahead of "one" and fail. The entry scoring 4 starts third and must pass two
        // others.
        QList<QPair<Tool, int>> scored { { tool("one", "Same"), 2 },
                                         { tool("two", "Same"), 2 },
                                         { tool("three", "Other"), 4 },
                                         { tool("four", "Same"), 2 } };
        sortSearchResults(scored, Language::en);
        QStringList order;
        for (const auto &entry : scored)
            order.append(entry.first.slug);
        // The outer parentheses keep the commas inside the braces from being read as further
        // arguments of the macro.
        QCOMPARE(order, (QStringList { "three", "one", "two", "four" }));
    }

    // Unlike the tie-break in search results, this order ignores case, reads digits as numbers and
    // places accented letters beside their base letter.
    void sortToolsByTitle_data()
    {
        QTest::addColumn<QList<Tool>>("tools");
        QTest::addColumn<Language>("language");
        QTest::addColumn<QStringList>("expected");

        // Compared character by character, "Page 10" would come first because 1 is below 2.
        QTest::newRow("2 before 10") << QList<Tool> { tool("ten", "Page 10"), tool("two", "Page 2") } << Language::en
                                     << QStringList { "two", "ten" };
        QTest::newRow("case ignored") << QList<Tool> { tool("b", "Banana"), tool("a", "apple") } << Language::en
                                      << QStringList { "a", "b" };
        // "Same" and "same" count as equal here, so x stays ahead of y; only "Alpha" moves.
        QTest::newRow("equal titles keep their order")
            << QList<Tool> { tool("x", "Same"), tool("y", "same"), tool("w", "Alpha") } << Language::en
            << QStringList { "w", "x", "y" };
        // The English names A, B, C would keep the order z, e, n. In French, É sorts as E, so
        // "Éditer" precedes "enregistrer" on its second letter instead of landing after "Zipper".
        QTest::newRow("French titles") << QList<Tool> { tool("z", "A", "", "Zipper"),
                                                        tool("e", "B", "", QString::fromUtf8("Éditer")),
                                                        tool("n", "C", "", "enregistrer") }
                                       << Language::fr << QStringList { "e", "n", "z" };
        QTest::newRow("French numbers") << QList<Tool> { tool("ten", "x", "", "Étape 10"),
                                                         tool("two", "y", "", QString::fromUtf8("Étape 2")) }
                                        << Language::fr << QStringList { "two", "ten" };
    }

    void sortToolsByTitle()
    {
        QFETCH(QList<Tool>, tools);
        QFETCH(Language, language);
        QFETCH(QStringList, expected);
        Home::sortToolsByTitle(tools, language);
        QCOMPARE(slugs(tools), expected);
    }

    // Each row gives the nouns as "singular/plural", then the count sentence and the subtitle in
    // both languages. The subtitle depends on two numbers: the tools choose the verb form, and the
    // files choose between "this file", "both" and "all N".
    void headerSentences_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("tools");
        QTest::addColumn<QString>("nounEn");
        QTest::addColumn<QString>("nounFr");
        QTest::addColumn<bool>("feminineFr");
        QTest::addColumn<QString>("dropEn");
        QTest::addColumn<QString>("dropFr");
        QTest::addColumn<QString>("subtitleEn");
        QTest::addColumn<QString>("subtitleFr");

        // Both tails start with a space because they are appended directly to the first sentence.
        // They stay the same for each count, including zero tools.
        const QString en = QStringLiteral(" The usual ones are first: click one, then Run.");
        const QString fr
            = QString::fromUtf8(" Les plus courants sont en premier : cliquez sur l’un d’eux, puis sur Lancer.");
        // The extension is in capitals, yet it must still count as an image. The feminine noun
        // shows in "Une image", where masculine nouns take "Un".
        QTest::newRow("PHOTO.JPG") << QStringList { "PHOTO.JPG" } << 14 << "image/images"
                                   << "image/images" << true << "One image."
                                   << "Une image."
                                   << "14 tools take this file." + en << "14 outils prennent ce fichier." + fr;
        // This extension gets the general word "file" rather than "image". One tool also needs the
        // singular verb, "takes" and "prend".
        QTest::newRow("HEIF") << QStringList { "a.heif" } << 1 << "file/files"
                              << "fichier/fichiers" << false << "One file."
                              << "Un fichier."
                              << "1 tool takes this file." + en << "1 outil prend ce fichier." + fr;
        QTest::newRow("AIFF") << QStringList { "a.aiff", "b.aiff" } << 3 << "file/files"
                              << "fichier/fichiers" << false << "Two files."
                              << "Deux fichiers."
                              << "3 tools take both at once." + en
                              << QString::fromUtf8("3 outils prennent les deux à la fois.") + fr;
        // The mixed case must not split the deck into two kinds. In French the plural of PDF is
        // unchanged, and three files move the subtitle from "both" to "all 3".
        QTest::newRow("PDFs") << QStringList { "a.pdf", "b.PDF", "c.pdf" } << 5 << "PDF/PDFs"
                              << "PDF/PDF" << false << "Three PDFs."
                              << "Trois PDF."
                              << "5 tools take all 3 at once." + en
                              << QString::fromUtf8("5 outils prennent les 3 à la fois.") + fr;
        // Two different kinds in one deck fall back to the general noun, even though each has a
        // noun of its own.
        QTest::newRow("PDF with PNG") << QStringList { "a.pdf", "b.png" } << 2 << "file/files"
                                      << "fichier/fichiers" << false << "Two files."
                                      << "Deux fichiers."
                                      << "2 tools take both at once." + en
                                      << QString::fromUtf8("2 outils prennent les deux à la fois.") + fr;
        QStringList ten;
        for (int i = 0; i < 10; ++i)
            ten.append(QStringLiteral("note%1.docx").arg(i));
        // Ten is the last count written as a word; the next row shows digits from eleven on.
        QTest::newRow("ten documents") << ten << 4 << "document/documents"
                                       << "document/documents" << false << "Ten documents."
                                       << "Dix documents."
                                       << "4 tools take all 10 at once." + en
                                       << QString::fromUtf8("4 outils prennent les 10 à la fois.") + fr;
        // The inner << appends to the list itself, so it holds eleven names from here on. The row
        // above already took its own copy and still has ten. A .md file joins .docx under the same
        // noun.
        QTest::newRow("eleven documents")
            << (ten << "notes.md") << 4 << "document/documents"
            << "document/documents" << false << "11 documents."
            << "11 documents."
            << "4 tools take all 11 at once." + en << QString::fromUtf8("4 outils prennent les 11 à la fois.") + fr;
        // A name without a dot has an empty suffix and gets the general noun. Zero is plural in
        // English, "0 tools take", but singular in French, "0 outil prend".
        QTest::newRow("no extension") << QStringList { "README" } << 0 << "file/files"
                                      << "fichier/fichiers" << false << "One file."
                                      << "Un fichier."
                                      << "0 tools take this file." + en << "0 outil prend ce fichier." + fr;
        QTest::newRow("a video") << QStringList { "clip.mov" } << 9 << "video/videos"
                                 << QString::fromUtf8("vidéo/vidéos") << true << "One video."
                                 << QString::fromUtf8("Une vidéo.") << "9 tools take this file." + en
                                 << "9 outils prennent ce fichier." + fr;
        // A noun of two words forms its plural differently in each language: English changes the
        // last word, French the first.
        QTest::newRow("two songs") << QStringList { "a.mp3", "b.MP3" } << 4 << "audio file/audio files"
                                   << "fichier audio/fichiers audio" << false << "Two audio files."
                                   << "Deux fichiers audio."
                                   << "4 tools take both at once." + en
                                   << QString::fromUtf8("4 outils prennent les deux à la fois.") + fr;
        QTest::newRow("one tool") << QStringList { "a.pdf" } << 1 << "PDF/PDFs"
                                  << "PDF/PDF" << false << "One PDF."
                                  << "Un PDF."
                                  << "1 tool takes this file." + en << "1 outil prend ce fichier." + fr;
    }

    void headerSentences()
    {
        QFETCH(QStringList, names);
        QFETCH(int, tools);
        QFETCH(QString, nounEn);
        QFETCH(QString, nounFr);
        QFETCH(bool, feminineFr);
        QFETCH(QString, dropEn);
        QFETCH(QString, dropFr);
        QFETCH(QString, subtitleEn);
        QFETCH(QString, subtitleFr);

        // A set, so files sharing an extension count once: "a.pdf" and "b.PDF" both give "pdf".
        // Lowering the case happens here for kindNoun, while the sentence functions below receive
        // the names unchanged.
        QSet<QString> extensions;
        for (const QString &name : names)
            extensions.insert(QFileInfo(name).suffix().toLower());
        const KindNoun english = kindNoun(extensions, Language::en);
        const KindNoun french = kindNoun(extensions, Language::fr);
        QCOMPARE(english.singular + "/" + english.plural, nounEn);
        // Gender is a French matter only, so this must hold for each row whatever the French
        // column says.
        QVERIFY(!english.feminine);
        QCOMPARE(french.singular + "/" + french.plural, nounFr);
        QCOMPARE(french.feminine, feminineFr);

        const QList<QUrl> deck = files(names);
        QCOMPARE(dropSentence(deck, Language::en), dropEn);
        QCOMPARE(dropSentence(deck, Language::fr), dropFr);
        // The table must be switched before each subtitle, because toolsTakeSubtitle is not told
        // the language; dropSentence above takes it as an argument. A failed switch stops the row
        // here rather than as a puzzling text mismatch.
        QVERIFY(m_table.use(QStringLiteral("en")));
        QCOMPARE(toolsTakeSubtitle(deck, tools), subtitleEn);
        QVERIFY(m_table.use(QStringLiteral("fr")));
        QCOMPARE(toolsTakeSubtitle(deck, tools), subtitleFr);
        m_table.clear();
    }

    // The widths sit on both sides of the steps: 497 still gives two columns and 498 three, while
    // 1000 gives five and 1008 six. The result stays between 2 and 6, so zero and negative widths
    // still yield a usable count.
    void gridColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("0") << 0.0 << 2;
        QTest::newRow("328") << 328.0 << 2;
        QTest::newRow("338") << 338.0 << 2;
        QTest::newRow("497") << 497.0 << 2;
        QTest::newRow("498") << 498.0 << 3;
        QTest::newRow("1000") << 1000.0 << 5;
        QTest::newRow("1008") << 1008.0 << 6;
        QTest::newRow("2000") << 2000.0 << 6;
        QTest::newRow("negative") << -50.0 << 2;
    }

    void gridColumns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(Home::gridColumns(width), columns);
    }

    // A fromRow of -1 means no remembered place, and an empty expected slug means no move is
    // possible. A row of tools wraps into lines of its column count, so "defghijk/6" shows
    // "defghi" above "jk".
    void nextToolInGrid_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<int>("fromIndex");
        QTest::addColumn<QString>("expected");

        const QString picks = QStringLiteral("abc/3;defghijk/6");
        QTest::newRow("nothing selected: the first pick") << picks << "" << Direction::down << -1 << -1 << "a";
        // A selection that isn't in the grid is treated like no selection, whatever the direction.
        QTest::newRow("a tool no longer shown: the first pick") << picks << "z" << Direction::left << -1 << -1 << "a";
        QTest::newRow("no rows") << ""
                                 << "" << Direction::down << -1 << -1 << "";
        QTest::newRow("empty rows are passed over") << "/3;mn/6"
                                                    << "" << Direction::right << -1 << -1 << "m";
        QTest::newRow("right at a row's end: the next row's first")
            << picks << "c" << Direction::right << -1 << -1 << "d";
        QTest::newRow("left at a row's start: the previous row's last")
            << picks << "d" << Direction::left << -1 << -1 << "c";
        // Moves stop at the ends of the grid and do not wrap around.
        QTest::newRow("right at the very end") << picks << "k" << Direction::right << -1 << -1 << "";
        QTest::newRow("left at the very start") << picks << "a" << Direction::left << -1 << -1 << "";
        QTest::newRow("up from the first row") << picks << "b" << Direction::up << -1 << -1 << "";
        // "i" is in column 5 counted from 0, but the row above has just three tools, so the column
        // is cut back to its last, index 2.
        QTest::newRow("up from the sixth column: the third pick") << picks << "i" << Direction::up << -1 << -1 << "c";
        QTest::newRow("down from a pick: same column") << picks << "b" << Direction::down << -1 << -1 << "e";
        const QString eight = QStringLiteral("abcdefgh/6;mnop/6");
        // "c" is in column 2 and the line below holds only "gh". The move lands on its last tool
        // and stays within the row instead of skipping ahead to "mnop".
        QTest::newRow("down onto a short line: its last tool") << eight << "c" << Direction::down << -1 << -1 << "h";
        QTest::newRow("down from the sixth column onto a short line")
            << eight << "f" << Direction::down << -1 << -1 << "h";
        // "h" is at index 7, so with six columns it is in column 1 of the second line. The next
        // row's column 1 is "n".
        QTest::newRow("down from the last line: same column below")
            << eight << "h" << Direction::down << -1 << -1 << "n";
        QTest::newRow("down within a row") << eight << "a" << Direction::down << -1 << -1 << "g";
        QTest::newRow("down at the last line of the last row") << eight << "n" << Direction::down << -1 << -1 << "";
        QTest::newRow("down onto a shorter row: its last tool") << "abcdefgh/6;m/6"
                                                                << "h" << Direction::down << -1 << -1 << "m";
        // Going up enters the previous row at its bottom line, "gh", not at its top one. Column 0
        // there is "g".
        QTest::newRow("up onto a short last line, same column") << "abcdefgh/6;mnopqr/6"
                                                                << "m" << Direction::up << -1 << -1 << "g";
        QTest::newRow("up onto a short last line, past its end") << "abcdefgh/6;mnopqr/6"
                                                                 << "p" << Direction::up << -1 << -1 << "h";
        // Index 7 minus six columns is index 1, "b".
        QTest::newRow("up within a row") << eight << "h" << Direction::up << -1 << -1 << "b";
        // A count of zero cannot divide a row into lines, so each tool gets a line to itself and
        // down from "b" is "c".
        QTest::newRow("no columns count as one") << "abc/0"
                                                 << "b" << Direction::down << -1 << -1 << "c";
        // A tool shown in two rows: without the place of the last move, the first row
        // that holds it wins, and "right" finds the same tool again.
        const QString twice = QStringLiteral("abc/3;cde/6");
        QTest::newRow("in two rows, no place: back to its first row")
            << twice << "c" << Direction::right << -1 << -1 << "c";
        QTest::newRow("in two rows, from the last move's place") << twice << "c" << Direction::right << 1 << 0 << "d";
        // The answer is again "c", but it is the other card: the last one of the first row.
        QTest::newRow("in two rows, left from the last move's place")
            << twice << "c" << Direction::left << 1 << 0 << "c";
        // Index 2 of the second row holds "e", so the place is out of date and is ignored. The
        // search falls back to the first "c", and right from there is the second "c".
        QTest::newRow("a place that no longer holds the tool") << twice << "c" << Direction::right << 1 << 2 << "c";
        QTest::newRow("a place beyond the rows") << twice << "c" << Direction::right << 5 << 0 << "c";
    }

    void nextToolInGrid()
    {
        QFETCH(QString, rows);
        QFETCH(QString, selected);
        QFETCH(Direction, direction);
        QFETCH(int, fromRow);
        QFETCH(int, fromIndex);
        QFETCH(QString, expected);

        // Passing an empty string to gridRows would give one empty row, and the "no rows" case
        // needs a list that is truly empty.
        const QList<GridRow> grid = rows.isEmpty() ? QList<GridRow>() : gridRows(rows);
        std::optional<Tool> current;
        if (!selected.isEmpty())
            current = tool(selected, selected);
        std::optional<GridPlace> from;
        if (fromRow >= 0)
            from = GridPlace { fromRow, fromIndex };
        const auto next = Home::nextToolInGrid(direction, current, grid, from);
        // No move is compared as an empty slug; QString treats null and empty as equal.
        QCOMPARE(next ? next->tool.slug : QString(), expected);
        if (next) {
            // The place handed back names the card that was moved to.
            QCOMPARE(grid[next->place.row].tools[next->place.index].slug, expected);
        }
    }

    // Walking right over a tool shown in two rows reaches every card once the moves
    // carry their place along.
    void walkingRightReachesEveryCard()
    {
        // Three cards carry the slug "c". Starting with no selection, the walk goes a, b, c, then
        // c, d, e, then f, c, eight steps in all, and ends when nothing lies to the right.
        const QList<GridRow> grid = gridRows(QStringLiteral("abc/3;cde/6;fc/6"));
        std::optional<Tool> current;
        std::optional<GridPlace> place;
        QString walked;
        while (auto next = Home::nextToolInGrid(Direction::right, current, grid, place)) {
            walked += next->tool.slug;
            // Tool and place must advance together. With the tool alone, each step from "c" would
            // start at its first card and reach the second one again, without end.
            current = next->tool;
            place = next->place;
            // Ends the walk if it gets stuck in such a loop, so the comparison below fails instead
            // of the test hanging.
            if (walked.size() > 20)
                break;
        }
        QCOMPARE(walked, QStringLiteral("abccdefc"));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file and
// not in a header.
LUMARO_TEST_MAIN(HomeRulesTest)
#include "homerulestest.moc"
