/*
 * Checks the functions that decide what a tool's page says and shows: the area and button for a
 * run, its progress, each file's row, the sentences after a run, the next tools to offer. Most
 * checks come in pairs: Qt Test calls the slot ending in _data to fill a table, then the slot of
 * the same name once per row, which fetches the columns and compares. Two things are shared by the
 * tests: a temporary folder that holds files of exact sizes, and a table of sentences that
 * initTestCase sets to English before the other slots run. The one slot that needs French switches
 * the table and puts English back before it returns.
 */
#include "toolpagerules.h"
#include "tabletranslator.h"
#include "testenv.h"
#include "valuetexts.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace ToolPageRules;

// Test columns travel through Qt's meta-type system, so the types used in addColumn and QFETCH are
// declared here, at file scope and ahead of the first table that uses them.
Q_DECLARE_METATYPE(std::optional<Runner::State::Case>)
Q_DECLARE_METATYPE(Runner::State)
Q_DECLARE_METATYPE(FileStatus)
Q_DECLARE_METATYPE(Runner::State::Case)

namespace {

// Builds a small server tool that takes 1 to 10 PDFs unless told otherwise; tests then overwrite
// the fields they are about. An empty name falls back to the slug, so tests that look at slugs
// alone can leave it out.
Tool makeTool(const QString &slug, const QString &name = QString(), qint64 minFiles = 1, qint64 maxFiles = 10)
{
    Tool tool;
    tool.slug = slug;
    tool.name = name.isEmpty() ? slug : name;
    // The French name and description repeat the English ones, so a tool's own texts read the same
    // whichever language is in use.
    tool.nameFr = tool.name;
    // The nextSteps test relies on this exact wording: it expects a suggested tool's reason to be
    // "About " plus its slug.
    tool.desc = QStringLiteral("About ") + slug;
    tool.descFr = tool.desc;
    tool.mode = QStringLiteral("server");
    tool.accept = { QStringLiteral(".pdf") };
    tool.minFiles = minFiles;
    tool.maxFiles = maxFiles;
    return tool;
}

}

// Qt Test finds the private slots by name and ties a table to its test by the _data ending, so a
// test and its table have to be renamed together. The temporary folder is deleted with the object,
// so files made for one row stay on disk while later rows run.
class ToolPageRulesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A file of `bytes` bytes (sparse: large sizes cost nothing).
    QUrl file(const QString &name, qint64 bytes, const QString &folder = QString())
    {
        // The optional subfolder lets rows reuse plain names such as in0.pdf, and lets results be
        // placed apart from the files they were made from.
        const QString dir = folder.isEmpty() ? m_dir.path() : m_dir.filePath(folder);
        QDir().mkpath(dir);
        QFile f(dir + QLatin1Char('/') + name);
        // Opening for writing empties a file of the same name, and resize then sets the exact
        // length. A failure ends the whole program through qFatal, because QVERIFY returns without
        // a value and can't be used in a function that returns a URL.
        if (!f.open(QIODevice::WriteOnly) || !f.resize(bytes))
            qFatal("cannot write the fixture %s", qPrintable(f.fileName()));
        return QUrl::fromLocalFile(f.fileName());
    }

    // Gives a run a fresh id each time, which earlierRuns needs to tell runs apart. Fields not set
    // here, such as the kept or failed files, keep their defaults until a test fills them.
    Runner::Job job(const QList<QUrl> &inputs, const Runner::State &state)
    {
        Runner::Job j;
        j.id = QUuid::createUuid();
        j.inputs = inputs;
        j.state = state;
        return j;
    }

    // Language is state shared between tests: a slot that changes it must change it back, or later
    // comparisons with English sentences fail.
    TableTranslator m_table;

private Q_SLOTS:
    // The English singulars of the counting sentences.
    void initTestCase() { QVERIFY(m_table.use(QStringLiteral("en"))); }

    // Each count agrees with its own noun in French, where 0 and 1 take the singular,
    // and a percentage is written as French writes it.
    void countingSentencesInFrench_data()
    {
        // The sentences are computed here, while French is in use, and stored in the rows as
        // finished strings. The test itself runs after English is back, so it must not call these
        // functions again.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("french");
        // On failure QVERIFY leaves the function at once, before the guard below exists and before
        // a row is added.
        QVERIFY(m_table.use(QStringLiteral("fr")));
        // Puts English back on leaving this function, whichever way it ends. The rows are compared
        // after that, which does them no harm because they already hold French text.
        const auto restore = qScopeGuard([this] { m_table.use(QStringLiteral("en")); });
        QTest::newRow("no file") << countText(0) << "0 fichier";
        QTest::newRow("two files") << countText(2) << "2 fichiers";
        // The arguments are the number saved, the number kept and whether the results went to
        // Downloads. Each half of the sentence takes its own number, so 1 and 1 gives two
        // singulars.
        QTest::newRow("one saved, one kept")
            << keptSentence(1, 1, false)
            << QString::fromUtf8(
                   "1 enregistré à côté des originaux. 1 déjà aussi léger que possible, laissé tel quel.");
        // With 3 and 2 the nouns, adjectives and participles are plural in both halves, and true
        // swaps "next to the originals" for the Downloads folder.
        QTest::newRow("three saved, two kept")
            << keptSentence(3, 2, true)
            << QString::fromUtf8(
                   "3 enregistrés dans Téléchargements. 2 déjà aussi légers que possible, laissés tels quels.");
        // The argument is a fraction of one, not a number of percent: 0.5 gives 50.
        QTest::newRow("half") << percentText(0.5) << "50 %";
    }

    void countingSentencesInFrench()
    {
        QFETCH(QString, text);
        QFETCH(QString, french);
        QCOMPARE(text, french);
    }

    void runArea_data()
    {
        // The rows fix an order of precedence: a required update comes first, then signing in,
        // then the editor's button, and after those the state of the shown run. With no shown run
        // the page is ready. The columns stand in the order in which the test hands them on.
        QTest::addColumn<bool>("updateRequired");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("editor");
        QTest::addColumn<bool>("ai");
        QTest::addColumn<bool>("runsHere");
        QTest::addColumn<std::optional<Runner::State::Case>>("shown");
        QTest::addColumn<QString>("area");
        using C = Runner::State::Case;
        // A named empty optional gives the stream operator the column's exact type; a bare
        // std::nullopt would have a type of its own and not match.
        const std::optional<C> none;
        // Not signed in and with a run under way, so two lower rules would also apply; the update
        // still wins.
        QTest::newRow("update required over all")
            << true << false << false << false << false << std::optional(C::working) << "updateRequired";
        QTest::newRow("signed out, server tool") << false << false << false << false << false << none << "signIn";
        // Compare with the signed-out editor below: an AI tool asks for an account first, while a
        // plain editor opens without one.
        QTest::newRow("signed out, AI tool") << false << false << false << true << false << none << "signIn";
        // Signing out hides even a run that is still working.
        QTest::newRow("signed out, over a running job")
            << false << false << false << false << false << std::optional(C::working) << "signIn";
        // A tool that runs on this computer needs no account, so the same signed-out state leads
        // to ready.
        QTest::newRow("signed out, runs here") << false << false << false << false << true << none << "ready";
        QTest::newRow("signed out, editor") << false << false << true << false << false << none << "editorButton";
        // Once signed in, an AI tool gets the editor's button although its editor flag is false.
        QTest::newRow("AI signed in") << false << true << false << true << false << none << "editorButton";
        // The editor's button also stands in front of a finished run, so done isn't shown for an
        // editor.
        QTest::newRow("editor over a job")
            << false << true << true << false << false << std::optional(C::done) << "editorButton";
        QTest::newRow("no shown job") << false << true << false << false << false << none << "ready";
        // Uploading and working share one area; the difference between them shows in the status
        // text, not in the choice of area.
        QTest::newRow("uploading") << false << true << false << false << false << std::optional(C::uploading)
                                   << "working";
        QTest::newRow("working") << false << true << false << false << true << std::optional(C::working) << "working";
        QTest::newRow("done") << false << true << false << false << false << std::optional(C::done) << "done";
        QTest::newRow("failed") << false << true << false << false << false << std::optional(C::failed) << "failed";
    }

    void runArea()
    {
        QFETCH(bool, updateRequired);
        QFETCH(bool, signedIn);
        QFETCH(bool, editor);
        QFETCH(bool, ai);
        QFETCH(bool, runsHere);
        QFETCH(std::optional<Runner::State::Case>, shown);
        QFETCH(QString, area);
        // The slot has the same name as the function under test and hides it inside the class, so
        // the call needs its namespace. The values fill the argument by position, so their order
        // has to match its fields. Comparing names lets a failing row print words.
        QCOMPARE(runAreaName(ToolPageRules::runArea({ updateRequired, signedIn, editor, ai, runsHere, shown })), area);
    }

    void runVerb_data()
    {
        // The verb for the run button is taken from the tool's title: "Convert" for titles that
        // speak of conversion, else the first word if it reads as a capitalised verb, else the
        // plain "Run".
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("verb");
        // The word "to" in the middle is enough to mean a conversion, although the title starts
        // with "PDF"; the next row expects the same of "en", used in French titles.
        QTest::newRow("to") << "PDF to Word"
                            << "Convert";
        QTest::newRow("en") << "PDF en Word"
                            << "Convert";
        QTest::newRow("convert prefix") << "convert images"
                                        << "Convert";
        // The prefix is matched without regard to case and need not be a whole word: CONVERTER
        // still counts.
        QTest::newRow("Convert capitalised") << "CONVERTER"
                                             << "Convert";
        QTest::newRow("capitalised word") << "Compress PDF"
                                          << "Compress";
        // An acronym is no verb, so OCR gives Run rather than "OCR 1 file" on the button.
        QTest::newRow("acronym") << "OCR PDF"
                                 << "Run";
        QTest::newRow("lower case") << "merge files"
                                    << "Run";
        // "Go" is capitalised, yet two letters are too few to be taken as the verb.
        QTest::newRow("short") << "Go fast"
                               << "Run";
        // Unlike OCR, a first word with a digit in it passes and is used as it stands.
        QTest::newRow("capitals and digits") << "MP3 cutter"
                                             << "MP3";
        // An empty title still gives a word, so the button is not left without text.
        QTest::newRow("empty") << ""
                               << "Run";
        // Blanks at the front are skipped; otherwise the first word would be empty and the result
        // would be Run.
        QTest::newRow("leading blanks") << "  Rotate pages"
                                        << "Rotate";
        // A capital outside ASCII counts as a capital too, which a check for A to Z alone would
        // miss.
        QTest::newRow("accented capital") << QString::fromUtf8("Éditer le PDF") << QString::fromUtf8("Éditer");
        // "to" has to be a word by itself: the letters at the start and end of Tomato don't make
        // it a conversion.
        QTest::newRow("tomato is not to") << "Tomato"
                                          << "Tomato";
    }

    void runVerb()
    {
        QFETCH(QString, title);
        QFETCH(QString, verb);
        QCOMPARE(ToolPageRules::runVerb(title), verb);
    }

    void runButtonText_data()
    {
        // The text is the verb followed by the number of files, as long as the tool takes files.
        QTest::addColumn<qint64>("minFiles");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<QString>("text");
        QTest::newRow("one file") << qint64(1) << 1 << "Compress 1 file";
        // In English 0 takes the plural, unlike the French "0 fichier" above.
        QTest::newRow("no files") << qint64(1) << 0 << "Compress 0 files";
        // The button counts the files that were added, not the three that are needed.
        QTest::newRow("two of three") << qint64(3) << 2 << "Compress 2 files";
        QTest::newRow("takes no files") << qint64(0) << 0 << "Compress";
        // A minimum of 0 drops the count even when four files are there, so the minimum decides
        // and not the number of files.
        QTest::newRow("takes no files, has some") << qint64(0) << 4 << "Compress";
    }

    void runButtonText()
    {
        QFETCH(qint64, minFiles);
        QFETCH(int, inputs);
        QFETCH(QString, text);
        // The verb comes out of the title: "Compress PDF" gives "Compress", to which the count is
        // added.
        QCOMPARE(ToolPageRules::runButtonText(makeTool("compress-pdf", "Compress PDF", minFiles), inputs), text);
    }

    void runDisabled_data()
    {
        // The button is disabled for either of two reasons, too few files or a required option
        // without a value. The missing column covers the second reason alone, so it can be false
        // while disabled is true.
        QTest::addColumn<qint64>("minFiles");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<OptionValues>("values");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("missing");
        const OptionValues filled { { "password", "x" } };
        QTest::newRow("enough") << qint64(1) << 1 << filled << false << false;
        // The password is given, so the 2 files against a minimum of 3 are the one reason left.
        QTest::newRow("too few") << qint64(3) << 2 << filled << true << false;
        QTest::newRow("none of one") << qint64(1) << 0 << filled << true << false;
        // A minimum of 0 is met by no files at all.
        QTest::newRow("takes none") << qint64(0) << 0 << filled << false << false;
        // An empty string counts as no value: the key is there, but the option is still missing.
        QTest::newRow("required empty") << qint64(0) << 0 << OptionValues { { "password", "" } } << true << true;
        // Enough files don't make up for the option, and a key that is absent is treated like one
        // that is empty.
        QTest::newRow("required absent") << qint64(1) << 1 << OptionValues() << true << true;
    }

    void runDisabled()
    {
        QFETCH(qint64, minFiles);
        QFETCH(int, inputs);
        QFETCH(OptionValues, values);
        QFETCH(bool, disabled);
        QFETCH(bool, missing);
        Tool tool = makeTool("protect-pdf", "Protect PDF", minFiles);
        ToolOption password;
        password.key = QStringLiteral("password");
        password.type = QStringLiteral("password");
        password.required = true;
        // The default must not stand in for an answer: the "required absent" row leaves the key
        // out and still expects the option to be missing, although this text is there.
        password.defaultValue = JSONValue::fromString("ignored");
        // An optional field that no row fills in. It comes first in the list, so the check has to
        // pass over it and go on to the password.
        ToolOption note;
        note.key = QStringLiteral("note");
        note.type = QStringLiteral("text");
        note.required = false;
        tool.options = { note, password };
        QCOMPARE(ToolPageRules::missingRequired(tool, values), missing);
        QCOMPARE(ToolPageRules::runDisabled(tool, inputs, values), disabled);
    }

    void firstOversizedInput_data()
    {
        // The oversized column is the index of the input expected back, with -1 for none. The
        // limit is in units of 1048576 bytes.
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<std::optional<qint64>>("maxMb");
        QTest::addColumn<bool>("runsHere");
        QTest::addColumn<int>("oversized");
        // 10 bytes, then 150 and 200 units of 1048576 bytes. Against a limit of 100 both large
        // ones are over, so a row can tell the first from the last.
        const QList<qint64> sizes { 10, 150 * 1048576LL, 200 * 1048576LL };
        QTest::newRow("second over") << sizes << std::optional<qint64>(100) << false << 1;
        // The plan's limit doesn't apply to a tool that runs on this computer, so the same sizes
        // pass.
        QTest::newRow("runs here") << sizes << std::optional<qint64>(100) << true << -1;
        // An absent limit means no check, which is different from the limit of 0 tested below.
        QTest::newRow("no account") << sizes << std::optional<qint64>() << false << -1;
        // The limit itself is allowed: 100 * 1048576 = 104857600 bytes passes, and the next row
        // shows that one byte more doesn't.
        QTest::newRow("exactly at the limit")
            << QList<qint64> { 100 * 1048576LL } << std::optional<qint64>(100) << false << -1;
        QTest::newRow("one byte over") << QList<qint64> { 100 * 1048576LL + 1 } << std::optional<qint64>(100) << false
                                       << 0;
        // With a limit of 0 an empty file still passes, because 0 is not greater than 0, and the
        // file of 1 byte at index 1 is the first over.
        QTest::newRow("zero limit") << QList<qint64> { 0, 1 } << std::optional<qint64>(0) << false << 1;
        // Below zero even an empty file is too large, so index 0 is reported; a negative limit is
        // not read as unlimited.
        QTest::newRow("negative limit") << QList<qint64> { 0, 1 } << std::optional<qint64>(-1) << false << 0;
        // This is 8796093022207, the largest number that can be multiplied by 1048576 and still
        // fit in 64 bits.
        QTest::newRow("largest limit that fits")
            << sizes << std::optional<qint64>(std::numeric_limits<qint64>::max() / 1048576) << false << -1;
        // Here the product no longer fits. Wrapped to 64 bits it would be -1048576, the same as a
        // limit of -1, and the 10-byte file would be reported. The row expects none, so the size
        // of the limit must be dealt with before multiplying.
        QTest::newRow("huge limit") << sizes << std::optional<qint64>(std::numeric_limits<qint64>::max()) << false
                                    << -1;
    }

    void firstOversizedInput()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(std::optional<qint64>, maxMb);
        QFETCH(bool, runsHere);
        QFETCH(int, oversized);
        QList<QUrl> inputs;
        // The row's tag is part of each name, so rows sharing the temporary folder don't resize
        // each other's files. The large sizes are set by length alone and take no writing.
        for (int i = 0; i < sizes.size(); ++i)
            inputs.append(file(QStringLiteral("%1-%2.pdf").arg(QTest::currentDataTag()).arg(i), sizes.at(i)));
        const std::optional<QUrl> found = ToolPageRules::firstOversizedInput(inputs, maxMb, false, runsHere);
        // Turns the index into the expected URL, or into an empty optional for -1.
        QCOMPARE(found, oversized < 0 ? std::optional<QUrl>() : std::optional(inputs.at(oversized)));
        // With the third argument true the same inputs and limit give no oversized file, in each
        // row.
        QCOMPARE(ToolPageRules::firstOversizedInput(inputs, maxMb, true, runsHere), std::optional<QUrl>());
        // A file that cannot be read counts 0 bytes.
        QCOMPARE(
            ToolPageRules::firstOversizedInput({ QUrl::fromLocalFile(m_dir.filePath("missing.pdf")) }, 0, false, false),
            std::optional<QUrl>());
    }

    void readyNotice()
    {
        // Ten bytes are far below the limit of 100 MB. The notice trusts the oversized file it is
        // handed and doesn't measure it, so the size on disk plays no part here.
        const QUrl big = file(QStringLiteral("big.pdf"), 10);
        Tool merge = makeTool("merge-pdf", "Merge PDF", 3);
        // One file is also too few for a tool that needs three, so two notices would fit; the
        // oversized file is named first.
        QCOMPARE(ToolPageRules::readyNotice(merge, { big }, big, 100),
                 QStringLiteral("big.pdf is over your plan's 100 MB."));
        // With no oversized file the shortfall is next: 2 files are there and 3 are needed.
        QCOMPARE(ToolPageRules::readyNotice(merge, { big, big }, std::nullopt, 100),
                 QStringLiteral("Add at least 3 files."));
        QCOMPARE(ToolPageRules::readyNotice(merge, { big, big, big }, std::nullopt, 100), QString());
        // A tool that needs a single file gives no notice when there is none, though one that
        // needs three does.
        QCOMPARE(ToolPageRules::readyNotice(makeTool("compress-pdf", "Compress PDF", 1), {}, std::nullopt, 100),
                 QString());
    }

    void progress_data()
    {
        // A run on the server is shown as two halves of one bar, the upload filling 0 to 0.5 and
        // the work 0.5 to 1, while a run on this computer uses its own fraction unchanged.
        QTest::addColumn<Runner::State>("state");
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("indeterminate");
        // Uploading: 0.6 / 2 = 0.3. The next row is the second half: 0.5 + 0.6 / 2 = 0.8.
        QTest::newRow("server uploading 0.6") << Runner::State::uploading(0.6) << true << 0.3 << false;
        QTest::newRow("server working 0.6") << Runner::State::working(0.6) << true << 0.8 << false;
        QTest::newRow("mac working 0.6") << Runner::State::working(0.6) << false << 0.6 << false;
        // A local run that reports nothing yet is shown without a measure; from 0.01 on, as in the
        // next row, the bar has a real value.
        QTest::newRow("mac working 0") << Runner::State::working(0) << false << 0.0 << true;
        QTest::newRow("mac working 0.01") << Runner::State::working(0.01) << false << 0.01 << false;
        // At the start of the server's work the upload has already filled half the bar, so there
        // is something to show and the bar is not indeterminate.
        QTest::newRow("server working 0") << Runner::State::working(0) << true << 0.5 << false;
        // A server run at exactly 0 is not indeterminate either, so a zero fraction alone doesn't
        // decide it; where the run takes place matters too.
        QTest::newRow("server uploading 0") << Runner::State::uploading(0) << true << 0.0 << false;
        // A finished state carries no progress and gives fraction 0. The indeterminate answer then
        // still follows the place of the run: true for this local one, false for the failed one on
        // the server.
        QTest::newRow("done") << Runner::State::done({}) << false << 0.0 << true;
        QTest::newRow("failed") << Runner::State::failed("x") << true << 0.0 << false;
    }

    void progress()
    {
        QFETCH(Runner::State, state);
        QFETCH(bool, onServer);
        QFETCH(double, fraction);
        QFETCH(bool, indeterminate);
        const std::optional<Runner::Job> shown = job({}, state);
        // QCOMPARE compares doubles approximately, so a sum such as 0.5 + 0.3 need not match 0.8
        // to the last bit.
        QCOMPARE(progressFraction(shown, onServer), fraction);
        QCOMPARE(progressIndeterminate(shown, onServer), indeterminate);
        // Without a shown run the bar is empty and still, wherever the run would go. That differs
        // from a local run at 0, which is indeterminate.
        QCOMPARE(progressFraction(std::nullopt, onServer), 0.0);
        QCOMPARE(progressIndeterminate(std::nullopt, onServer), false);
    }

    void progressPercent_data()
    {
        // The percentage is cut off rather than rounded, and has a floor of 2 so that the text
        // doesn't start at nothing.
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("indeterminate");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing yet") << 0.0 << false << QStringLiteral("2%");
        // 0.004 would be 0% and is lifted to the floor of 2%.
        QTest::newRow("0.004") << 0.004 << false << QStringLiteral("2%");
        QTest::newRow("0.456") << 0.456 << false << QStringLiteral("45%");
        // 99.9 is cut to 99, so 100% appears when the fraction is really whole.
        QTest::newRow("0.999") << 0.999 << false << QStringLiteral("99%");
        QTest::newRow("whole") << 1.0 << false << QStringLiteral("100%");
        // An indeterminate bar has no number, not even the floor of 2%.
        QTest::newRow("indeterminate") << 0.005 << true << QString();
    }

    void progressPercent()
    {
        QFETCH(double, fraction);
        QFETCH(bool, indeterminate);
        // QTEST compares with the named column directly, so "text" needs no QFETCH. The same is
        // done in later tests.
        QTEST(ToolPageRules::progressPercentText(fraction, indeterminate), "text");
    }

    void statusText()
    {
        // The first argument chooses between sending and working; the second chooses the longer
        // sentence that says where it happens.
        QCOMPARE(ToolPageRules::statusText(true, true), QString::fromUtf8("Sending to our server…"));
        QCOMPARE(ToolPageRules::statusText(true, false), QString::fromUtf8("Uploading…"));
        QCOMPARE(ToolPageRules::statusText(false, true), QString::fromUtf8("Working on this computer…"));
        QCOMPARE(ToolPageRules::statusText(false, false), QString::fromUtf8("Working…"));
    }

    void fileStatus_data()
    {
        // The outputs column is only a count, and the test creates that many files. The expected
        // status is filled by position: kind, fraction, uploading, size before, size after and,
        // where given, a sentence.
        QTest::addColumn<Runner::State>("state");
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<bool>("addedMidRun");
        QTest::addColumn<FileStatus>("status");
        using C = FileStatus::Case;
        // A file's row halves the upload as the page's bar does: 0.4 / 2 = 0.2, with the uploading
        // flag set. In the next row 0.5 + 0.4 / 2 = 0.7 and the flag is off.
        QTest::newRow("server uploading 0.4")
            << Runner::State::uploading(0.4) << true << 0 << false << FileStatus { C::working, 0.2, true, {}, {} };
        QTest::newRow("server working 0.4")
            << Runner::State::working(0.4) << true << 0 << false << FileStatus { C::working, 0.7, false, {}, {} };
        QTest::newRow("local working 0.4")
            << Runner::State::working(0.4) << false << 0 << false << FileStatus { C::working, 0.4, false, {}, {} };
        // A fraction of -1 stands for progress not yet known: a local run at 0.005 is below the
        // 0.01 from which a number is shown.
        QTest::newRow("local working 0.005")
            << Runner::State::working(0.005) << false << 0 << false << FileStatus { C::working, -1, false, {}, {} };
        // The row looked at is the second input, 3000 bytes, and its result is the second output,
        // 1000 bytes: with equal counts they pair by position.
        QTest::newRow("done, equal counts")
            << Runner::State::done({}) << false << 2 << false << FileStatus { C::done, 0, false, 3000, 1000 };
        // One result for two files can't be matched to either, so the row is done with both sizes
        // left unknown.
        QTest::newRow("done, one result of two") << Runner::State::done({}) << false << 1 << false
                                                 << FileStatus { C::done, 0, false, std::nullopt, std::nullopt };
        // The run failed with the text "no", but the expected status doesn't carry it: a failed
        // run as a whole gives the row no sentence of its own.
        QTest::newRow("failed") << Runner::State::failed("no") << true << 0 << false << FileStatus { C::failed };
        // A file added while the run goes on is not among its inputs, so it is ready although the
        // run is working.
        QTest::newRow("added mid-run") << Runner::State::working(0.4) << false << 0 << true << FileStatus { C::ready };
    }

    void fileStatus()
    {
        QFETCH(Runner::State, state);
        QFETCH(bool, onServer);
        QFETCH(int, outputs);
        QFETCH(bool, addedMidRun);
        QFETCH(FileStatus, status);
        // The tag becomes part of a file name, so blanks turn into underscores and commas go.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_').remove(',');
        const QList<QUrl> inputs { file(tag + "-a.pdf", 2000), file(tag + "-b.pdf", 3000) };
        // The results are added here and not in the table, since they have to exist on disk for
        // their sizes to be read. The fetched state is a local copy, so other rows are unaffected.
        if (state.kind == Runner::State::Case::done) {
            // Sizes 500 and 1000 differ, so pairing with the wrong result would show.
            for (int i = 0; i < outputs; ++i)
                state.outputs.append(file(tag + QStringLiteral("-out%1.pdf").arg(i), 500 * (i + 1)));
        }
        const Runner::Job shown = job(inputs, state);
        // The second input is used because the first would pair correctly even if the position
        // were ignored. The late file is left out of the job built above.
        const QUrl url = addedMidRun ? file(tag + "-late.pdf", 10) : inputs.at(1);
        QCOMPARE(ToolPageRules::fileStatus(url, shown, onServer), status);
        // With no shown run, a file has the default status.
        QCOMPARE(ToolPageRules::fileStatus(url, std::nullopt, onServer), FileStatus());
    }

    // A run that went on without a file that failed: that file's row fails with its own
    // sentence, and the others pair with the results of the files that worked.
    void fileStatusWithAFailedFile()
    {
        using C = FileStatus::Case;
        // Three different sizes, so each expected pair below points to one file alone.
        const QList<QUrl> inputs { file("partly-a.pdf", 2000), file("partly-b.pdf", 3000), file("partly-c.pdf", 4000) };
        const QString damaged = QStringLiteral("This file looks damaged and couldn't be read.");
        // Two results for three inputs: without knowing which input failed, the counts would not
        // match and no sizes could be shown.
        Runner::Job shown
            = job(inputs, Runner::State::done({ file("partly-a-out.pdf", 500), file("partly-c-out.pdf", 1000) }));
        // Takes the middle file out of the pairing, which leaves the first and third inputs for
        // the two results.
        shown.failedInputs = { { inputs.at(1), damaged } };
        QCOMPARE(ToolPageRules::fileStatus(inputs.at(0), shown, false), (FileStatus { C::done, 0, false, 2000, 500 }));
        // This failed row carries the sentence stored with the file, and no sizes.
        QCOMPARE(ToolPageRules::fileStatus(inputs.at(1), shown, false),
                 (FileStatus { C::failed, 0, false, {}, {}, damaged }));
        // The third input pairs with the second result: skipping the failed file moves it from
        // position 2 to 1, so 4000 goes with 1000.
        QCOMPARE(ToolPageRules::fileStatus(inputs.at(2), shown, false), (FileStatus { C::done, 0, false, 4000, 1000 }));
        // Results that do not pair with the files that worked show no sizes.
        shown.state = Runner::State::done({ file("partly-joined.pdf", 700) });
        // One joined result against two working files: the counts differ again, so the row stays
        // done but shows no sizes.
        QCOMPARE(ToolPageRules::fileStatus(inputs.at(0), shown, false),
                 (FileStatus { C::done, 0, false, std::nullopt, std::nullopt }));
        // The failure belongs to the file and not to the pairing, so it holds whatever results the
        // run has.
        QCOMPARE(ToolPageRules::fileStatus(inputs.at(1), shown, false).kind, C::failed);
    }

    // A row's bar fills with the run; once the file is done it shows the result's share
    // of the original's size beside "1 KB → 250 bytes", full when that share is not
    // known or the original weighed nothing.
    void doneBar_data()
    {
        // The sizes before and after are separate texts, both empty unless the row is done and its
        // sizes are known.
        QTest::addColumn<FileStatus>("status");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        using C = FileStatus::Case;
        QTest::newRow("ready") << FileStatus { C::ready } << 0.0 << ""
                               << "";
        // A working bar has the same floor as the percentage, 0.02 for 2%, so a run that has just
        // begun is visible.
        QTest::newRow("working at 0") << FileStatus { C::working, 0, false } << 0.02 << ""
                                      << "";
        QTest::newRow("working at 0.6") << FileStatus { C::working, 0.6, false } << 0.6 << ""
                                        << "";
        // Dividing by an original of 0 bytes must be avoided; the bar is simply full.
        QTest::newRow("0 and 500") << FileStatus { C::done, 0, false, 0, 500 } << 1.0 << "Zero KB"
                                   << "500 bytes";
        // The result is twice the original, and the share of 2.0 is held at 1. The texts count
        // 1000 bytes to the KB, unlike the plan's limit, which counts 1048576 bytes to the MB.
        QTest::newRow("1000 and 2000") << FileStatus { C::done, 0, false, 1000, 2000 } << 1.0 << "1 KB"
                                       << "2 KB";
        // 250 / 1000 = 0.25, so a shorter bar means a smaller result.
        QTest::newRow("a quarter of the size") << FileStatus { C::done, 0, false, 1000, 250 } << 0.25 << "1 KB"
                                               << "250 bytes";
        // The floor of 0.02 is for working rows: a result of 0 bytes leaves the bar truly empty.
        QTest::newRow("nothing left") << FileStatus { C::done, 0, false, 1000, 0 } << 0.0 << "1 KB"
                                      << "Zero KB";
        QTest::newRow("the same size") << FileStatus { C::done, 0, false, 1000, 1000 } << 1.0 << "1 KB"
                                       << "1 KB";
        QTest::newRow("sizes unknown") << FileStatus { C::done, 0, false, std::nullopt, std::nullopt } << 1.0 << ""
                                       << "";
        // A failed row has a full bar and no sizes, although its stored fraction is 0.
        QTest::newRow("failed") << FileStatus { C::failed } << 1.0 << ""
                                << "";
    }

    void doneBar()
    {
        QFETCH(FileStatus, status);
        QFETCH(double, fraction);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QCOMPARE(barFraction(status), fraction);
        QCOMPARE(sizeBeforeText(status), before);
        QCOMPARE(sizeAfterText(status), after);
    }

    // The first line of a row's status column and its percentage.
    void statusColumn_data()
    {
        // The line and the percentage are separate texts. Just the working rows have a percentage,
        // with the floor of 2% and the cut to whole numbers that the page's own percentage has.
        QTest::addColumn<FileStatus>("status");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("percent");
        using C = FileStatus::Case;
        QTest::newRow("working at 0") << FileStatus { C::working, 0, false } << "Working…"
                                      << "2%";
        QTest::newRow("working at 0.456") << FileStatus { C::working, 0.456, false } << "Working…"
                                          << "45%";
        QTest::newRow("working at 1") << FileStatus { C::working, 1, false } << "Working…"
                                      << "100%";
        // The -1 of unknown progress has to give no text; treated as a number it would be lifted
        // to 2%.
        QTest::newRow("not known") << FileStatus { C::working, -1, false } << "Working…"
                                   << "";
        // The uploading flag changes the word, while the number is the row's fraction as it
        // stands: it was halved when the status was made.
        QTest::newRow("uploading") << FileStatus { C::working, 0.2, true } << "Uploading…"
                                   << "20%";
        // The line stops at the arrow because it is the first of two; the size after comes from
        // sizeAfterText.
        QTest::newRow("done with sizes") << FileStatus { C::done, 0, false, 1000, 250 } << "1 KB →"
                                         << "";
        // The size after alone is not enough: without the size before there is no left side for
        // the arrow, so the line is a plain "Done".
        QTest::newRow("done without sizes") << FileStatus { C::done, 0, false, std::nullopt, 250 } << "Done"
                                            << "";
        QTest::newRow("ready") << FileStatus { C::ready } << "Ready"
                               << "";
        QTest::newRow("failed") << FileStatus { C::failed } << "Didn't work"
                                << "";
    }

    void statusColumn()
    {
        QFETCH(FileStatus, status);
        QFETCH(QString, line);
        QFETCH(QString, percent);
        QCOMPARE(fileStatusText(status), line);
        QCOMPARE(filePercentText(status), percent);
    }

    void jobRow_data()
    {
        // These rows take the state's own progress, without the halving used for the page's bar:
        // an upload at 0.456 reads 45 in both the local and the server row.
        QTest::addColumn<int>("inputs");
        QTest::addColumn<Runner::State::Case>("state");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("indeterminate");
        using C = Runner::State::Case;
        QTest::newRow("one input uploading") << 1 << C::uploading << 0.456 << false << "In 1.pdf"
                                             << "Uploading… 45 %" << false;
        // For an upload, the server flag changes the sentence to say that this computer couldn't
        // do the job. More than one input gives a count as the title instead of a file name.
        QTest::newRow("sent on to the server")
            << 3 << C::uploading << 0.456 << true << "3 files"
            << "This computer couldn't do it: sending it to our server… 45 %" << false;
        // Indeterminate here at 0.01 and no longer at 0.02, whereas progressIndeterminate above
        // already treats a local 0.01 as a real value. The two limits are separate, so changing
        // one doesn't move the other.
        QTest::newRow("working at 0.01") << 0 << C::working << 0.01 << false << "0 files"
                                         << "Working…" << true;
        QTest::newRow("working at 0.02") << 2 << C::working << 0.02 << false << "2 files"
                                         << "Working…" << false;
        // A finished run has no progress label, and is not indeterminate although its progress is
        // 0.
        QTest::newRow("done") << 1 << C::done << 0.0 << false << "In 1.pdf"
                              << "" << false;
        QTest::newRow("failed") << 1 << C::failed << 0.0 << false << "In 1.pdf"
                                << "" << false;
    }

    void jobRow()
    {
        QFETCH(int, inputs);
        QFETCH(Runner::State::Case, state);
        QFETCH(double, progress);
        QFETCH(bool, onServer);
        QList<QUrl> files;
        // These files need not exist, since the title uses their names and number alone. Counting
        // from 1 makes the single file "In 1.pdf", as the table expects.
        for (int i = 1; i <= inputs; ++i)
            files.append(QUrl::fromLocalFile(QStringLiteral("/tmp/In %1.pdf").arg(i)));
        QTEST(jobRowTitle(files), "title");
        QTEST(jobProgressText(state, progress, onServer), "label");
        QTEST(jobProgressIndeterminate(state, progress), "indeterminate");
    }

    void jobDoneNote_data()
    {
        // The note is for runs without a result, and says whether that is because files were
        // already small or because nothing was made.
        QTest::addColumn<int>("outputs");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("note");
        // The sentence stays in the singular even for two kept files.
        QTest::newRow("kept 2") << 0 << 2 << "Already as small as it gets: left as it was.";
        QTest::newRow("nothing") << 0 << 0 << "No new file.";
        // Results take precedence: with two of them there is no note, even though one file was
        // kept.
        QTest::newRow("results") << 2 << 1 << "";
    }

    void jobDoneNote()
    {
        QFETCH(int, outputs);
        QFETCH(int, kept);
        QTEST(ToolPageRules::jobDoneNote(outputs, kept), "note");
    }

    void runNext_data()
    {
        // Whether the button shows and what it says are tested apart, so rows where it is hidden
        // still have a text. The area is stored as an int and cast back in the test.
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("waiting");
        QTest::addColumn<bool>("join");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        const int done = int(RunArea::done);
        // The number is the smaller of the files waiting and the files a run may take: 5 and 3
        // give 3, and in the next row 2 and 3 give 2.
        QTest::newRow("five wait, three a run") << done << 5 << false << qint64(3) << true << "Run the next 3";
        QTest::newRow("two wait, three a run") << done << 2 << false << qint64(3) << true << "Run the next 2";
        QTest::newRow("one waits") << done << 1 << false << qint64(3) << true << "Run the last one";
        // The wording follows the size of the next run and not the queue: 3 wait, but the smaller
        // of 3 and 1 is 1.
        QTest::newRow("one file a run") << done << 3 << false << qint64(1) << true << "Run the last one";
        // A tool that joins its files gets no such button, however many wait.
        QTest::newRow("a join tool") << done << 3 << true << qint64(10) << false << "Run the next 3";
        QTest::newRow("nothing waits") << done << 0 << false << qint64(10) << false << "Run the next 0";
        // Waiting files alone are not enough: before the run is done the button stays hidden.
        QTest::newRow("before the run") << int(RunArea::ready) << 3 << false << qint64(10) << false << "Run the next 3";
    }

    void runNext()
    {
        QFETCH(int, area);
        QFETCH(int, waiting);
        QFETCH(bool, join);
        QFETCH(qint64, limit);
        QTEST(runNextShown(RunArea(area), waiting, join), "shown");
        QTEST(runNextText(waiting, limit), "text");
    }

    void inputArea_data()
    {
        // Three outcomes: a card that opens the editor, the list of files, or nothing to add. They
        // depend on the minimum number of files first and the kind of tool second.
        QTest::addColumn<bool>("editor");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<qint64>("minFiles");
        QTest::addColumn<int>("area");
        QTest::newRow("editor, no files") << true << "server" << qint64(0) << int(InputArea::editorCard);
        // The mode "ai" counts like the editor flag here, as it does when choosing the run area.
        QTest::newRow("AI, no files") << false << "ai" << qint64(0) << int(InputArea::editorCard);
        // As soon as a file is needed, an editor has the file list like other tools.
        QTest::newRow("editor with files") << true << "server" << qint64(1) << int(InputArea::fileList);
        QTest::newRow("plain tool") << false << "server" << qint64(2) << int(InputArea::fileList);
        QTest::newRow("makes a new file") << false << "server" << qint64(0) << int(InputArea::nothingToAdd);
        // A negative minimum is treated as taking no files. For an editor it also loses the card,
        // as the next row shows: the card needs exactly 0.
        QTest::newRow("below 0") << false << "server" << qint64(-1) << int(InputArea::nothingToAdd);
        QTest::newRow("editor below 0") << true << "server" << qint64(-1) << int(InputArea::nothingToAdd);
    }

    void inputArea()
    {
        QFETCH(bool, editor);
        QFETCH(QString, mode);
        QFETCH(qint64, minFiles);
        QFETCH(int, area);
        Tool tool = makeTool("t", "T", minFiles);
        tool.editor = editor;
        tool.mode = mode;
        // Both sides are plain ints because the table stores the area that way.
        QCOMPARE(int(ToolPageRules::inputArea(tool)), area);
    }

    void headerTexts()
    {
        QCOMPARE(countText(0), QStringLiteral("0 files"));
        QCOMPARE(countText(1), QStringLiteral("1 file"));
        QCOMPARE(countText(12), QStringLiteral("12 files"));
        // 0 pages means there is no page count to show, so the size stands alone, without the dot.
        QCOMPARE(ToolPageRules::sizeText(2600000, 0), QStringLiteral("2.6 MB"));
        QCOMPARE(ToolPageRules::sizeText(2600000, 1), QString::fromUtf8("2.6 MB · 1 page"));
        QCOMPARE(ToolPageRules::sizeText(2600000, 7), QString::fromUtf8("2.6 MB · 7 pages"));
        // A hint about order or separate handling makes sense from two files on; the last two
        // calls, with 1 and 0 files, expect an empty text.
        QCOMPARE(hintText(true, 2), QStringLiteral("Drag to change the order"));
        QCOMPARE(hintText(false, 2), QStringLiteral("Each file is done on its own"));
        QCOMPARE(hintText(true, 1), QString());
        QCOMPARE(hintText(false, 0), QString());
        // An unknown page count and a count of 0 are both left out. Here the pages come before the
        // size, the other way round from sizeText.
        QCOMPARE(fileDetails(2600000, std::nullopt), QStringLiteral("2.6 MB"));
        QCOMPARE(fileDetails(2600000, 0), QStringLiteral("2.6 MB"));
        QCOMPARE(fileDetails(2600000, 1), QString::fromUtf8("1 page · 2.6 MB"));
        QCOMPARE(fileDetails(2600000, 12), QString::fromUtf8("12 pages · 2.6 MB"));
    }

    void dropZoneText_data()
    {
        // The wording depends on whether files are already there, on the kinds taken and on how
        // many fit.
        QTest::addColumn<QStringList>("accept");
        QTest::addColumn<qint64>("maxFiles");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<QString>("text");
        // A list of just ".pdf" lets the text name PDFs; a second kind, as in the next row, falls
        // back to "files".
        QTest::newRow("more PDFs") << QStringList { ".pdf" } << qint64(10) << 1 << "Add more PDFs, or drop them here";
        QTest::newRow("more files") << QStringList { ".pdf", ".docx" } << qint64(10) << 1
                                    << "Add more files, or drop them here";
        // For the first choice it says "files" even though the tool takes PDFs alone; the singular
        // in the next row comes from the maximum of 1.
        QTest::newRow("choose files") << QStringList { ".pdf" } << qint64(2) << 0 << "Choose files, or drop them here";
        QTest::newRow("choose a file") << QStringList { ".pdf" } << qint64(1) << 0 << "Choose a file, or drop it here";
    }

    void dropZoneText()
    {
        QFETCH(QStringList, accept);
        QFETCH(qint64, maxFiles);
        QFETCH(int, inputs);
        QFETCH(QString, text);
        Tool tool = makeTool("t", "T", 1, maxFiles);
        tool.accept = accept;
        QCOMPARE(ToolPageRules::dropZoneText(tool, inputs), text);
    }

    void acceptedText_data()
    {
        // The extensions are shown without dots, in capitals and in the order given.
        QTest::addColumn<QStringList>("accept");
        QTest::addColumn<QString>("text");
        QTest::newRow("two") << QStringList { ".pdf", ".docx" } << "PDF, DOCX";
        // A star anywhere in the list takes everything, so the other entries are not named.
        QTest::newRow("any") << QStringList { ".pdf", "*" } << "Any file";
        QTest::newRow("empty") << QStringList() << "";
        // All dots go, not just the leading one: ".tar.gz" becomes TARGZ.
        QTest::newRow("dots inside") << QStringList { ".tar.gz" } << "TARGZ";
        QStringList many;
        // Fourteen entries against a limit of twelve: the last two are dropped, with no sign in
        // the text that there are more.
        for (int i = 1; i <= 14; ++i)
            many.append(QStringLiteral(".e%1").arg(i));
        QTest::newRow("first twelve") << many << "E1, E2, E3, E4, E5, E6, E7, E8, E9, E10, E11, E12";
    }

    void acceptedText()
    {
        QFETCH(QStringList, accept);
        QFETCH(QString, text);
        QCOMPARE(ToolPageRules::acceptedText(accept), text);
    }

    void earlierRuns_data()
    {
        // shownAt is the index of the run now on the page, with -1 for none. That run is left out
        // first, and the number of rows and the link to recent runs follow from what remains.
        QTest::addColumn<int>("jobs");
        QTest::addColumn<int>("shownAt");
        QTest::addColumn<int>("earlier");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("leadsToRecent");
        QTest::newRow("4") << 4 << -1 << 4 << 4 << false;
        // At most four rows are shown, and the link appears when some are left over: 7 runs give 4
        // rows and a link, while exactly 4 give none.
        QTest::newRow("7") << 7 << -1 << 7 << 4 << true;
        // 5 - 1 = 4, which fits, so there is no link. Counting before leaving out the shown run
        // would give one.
        QTest::newRow("5 with the shown one") << 5 << 2 << 4 << 4 << false;
        QTest::newRow("none") << 0 << -1 << 0 << 0 << false;
        QTest::newRow("only the shown one") << 1 << 0 << 0 << 0 << false;
    }

    void earlierRuns()
    {
        QFETCH(int, jobs);
        QFETCH(int, shownAt);
        QFETCH(int, earlier);
        QFETCH(int, rows);
        QFETCH(bool, leadsToRecent);
        QList<Runner::Job> list;
        for (int i = 0; i < jobs; ++i)
            list.append(job({}, Runner::State::done({})));
        const std::optional<QUuid> shown = shownAt < 0 ? std::nullopt : std::optional(list.at(shownAt).id);
        const QList<Runner::Job> result = ToolPageRules::earlierRuns(list, shown);
        QCOMPARE(result.size(), earlier);
        // The runner's order (newest first) stands.
        QList<QUuid> expected;
        // Builds the expected ids by walking the list in its own order, so a result that is
        // complete but rearranged fails as well.
        for (const Runner::Job &j : list) {
            if (!shown || j.id != *shown)
                expected.append(j.id);
        }
        QList<QUuid> ids;
        for (const Runner::Job &j : result)
            ids.append(j.id);
        QCOMPARE(ids, expected);
        QCOMPARE(earlierRowsShown(result.size()), rows);
        QCOMPARE(earlierLeadsToRecent(result.size()), leadsToRecent);
    }

    void nextSteps_data()
    {
        // Three sources are tested: some tools have fixed next steps, others use suggestions for
        // the files at hand, and without files the popular tools are used. At most three steps
        // come back.
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QStringList>("catalogue");
        QTest::addColumn<int>("files");
        QTest::addColumn<QStringList>("suggested");
        QTest::addColumn<QStringList>("steps");
        const QStringList all { "compress-pdf",     "merge-pdf", "protect-pdf", "sign-pdf",
                                "add-page-numbers", "split-pdf", "pdf-to-word", "rotate-pdf" };
        // The fixed steps win even with two files and a suggestion: rotate-pdf doesn't appear.
        QTest::newRow("compress-pdf") << "compress-pdf" << all << 2 << QStringList { "rotate-pdf" }
                                      << QStringList { "merge-pdf", "protect-pdf", "sign-pdf" };
        // A fixed step that isn't in the catalogue is left out and its place stays empty, so two
        // steps remain.
        QTest::newRow("compress-pdf without sign-pdf")
            << "compress-pdf" << QStringList { "compress-pdf", "merge-pdf", "protect-pdf" } << 0 << QStringList()
            << QStringList { "merge-pdf", "protect-pdf" };
        QTest::newRow("merge-pdf") << "merge-pdf" << all << 0 << QStringList()
                                   << QStringList { "compress-pdf", "add-page-numbers", "protect-pdf" };
        // The popular list is compress, split, merge, word, sign. The tool itself, split-pdf, is
        // skipped before counting to three, so pdf-to-word moves up.
        QTest::newRow("popular without files, own left out")
            << "split-pdf" << all << 0 << QStringList() << QStringList { "compress-pdf", "merge-pdf", "pdf-to-word" };
        // The tool's own slug comes first among the suggestions and is skipped; of the four left,
        // the first three are used in their order.
        QTest::newRow("suggestions for files")
            << "split-pdf" << all << 2
            << QStringList { "split-pdf", "rotate-pdf", "pdf-to-word", "sign-pdf", "protect-pdf" }
            << QStringList { "rotate-pdf", "pdf-to-word", "sign-pdf" };
        // With a file but no suggestions the list is empty: the popular tools are for the case
        // without files and don't fill in here.
        QTest::newRow("files nobody takes") << "split-pdf" << all << 1 << QStringList() << QStringList();
    }

    void nextSteps()
    {
        QFETCH(QString, slug);
        QFETCH(QStringList, catalogue);
        QFETCH(int, files);
        QFETCH(QStringList, suggested);
        QFETCH(QStringList, steps);
        QList<Tool> tools;
        for (const QString &s : catalogue)
            tools.append(makeTool(s));
        // Looks a tool up in this row's catalogue, and an empty answer is how nextSteps learns
        // that a fixed step isn't offered.
        const auto withSlug = [&tools](const QString &s) -> std::optional<Tool> {
            for (const Tool &t : tools) {
                if (t.slug == s)
                    return t;
            }
            return std::nullopt;
        };
        QList<QUrl> fileList;
        for (int i = 0; i < files; ++i)
            fileList.append(QUrl::fromLocalFile(QStringLiteral("/tmp/f%1.pdf").arg(i)));
        QList<QUrl> asked;
        // Keeps the files it was called with, so the test can check that nextSteps passed them on
        // unchanged.
        const auto suggestions = [&](const QList<QUrl> &f) {
            asked = f;
            QList<Tool> result;
            for (const QString &s : suggested)
                result.append(makeTool(s));
            return result;
        };
        QList<Tool> popular;
        for (const char *s : { "compress-pdf", "split-pdf", "merge-pdf", "pdf-to-word", "sign-pdf" })
            popular.append(makeTool(s));
        // value() throws if the slug isn't in the catalogue, so each row has to list its own tool
        // there.
        const QList<NextStep> result
            = ToolPageRules::nextSteps(withSlug(slug).value(), fileList, withSlug, suggestions, popular);
        QStringList slugs;
        for (const NextStep &step : result)
            slugs.append(step.slug);
        QCOMPARE(slugs, steps);
        // The two tools with fixed steps are left out of these checks: their reasons are sentences
        // of their own, and nothing here is claimed about whether they ask for suggestions.
        if (slug != "compress-pdf" && slug != "merge-pdf") {
            // With files the suggestions must have been asked for exactly those; without files the
            // record stays empty.
            QCOMPARE(asked, fileList.isEmpty() ? QList<QUrl>() : fileList);
            for (const NextStep &step : result)
                QCOMPARE(step.why, QStringLiteral("About ") + step.slug);
        }
    }

    void nextStepWhyTexts()
    {
        // Finds a tool for any slug, so none of the fixed steps is dropped for want of a catalogue
        // entry.
        const auto withSlug = [](const QString &s) -> std::optional<Tool> {
            return makeTool(s);
        };
        const QList<NextStep> steps = ToolPageRules::nextSteps(makeTool("compress-pdf"), {}, withSlug,
                                                               [](const QList<QUrl> &) { return QList<Tool>(); }, {});
        // Compares slugs, reasons and order at once. The reasons are written for the step and are
        // not the "About ..." description that makeTool gives the tools found by the lookup.
        QCOMPARE(steps,
                 (QList<NextStep> { { "merge-pdf", "All of them in one file" },
                                    { "protect-pdf", "Add a password before sending" },
                                    { "sign-pdf", "Add your signature, or ask others to sign" } }));
        QCOMPARE(nextStepsHeading(true), QStringLiteral("Next, maybe"));
        QCOMPARE(nextStepsHeading(false), QStringLiteral("Often done after"));
    }

    void acceptedFiles_data()
    {
        // The files are filtered by the end of their names, and the kept ones stay in their order.
        QTest::addColumn<QStringList>("accept");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("kept");
        // A star takes everything, and the names come back with their capitals unchanged.
        QTest::newRow("any") << QStringList { "*" } << QStringList { "a.PDF", "b.txt" }
                             << QStringList { "a.PDF", "b.txt" };
        QTest::newRow("capitals in the name")
            << QStringList { ".pdf" } << QStringList { "A.PDF", "b.txt", "c.pdf" } << QStringList { "A.PDF", "c.pdf" };
        // The file's name is lowered for the comparison but the tool's entry isn't: "a.pdf"
        // doesn't end in ".PDF", so even A.PDF is refused. Entries must therefore be in small
        // letters.
        QTest::newRow("entries as they stand") << QStringList { ".PDF" } << QStringList { "A.PDF" } << QStringList();
        QTest::newRow("none taken") << QStringList { ".png" } << QStringList { "a.pdf" } << QStringList();
    }

    void acceptedFiles()
    {
        QFETCH(QStringList, accept);
        QFETCH(QStringList, names);
        QFETCH(QStringList, kept);
        Tool tool = makeTool("t");
        tool.accept = accept;
        QList<QUrl> files;
        // Nothing is opened or measured, so the paths don't have to exist.
        for (const QString &name : names)
            files.append(QUrl::fromLocalFile("/tmp/" + name));
        QStringList result;
        for (const QUrl &url : ToolPageRules::acceptedFiles(tool, files))
            result.append(url.fileName());
        QCOMPARE(result, kept);
    }

    void doneTexts_data()
    {
        // Sizes are given in bytes and kept files as indexes into the inputs. The percentage is
        // for the compress tools, and for other tools the subtitle names the single result or
        // counts several.
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QList<qint64>>("inputs");
        QTest::addColumn<QList<qint64>>("outputs");
        QTest::addColumn<QList<int>>("keptInputs");
        QTest::addColumn<std::optional<qint64>>("estimate");
        QTest::addColumn<bool>("downloads");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        const std::optional<qint64> none;
        QTest::newRow("halved") << "compress-pdf" << QList<qint64> { 10000000 } << QList<qint64> { 5000000 }
                                << QList<int>() << none << false << "50% lighter"
                                << QString::fromUtf8("10 MB → 5 MB. Saved next to the originals.");
        // The estimate is added in brackets beside the real sizes and has no effect on the
        // percentage: the title stays at 50%, not the 60% the estimate would give.
        QTest::newRow("halved, estimated")
            << "compress-pdf" << QList<qint64> { 10000000 } << QList<qint64> { 5000000 } << QList<int>()
            << std::optional<qint64>(4000000) << false << "50% lighter"
            << QString::fromUtf8("10 MB → 5 MB (estimated ≈ 4 MB). Saved next to the originals.");
        QTest::newRow("halved, in Downloads")
            << "compress-pdf" << QList<qint64> { 10000000 } << QList<qint64> { 5000000 } << QList<int>() << none << true
            << "50% lighter" << QString::fromUtf8("10 MB → 5 MB. Saved to Downloads.");
        // The result is 99.5% of the original, a saving of half a percent. That is less than a
        // whole one, so the title is "Done" rather than "0% lighter", while the sizes are still
        // shown.
        QTest::newRow("99.5 percent") << "compress-pdf" << QList<qint64> { 1000000 } << QList<qint64> { 995000 }
                                      << QList<int>() << none << false << "Done"
                                      << QString::fromUtf8("1 MB → 995 KB. Saved next to the originals.");
        // No result and two kept files: the title says why, and the subtitle doesn't claim that
        // anything was saved.
        QTest::newRow("all kept") << "compress-pdf" << QList<qint64> { 1000, 2000 } << QList<qint64>()
                                  << QList<int> { 0, 1 } << none << false << "Already as small as it gets"
                                  << "Compressing wouldn't make them smaller, so your files were left as they are.";
        // Before: 3 MB. After: two results of 500 KB plus the kept 1 MB, so 2 MB. The saving of
        // 33.3% is cut to 33.
        QTest::newRow("2 of 3 smaller") << "compress-pdf" << QList<qint64> { 1000000, 1000000, 1000000 }
                                        << QList<qint64> { 500000, 500000 } << QList<int> { 2 } << none << false
                                        << "33% lighter"
                                        << "2 saved next to the originals. 1 already as small as it gets, left as is.";
        // The kept original weighs on both sides: 52 MB before, 1 MB of results and the
        // 50 MB original after is 1% lighter, not 98%.
        QTest::newRow("1, 1 and 50 MB, the 50 kept")
            << "compress-image" << QList<qint64> { 1000000, 1000000, 50000000 } << QList<qint64> { 500000, 500000 }
            << QList<int> { 2 } << none << false << "1% lighter"
            << "2 saved next to the originals. 1 already as small as it gets, left as is.";
        // 2 MB before, and 500 KB plus the kept 1 MB after: 0.5 of 2 is 25%. Without the kept file
        // it would read 50%.
        QTest::newRow("kept, in Downloads")
            << "compress-image" << QList<qint64> { 1000000, 1000000 } << QList<qint64> { 500000 } << QList<int> { 1 }
            << none << true << "25% lighter"
            << "1 saved to Downloads. 1 already as small as it gets, left as is.";
        // A single result is given by name and size, with 2500 bytes rounded to 3 KB. It grew from
        // 1000 bytes, which is not mentioned.
        QTest::newRow("one file") << "pdf-to-word" << QList<qint64> { 1000 } << QList<qint64> { 2500 } << QList<int>()
                                  << none << false << "Done"
                                  << QString::fromUtf8("out0.docx · 3 KB. Saved next to the originals.");
        QTest::newRow("one file, in Downloads")
            << "pdf-to-word" << QList<qint64> { 1000 } << QList<qint64> { 2500 } << QList<int>() << none << true
            << "Done" << QString::fromUtf8("out0.docx · 3 KB. Saved to Downloads.");
        // Several results are counted, without names or sizes.
        QTest::newRow("four files") << "split-pdf" << QList<qint64> { 1000 } << QList<qint64> { 10, 10, 10, 10 }
                                    << QList<int>() << none << false << "Done"
                                    << "4 files. Saved next to the originals.";
        QTest::newRow("four files, in Downloads")
            << "split-pdf" << QList<qint64> { 1000 } << QList<qint64> { 10, 10, 10, 10 } << QList<int>() << none << true
            << "Done"
            << "4 files. Saved to Downloads.";
        // Nothing made and nothing kept is no saved file to speak of.
        QTest::newRow("nothing at all") << "split-pdf" << QList<qint64> { 1000 } << QList<qint64>() << QList<int>()
                                        << none << false << "Done"
                                        << "No new file.";
        QTest::newRow("compress made nothing")
            << "compress-pdf" << QList<qint64> { 1000 } << QList<qint64>() << QList<int>() << none << false << "Done"
            << "No new file.";
        // A result larger than its original has no saving to report, so a compress tool falls back
        // to the wording for a single file.
        QTest::newRow("compress grew") << "compress-pdf" << QList<qint64> { 1000 } << QList<qint64> { 2000 }
                                       << QList<int>() << none << false << "Done"
                                       << QString::fromUtf8("out0.docx · 2 KB. Saved next to the originals.");
    }

    void doneTexts()
    {
        QFETCH(QString, slug);
        QFETCH(QList<qint64>, inputs);
        QFETCH(QList<qint64>, outputs);
        QFETCH(QList<int>, keptInputs);
        QFETCH(std::optional<qint64>, estimate);
        QFETCH(bool, downloads);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        // The cleaned tag names a folder, which keeps the in0.pdf and out0.docx of different rows
        // apart.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_').remove(',');
        Runner::Job done = job({}, Runner::State::done({}));
        for (int i = 0; i < inputs.size(); ++i)
            done.inputs.append(file(QStringLiteral("in%1.pdf").arg(i), inputs.at(i), tag + "/originals"));
        QList<QUrl> results;
        // The folder is the one place where the downloads column has an effect: the job isn't told
        // about it otherwise, so the expected "Saved to Downloads" has to follow from where the
        // results lie.
        for (int i = 0; i < outputs.size(); ++i)
            results.append(file(QStringLiteral("out%1.docx").arg(i), outputs.at(i),
                                tag + (downloads ? "/Downloads" : "/originals")));
        // Has to come after the inputs are filled in, because the kept files are entries of that
        // same list.
        for (const int index : keptInputs)
            done.keptInputs.append(done.inputs.at(index));
        // The number of kept files is stored apart from the list of them, so both are set and must
        // agree.
        done.kept = keptInputs.size();
        done.estimate = estimate;
        // The results go into the job's state and are also passed to doneTexts by themselves; the
        // test gives the same list both times.
        done.state = Runner::State::done(results);
        const DoneTexts texts = ToolPageRules::doneTexts(makeTool(slug), done, results);
        QCOMPARE(texts.title, title);
        QCOMPARE(texts.subtitle, subtitle);
    }

    // A run that went on without files that failed measures only the files that made a
    // result or were kept, and says how many failed.
    void doneTextsWithFailedFiles_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QList<qint64>>("inputs");
        QTest::addColumn<QList<int>>("failed");
        QTest::addColumn<QList<qint64>>("outputs");
        QTest::addColumn<QList<int>>("keptInputs");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("failures");
        // 393 KB twice is 786 KB before and 79 KB twice is 158 KB after: 79.9% saved, cut to 79.
        // Counting the damaged file would make it 1179 KB before.
        QTest::newRow("one of three damaged")
            << "compress-pdf" << QList<qint64> { 393000, 393000, 393000 } << QList<int> { 1 }
            << QList<qint64> { 79000, 79000 } << QList<int>() << "79% lighter"
            << QString::fromUtf8("786 KB → 158 KB. Saved next to the originals.") << "1 file didn't work";
        // The damaged 3000 bytes stay out: 4000 to 1000 is 75%. With them it would be 7000 to
        // 1000, and 85%.
        QTest::newRow("a good and a damaged one")
            << "compress-pdf" << QList<qint64> { 4000, 3000 } << QList<int> { 1 } << QList<qint64> { 1000 }
            << QList<int>() << "75% lighter" << QString::fromUtf8("4 KB → 1 KB. Saved next to the originals.")
            << "1 file didn't work";
        // The three fates together: the failed 5 MB is left out, the kept 1 MB counts on both
        // sides, and 2 MB to 1.5 MB gives 25%.
        QTest::newRow("one kept, one failed, one smaller")
            << "compress-pdf" << QList<qint64> { 1000000, 1000000, 5000000 } << QList<int> { 2 }
            << QList<qint64> { 500000 } << QList<int> { 1 } << "25% lighter"
            << "1 saved next to the originals. 1 already as small as it gets, left as is."
            << "1 file didn't work";
        // Two of three inputs failed, so the one result is described by name as for a single file,
        // and the count of failures takes the plural.
        QTest::newRow("two failed, one converted")
            << "pdf-to-word" << QList<qint64> { 1000, 1000, 1000 } << QList<int> { 0, 2 } << QList<qint64> { 2500 }
            << QList<int>() << "Done" << QString::fromUtf8("out0.docx · 3 KB. Saved next to the originals.")
            << "2 files didn't work";
        // Without failures the text is empty, so a run that went well has no line about them.
        QTest::newRow("none failed") << "compress-pdf" << QList<qint64> { 4000, 4000 } << QList<int>()
                                     << QList<qint64> { 1000, 1000 } << QList<int>() << "75% lighter"
                                     << QString::fromUtf8("8 KB → 2 KB. Saved next to the originals.") << "";
    }

    void doneTextsWithFailedFiles()
    {
        QFETCH(QString, slug);
        QFETCH(QList<qint64>, inputs);
        QFETCH(QList<int>, failed);
        QFETCH(QList<qint64>, outputs);
        QFETCH(QList<int>, keptInputs);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, failures);
        // The prefix keeps these folders apart from those of doneTexts, which lie in the same
        // temporary folder.
        const QString tag = QStringLiteral("failed-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        Runner::Job done = job({}, Runner::State::done({}));
        for (int i = 0; i < inputs.size(); ++i)
            done.inputs.append(file(QStringLiteral("in%1.pdf").arg(i), inputs.at(i), tag + "/originals"));
        // Each failed input is stored with its own sentence. The texts checked here use the number
        // of them, not the wording.
        for (const int index : failed)
            done.failedInputs.append({ done.inputs.at(index), QStringLiteral("This file looks damaged.") });
        QList<QUrl> results;
        for (int i = 0; i < outputs.size(); ++i)
            results.append(file(QStringLiteral("out%1.docx").arg(i), outputs.at(i), tag + "/originals"));
        for (const int index : keptInputs)
            done.keptInputs.append(done.inputs.at(index));
        done.kept = keptInputs.size();
        done.state = Runner::State::done(results);
        const DoneTexts texts = ToolPageRules::doneTexts(makeTool(slug), done, results);
        QCOMPARE(texts.title, title);
        QCOMPARE(texts.subtitle, subtitle);
        QCOMPARE(texts.failures, failures);
    }

    // The options card's heading and body by kind of tool, and its footer by where the
    // run goes: an AI or editor tool explains itself whatever options it lists, and a
    // tool whose presets have no options behind them has nothing to set.
    void optionsCard_data()
    {
        // An empty where column means that no footer is expected, which is the case for the tools
        // that open a window.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("editor");
        QTest::addColumn<qint64>("minFiles");
        QTest::addColumn<bool>("withOption");
        QTest::addColumn<bool>("withPresets");
        QTest::addColumn<bool>("orderMatters");
        QTest::addColumn<bool>("runsHere");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("where");
        // Mode "ai", the editor flag and a required option are all set; the AI explanation wins
        // over both the editor's text and the form.
        QTest::newRow("AI tool with a required field")
            << "ai" << true << qint64(1) << true << false << false << false << "explanation"
            << "How it works"
            << "Opens a window with the files on the left. Your files stay on this computer: only their text goes "
               "to the AI, and nothing is kept. What you save goes to Downloads."
            << "";
        QTest::newRow("editor taking files")
            << "server" << true << qint64(1) << false << false << false << false << "explanation"
            << "Visual editor"
            << "Place, draw and pick pages with the mouse, as on lumaro.example. It opens with the files on the "
               "left. Saved files go to Downloads."
            << "";
        // Compared with the row above, a minimum of 0 changes the text: there are no files to
        // place on the left, so that part is gone.
        QTest::newRow("editor taking none")
            << "server" << true << qint64(0) << false << false << false << false << "explanation"
            << "Visual editor"
            << "Fill it in and preview it as you go. Saved files go to Downloads."
            << "";
        // Where the order matters, the text speaks of it instead of naming the tool as the rows
        // below do. The minimum is 2 and the tool runs here.
        QTest::newRow("joining, nothing to set")
            << "server" << false << qint64(2) << false << false << true << true << "nothingToSet"
            << "Options"
            << "Nothing to set. Pages are joined in the order on the left."
            << "here";
        QTest::newRow("nothing to set, on the service")
            << "server" << false << qint64(1) << false << false << false << false << "nothingToSet"
            << "Options"
            << "Nothing to set for Mute Video. It uses the best settings for these files."
            << "service";
        // A preset with nothing behind it changes nothing: heading, body and text are the same as
        // without presets.
        QTest::newRow("presets without options")
            << "server" << false << qint64(1) << false << true << false << true << "nothingToSet"
            << "Options"
            << "Nothing to set for Mute Video. It uses the best settings for these files."
            << "here";
        // The form's heading is the label of its one option instead of the general "Options", and
        // the explaining text is empty.
        QTest::newRow("options") << "server" << false << qint64(1) << true << false << false << true << "form"
                                 << "Your question"
                                 << ""
                                 << "here";
    }

    void optionsCard()
    {
        QFETCH(QString, mode);
        QFETCH(bool, editor);
        QFETCH(qint64, minFiles);
        QFETCH(bool, withOption);
        QFETCH(bool, withPresets);
        QFETCH(bool, orderMatters);
        QFETCH(bool, runsHere);
        Tool tool = makeTool("mute-video", "Mute Video", minFiles);
        tool.mode = mode;
        tool.editor = editor;
        // The rows that ask for an option all get this same required question, whatever the kind
        // of tool.
        if (withOption)
            tool.options
                = { ToolOption { .key = "question", .type = "text", .label = "Your question", .required = true } };
        if (withPresets) {
            ToolPresets presets;
            presets.key = QStringLiteral("preset");
            presets.items = { ToolPresets::Item { .id = "fast" } };
            tool.presets = presets;
        }
        QTEST(ToolPageRules::optionsBodyName(ToolPageRules::optionsBody(tool)), "body");
        QTEST(ToolPageRules::optionsHeading(tool), "heading");
        // The site's name is passed in and ends up in the sentence for editors that take files.
        QTEST(ToolPageRules::optionsText(tool, orderMatters, QStringLiteral("lumaro.example")), "text");
        const ToolPageRules::WhereItRuns where = ToolPageRules::whereItRuns(tool, runsHere);
        QTEST(ToolPageRules::whereItRunsName(where), "where");
        // Ties the two functions together in each row: the footer's text is empty exactly when the
        // run has no place to name.
        QCOMPARE(ToolPageRules::whereItRunsText(where).isEmpty(), where == ToolPageRules::WhereItRuns::none);
    }

    void runAgainText()
    {
        // The promise of other settings depends on the tool having any: with an empty list the
        // text is short, and one added option is enough to change it.
        Tool tool = makeTool("compress-pdf");
        QCOMPARE(ToolPageRules::runAgainText(tool), QStringLiteral("Run again"));
        tool.options.append(ToolOption { .key = "q", .type = "range" });
        QCOMPARE(ToolPageRules::runAgainText(tool), QStringLiteral("Run again with other settings"));
    }

    void startTimes_data()
    {
        // A start on the same day is shown as a time alone, and any other day adds the date.
        QTest::addColumn<QDateTime>("started");
        QTest::addColumn<QString>("text");
        const QDateTime now(QDate(2026, 12, 17), QTime(15, 30));
        QTest::newRow("today") << QDateTime(QDate(2026, 12, 17), QTime(9, 5)) << "9:05 AM";
        // The first minute of the day still belongs to today, and the 12-hour clock writes it as
        // 12:01.
        QTest::newRow("just after midnight") << QDateTime(QDate(2026, 12, 17), QTime(0, 1)) << "12:01 AM";
        // Less than 16 hours before the given time, yet it gets a date: the calendar day decides,
        // not the hours that have passed.
        QTest::newRow("yesterday") << QDateTime(QDate(2026, 12, 16), QTime(23, 59)) << "16 Dec 2026, 11:59 PM";
        QTest::newRow("last year") << QDateTime(QDate(2025, 1, 2), QTime(8, 0)) << "2 Jan 2025, 8:00 AM";
    }

    void startTimes()
    {
        QFETCH(QDateTime, started);
        QFETCH(QString, text);
        // The present is passed in as a fixed value, so the result doesn't depend on the day the
        // test is run.
        const QDateTime now(QDate(2026, 12, 17), QTime(15, 30));
        // The locale is given explicitly, so the settings of the machine don't change the expected
        // AM and PM.
        QString shown = startTimeText(started, now, QLocale(QLocale::English, QLocale::UnitedStates));
        // The C library may write the time with a narrow no-break space.
        shown.replace(QChar(0x202F), QLatin1Char(' '));
        QCOMPARE(shown, text);
    }

    void startTimesFrench()
    {
        const QDateTime now(QDate(2026, 12, 17), QTime(15, 30));
        const QLocale french(QLocale::French, QLocale::France);
        // The same moment that reads "9:05 AM" above: the French locale uses 24 hours with a
        // leading zero.
        QCOMPARE(startTimeText(QDateTime(QDate(2026, 12, 17), QTime(9, 5)), now, french), QStringLiteral("09:05"));
        // Just the French short form of the month is checked, which proves that the date follows
        // the given locale; the rest of the format is left open.
        QVERIFY(
            startTimeText(QDateTime(QDate(2026, 12, 16), QTime(9, 5)), now, french).contains(QStringLiteral("déc.")));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc code has
// to be included below, after the full definition, for the slots to be found and linked.
LUMARO_TEST_MAIN(ToolPageRulesTest)
#include "toolpagerulestest.moc"
