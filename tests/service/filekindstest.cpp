/*
 * Checks the rules that turn file names, tool data and language settings into kinds, groups,
 * limits, conversion offers, labels and dates. Most slots come in pairs: the one ending in _data
 * fills a table, and its partner runs once for each row. The helpers at the top build URLs and
 * tools in memory, and a small catalogue answers lookups by slug. English translations are
 * installed once before the first test, because labels are compared word for word.
 */
#include "filekinds.h"
#include "systemlocale.h"
#include "testenv.h"
#include "translator.h"

#include <QTest>

// QTest::addColumn() and QFETCH pass values through the meta-type system, which must know this
// type before the date table can use it.
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

// Nothing is created on disk. fromLocalFile() takes the name literally, so the percent sign in 50%
// off poster.png is not read as the start of an escape.
QUrl file(const QString &name)
{
    return QUrl::fromLocalFile(QStringLiteral("/Users/ann/Desktop/") + name);
}

QList<QUrl> files(const QStringList &names)
{
    QList<QUrl> urls;
    for (const QString &name : names)
        urls.append(file(name));
    return urls;
}

// The texts are the same for every slug, so a test can choose the slug it needs while the expected
// titles stay fixed. Fields not named here keep their defaults.
Tool tool(const QString &slug, const QString &family = QStringLiteral("image"),
          const QStringList &accept = { QStringLiteral("*") })
{
    return Tool { .slug = slug,
                  .name = QStringLiteral("Merge PDF"),
                  .nameFr = QStringLiteral("Fusionner des PDF"),
                  .desc = QStringLiteral("One PDF."),
                  .descFr = QStringLiteral("Un seul PDF."),
                  .family = family,
                  .accept = accept };
}

// The catalogue that the quick conversions look their tools up in.
class Catalogue {
public:
    explicit Catalogue(QList<Tool> tools)
        : m_tools(std::move(tools))
    {
    }

    // The function holds a pointer to this catalogue and not a copy, so the catalogue must outlive
    // it. A named local does, and so does a temporary when the function is used within the same
    // full expression.
    std::function<std::optional<Tool>(const QString &)> lookup() const
    {
        return [this](const QString &slug) -> std::optional<Tool> {
            for (const Tool &candidate : m_tools) {
                if (candidate.slug == slug)
                    return candidate;
            }
            return std::nullopt;
        };
    }

private:
    QList<Tool> m_tools;
};

const QStringList kImages { QStringLiteral(".jpg"),  QStringLiteral(".jpeg"), QStringLiteral(".png"),
                            QStringLiteral(".webp"), QStringLiteral(".heic"), QStringLiteral(".gif") };

// Six tools cover eight targets, since convert-image makes both jpg and webp. The accept lists
// matter to the rows: png-to-svg takes only PNG and JPEG, images-to-gif takes any file, and
// kImages has no .tiff.
Catalogue fullCatalogue()
{
    return Catalogue({
        tool(QStringLiteral("convert-image"), QStringLiteral("image"), kImages),
        tool(QStringLiteral("avif-converter"), QStringLiteral("image"), kImages),
        tool(QStringLiteral("jpg-to-pdf"), QStringLiteral("image"), kImages),
        tool(QStringLiteral("png-to-svg"), QStringLiteral("image"),
             { QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg") }),
        tool(QStringLiteral("images-to-gif"), QStringLiteral("image"), { QStringLiteral("*") }),
        tool(QStringLiteral("favicon-generator"), QStringLiteral("image"), kImages),
    });
}

}

class FileKindsTest : public QObject {
    Q_OBJECT

private slots:
    // Listed extensions fall into image, video, audio or doc, whatever their letter case. A PDF is
    // its own kind, and an unlisted extension becomes the kind itself, as zip does. Only the last
    // extension counts, and a name without one gives an empty string.
    void fileKind_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("kind");
        QTest::newRow("upper-case image") << file(QStringLiteral("a.JPG")) << "image";
        QTest::newRow("svg") << file(QStringLiteral("logo.svg")) << "image";
        QTest::newRow("video") << file(QStringLiteral("clip.MoV")) << "video";
        QTest::newRow("audio") << file(QStringLiteral("song.aiff")) << "audio";
        QTest::newRow("document") << file(QStringLiteral("notes.md")) << "doc";
        QTest::newRow("pdf is its own kind") << file(QStringLiteral("report.PDF")) << "pdf";
        QTest::newRow("unlisted extension") << file(QStringLiteral("backup.zip")) << "zip";
        QTest::newRow("last extension counts") << file(QStringLiteral("a.tar.gz")) << "gz";
        QTest::newRow("no extension") << file(QStringLiteral("Makefile")) << "";
        // A dot at the start of a name does not begin an extension: .env has none, while the
        // second dot in .config.json does start one.
        QTest::newRow("hidden name has no extension") << file(QStringLiteral(".env")) << "";
        QTest::newRow("hidden name with extension") << file(QStringLiteral(".config.json")) << "json";
        QTest::newRow("dot in a folder name") << QUrl::fromLocalFile(QStringLiteral("/tmp/x.app/README")) << "";
        QTest::newRow("name with spaces and percent") << file(QStringLiteral("50% off poster.png")) << "image";
    }

    void fileKind()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, kind);
        QCOMPARE(::fileKind(url), kind);
    }

    // Unlike fileKind(), this keeps the spelling, so code that compares the results has to fold
    // the case itself.
    void pathExtension_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("extension");
        QTest::newRow("spelling kept") << file(QStringLiteral("photo.JpEg")) << "JpEg";
        QTest::newRow("archive") << file(QStringLiteral("a.tar.gz")) << "gz";
        QTest::newRow("hidden name") << file(QStringLiteral(".env")) << "";
        QTest::newRow("trailing dot") << file(QStringLiteral("draft.")) << "";
        // QUrl::fileName() is empty for a path that ends in a slash, so the extension must come
        // from the last part before it.
        QTest::newRow("folder with trailing slash") << QUrl::fromLocalFile(QStringLiteral("/tmp/Lumaro.app/")) << "app";
    }

    void pathExtension()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, extension);
        QCOMPARE(::pathExtension(url), extension);
    }

    // Kinds are compared, not extensions: a.txt and b.docx are both doc and so not mixed. Two
    // names without an extension share the empty kind and count as alike.
    void isMixedKinds_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("mixed");
        QTest::newRow("none") << QStringList() << false;
        QTest::newRow("one") << QStringList { "a.pdf" } << false;
        QTest::newRow("pdf and zip") << QStringList { "a.pdf", "b.zip" } << true;
        QTest::newRow("JPG and png are both images") << QStringList { "a.JPG", "b.png" } << false;
        QTest::newRow("two without extension") << QStringList { "Makefile", ".env" } << false;
        QTest::newRow("image and video") << QStringList { "a.png", "b.mp4" } << true;
        QTest::newRow("txt and docx are both documents") << QStringList { "a.txt", "b.docx" } << false;
    }

    void isMixedKinds()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, mixed);
        QCOMPARE(::isMixedKinds(files(names)), mixed);
    }

    void kindsOf()
    {
        // No files give no groups at all, not one empty group.
        QCOMPARE(::kindsOf({}), QList<QList<QUrl>>());
        QCOMPARE(::kindsOf(files({ "a.mp4", "b.pdf", "c.mov" })),
                 (QList<QList<QUrl>> { files({ "a.mp4", "c.mov" }), files({ "b.pdf" }) }));
        // Groups come in the order in which their kind first appears, and files keep their order
        // inside a group. Here z.pdf opens the first group, a.png the second, b.PDF joins the
        // first, c.zip opens a third and d.jpeg joins the second. Sorting by name would break
        // this.
        QCOMPARE(
            ::kindsOf(files({ "z.pdf", "a.png", "b.PDF", "c.zip", "d.jpeg" })),
            (QList<QList<QUrl>> { files({ "z.pdf", "b.PDF" }), files({ "a.png", "d.jpeg" }), files({ "c.zip" }) }));
    }

    // The input is a tool's family, not a file. The families word and sign count as pdf, and names
    // must match exactly, so Image with a capital goes to other, as does an empty family.
    void batchKind_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("kind");
        QTest::newRow("image") << "image"
                               << "image";
        QTest::newRow("video") << "video"
                               << "video";
        QTest::newRow("audio") << "audio"
                               << "audio";
        QTest::newRow("pdf") << "pdf"
                             << "pdf";
        QTest::newRow("word") << "word"
                              << "pdf";
        QTest::newRow("sign") << "sign"
                              << "pdf";
        QTest::newRow("capital letter") << "Image"
                                        << "other";
        QTest::newRow("archive") << "archive"
                                 << "other";
        QTest::newRow("empty") << ""
                               << "other";
    }

    void batchKind()
    {
        QFETCH(QString, family);
        QFETCH(QString, kind);
        QCOMPARE(::batchKind(family), kind);
    }

    void batchLimit_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("image") << "image" << qint64(30);
        QTest::newRow("pdf") << "pdf" << qint64(10);
        QTest::newRow("word counts as pdf") << "word" << qint64(10);
        QTest::newRow("sign counts as pdf") << "sign" << qint64(10);
        QTest::newRow("audio") << "audio" << qint64(3);
        QTest::newRow("video") << "video" << qint64(2);
        QTest::newRow("other") << "ebook" << qint64(7);
    }

    void batchLimit()
    {
        QFETCH(QString, family);
        QFETCH(qint64, limit);
        // The five numbers differ, so a limit read from the wrong field shows at once. The family
        // ebook has no field of its own and gets 7.
        const BatchLimits limits { .image = 30, .pdf = 10, .audio = 3, .video = 2, .other = 7 };
        QCOMPARE(limits.limit(tool(QStringLiteral("some-tool"), family)), limit);
    }

    // The part that marks a joining tool may stand inside the slug, as in audio-mixer, and letter
    // case counts: merge-pdf joins, Merge-PDF does not. The image in compress-image is not enough,
    // though images-to-gif joins.
    void isJoinTool_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("joins");
        QTest::newRow("merge") << "merge-pdf" << true;
        QTest::newRow("images to") << "images-to-gif" << true;
        QTest::newRow("heic to pdf") << "heic-to-pdf" << true;
        QTest::newRow("word inside") << "audio-mixer" << true;
        QTest::newRow("compress") << "compress-image" << false;
        QTest::newRow("letter case counts") << "Merge-PDF" << false;
        QTest::newRow("split") << "split-pdf" << false;
    }

    void isJoinTool()
    {
        QFETCH(QString, slug);
        QFETCH(bool, joins);
        QCOMPARE(::isJoinTool(tool(slug)), joins);
    }

    // The English singulars of the counting sentences.
    void initTestCase() { QVERIFY(installTranslations(QStringLiteral("en"))); }

    // The two numbers choose their word forms separately: the limit picks file or files, the
    // waiting count picks is or are. A limit of 30 with 1 waiting gives files and is. The join
    // sentence has one form for 1 and 4, as can't does not change.
    void batchNotice_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qint64>("waiting");
        QTest::addColumn<QString>("notice");
        QTest::newRow("join tool, one waiting") << "merge-pdf" << qint64(10) << qint64(1)
                                                << "Up to 10 files at once. 1 more can't join this file on your plan.";
        QTest::newRow("join tool, several waiting")
            << "collage-maker" << qint64(10) << qint64(4)
            << "Up to 10 files at once. 4 more can't join this file on your plan.";
        QTest::newRow("other tool, one waiting") << "compress-image" << qint64(30) << qint64(1)
                                                 << "Up to 30 files at once. 1 more is waiting for the next run.";
        QTest::newRow("one a run") << "compress-image" << qint64(1) << qint64(1)
                                   << "Up to 1 file at once. 1 more is waiting for the next run.";
        QTest::newRow("other tool, several waiting") << "compress-image" << qint64(30) << qint64(5)
                                                     << "Up to 30 files at once. 5 more are waiting for the next run.";
    }

    void batchNotice()
    {
        QFETCH(QString, slug);
        QFETCH(qint64, limit);
        QFETCH(qint64, waiting);
        QFETCH(QString, notice);
        QCOMPARE(::batchNotice(tool(slug), limit, waiting), notice);
    }

    // A single waiting file gets a sentence without a number. Larger counts are written without a
    // thousands separator, as 1200 shows.
    void runNextLabel_data()
    {
        QTest::addColumn<qint64>("waiting");
        QTest::addColumn<QString>("label");
        QTest::newRow("one") << qint64(1) << "Run the last one";
        QTest::newRow("three") << qint64(3) << "Run the next 3";
        QTest::newRow("many") << qint64(1200) << "Run the next 1200";
    }

    void runNextLabel()
    {
        QFETCH(qint64, waiting);
        QFETCH(QString, label);
        QCOMPARE(::runNextLabel(waiting), label);
    }

    // One file is named in full. Several files with a common extension are given by count and
    // extension in capitals, as the first file spells it: x.jpeg before y.jpg reads JPEG, the
    // reverse order reads JPG. Otherwise the title has only the count, also when no file has an
    // extension to show.
    void kindSectionTitle_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("title");
        QTest::newRow("one file") << QStringList { "report.pdf" } << "For report.pdf";
        QTest::newRow("one hidden file") << QStringList { ".env" } << "For .env";
        QTest::newRow("jpeg first spells JPEG") << QStringList { "x.jpeg", "y.jpg" } << "For the 2 JPEG files";
        QTest::newRow("jpg first spells JPG") << QStringList { "y.jpg", "x.jpeg" } << "For the 2 JPG files";
        QTest::newRow("letter case of the first file")
            << QStringList { "a.Png", "b.PNG", "c.png" } << "For the 3 PNG files";
        QTest::newRow("several extensions") << QStringList { "a.pdf", "b.docx" } << "For these 2 files";
        QTest::newRow("two without extension") << QStringList { "Makefile", "LICENSE" } << "For these 2 files";
        QTest::newRow("two hidden names") << QStringList { ".env", ".bashrc" } << "For these 2 files";
        QTest::newRow("with and without extension") << QStringList { "Makefile", "a.txt" } << "For these 2 files";
        // %2 is also a place marker of QString::arg(), so the name must not pass through a further
        // substitution once it is in the sentence.
        QTest::newRow("a name that looks like a placeholder") << QStringList { "%2.pdf" } << "For %2.pdf";
        QTest::newRow("none") << QStringList() << "For these 0 files";
    }

    void kindSectionTitle()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, title);
        QCOMPARE(::kindSectionTitle(files(names)), title);
    }

    // A target is offered when every file is a convertible image, the files are not all in that
    // format already, and its tool accepts each of them. The order of the targets is part of the
    // result.
    void convertTargets_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("targets");
        const QStringList all { "jpg", "png", "webp", "avif", "pdf", "svg", "gif", "ico" };
        QTest::newRow("no files") << QStringList() << QStringList();
        QTest::newRow("jpg and png: every target") << QStringList { "a.jpg", "b.png" } << all;
        QTest::newRow("all jpeg: no JPG target") << QStringList { "a.jpeg", "b.JPEG", "c.jpg" }
                                                 << QStringList { "png", "webp", "avif", "pdf", "svg", "gif", "ico" };
        QTest::newRow("all png: no PNG target")
            << QStringList { "a.png" } << QStringList { "jpg", "webp", "avif", "pdf", "svg", "gif", "ico" };
        // fileKind() calls an SVG an image, yet it is no source for conversion, so even
        // images-to-gif is not offered although it takes any file.
        QTest::newRow("svg is not convertible") << QStringList { "logo.svg" } << QStringList();
        QTest::newRow("one file that is no image") << QStringList { "a.png", "b.pdf" } << QStringList();
        QTest::newRow("file without extension") << QStringList { "a.png", "README" } << QStringList();
        // The webp target goes because both files are WebP already, and svg goes because
        // png-to-svg does not accept .webp.
        QTest::newRow("only tools that take every file")
            << QStringList { "a.webp", "b.webp" } << QStringList { "jpg", "png", "avif", "pdf", "gif", "ico" };
        QTest::newRow("accept compared with the lower-case name")
            << QStringList { "A.PNG" } << QStringList { "jpg", "webp", "avif", "pdf", "svg", "gif", "ico" };
        // A TIFF passes as a convertible image, but kImages does not list it, so only the wildcard
        // of images-to-gif is left.
        QTest::newRow("tiff only where any file is taken") << QStringList { "scan.tiff" } << QStringList { "gif" };
    }

    void convertTargets()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, targets);
        const Catalogue catalogue = fullCatalogue();
        QStringList offered;
        for (const auto &[target, performer] : convertTargetsFor(files(names), catalogue.lookup())) {
            // Each pair joins a target to the tool found for it, and the slug shows that the right
            // tool came back.
            QCOMPARE(performer.slug, target.slug);
            offered.append(target.id);
        }
        QCOMPARE(offered, targets);
    }

    void convertTargetsWithoutTheirTools()
    {
        const Catalogue catalogue({ tool(QStringLiteral("convert-image"), QStringLiteral("image"), kImages) });
        const auto offered = convertTargetsFor(files({ "a.png" }), catalogue.lookup());
        // With convert-image alone, a.png leaves jpg and webp: png is the format it already has,
        // and the other targets find no tool. The size is checked first because at() needs a valid
        // index.
        QCOMPARE(offered.size(), 2);
        QCOMPARE(offered.at(0).first.id, QStringLiteral("jpg"));
        QCOMPARE(offered.at(0).first.options, (OptionValues { { QStringLiteral("to"), QStringLiteral("jpg") } }));
        QCOMPARE(offered.at(1).first.label, QStringLiteral("WebP"));
        QVERIFY(convertTargetsFor(files({ "a.png" }), Catalogue({}).lookup()).isEmpty());
    }

    // French is used only when it is the first language: de-DE before fr-FR gives English,
    // although French stands later in the list.
    void toolTexts_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("about");
        QTest::newRow("fr-CA then en") << QStringList { "fr-CA", "en" } << "Fusionner des PDF"
                                       << "Un seul PDF.";
        QTest::newRow("en-FR then fr") << QStringList { "en-FR", "fr" } << "Merge PDF"
                                       << "One PDF.";
        QTest::newRow("fr") << QStringList { "fr" } << "Fusionner des PDF"
                            << "Un seul PDF.";
        QTest::newRow("de then fr") << QStringList { "de-DE", "fr-FR" } << "Merge PDF"
                                    << "One PDF.";
        QTest::newRow("no preferred language") << QStringList() << "Merge PDF"
                                               << "One PDF.";
    }

    void toolTexts()
    {
        QFETCH(QStringList, languages);
        QFETCH(QString, title);
        QFETCH(QString, about);
        const SystemLocale::Override locale(languages, std::nullopt);
        const Tool merge = tool(QStringLiteral("merge-pdf"), QStringLiteral("pdf"));
        QCOMPARE(merge.title(), title);
        QCOMPARE(merge.about(), about);
    }

    // An empty French name is shown as it is and not replaced by the English one. The inner block
    // ends the French override before the English one begins, so the two do not nest.
    void frenchTitleEvenWhenEmpty()
    {
        Tool untranslated = tool(QStringLiteral("merge-pdf"));
        untranslated.nameFr.clear();
        {
            const SystemLocale::Override locale({ QStringLiteral("fr-FR") }, QStringLiteral("FR"));
            QCOMPARE(untranslated.title(), QString());
        }
        // Read at each call: the same tool follows a change of language.
        const SystemLocale::Override locale({ QStringLiteral("en-GB") }, QStringLiteral("GB"));
        QCOMPARE(untranslated.title(), QStringLiteral("Merge PDF"));
    }

    // The form is strict: a four-digit year, ASCII digits, a capital T, and a zone given as
    // capital Z or as a sign with hours and minutes. Text without a zone is refused rather than
    // read as local time, and so is text with anything after the zone. A refusal is an empty
    // optional.
    void parseISODate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QDateTime>>("date");
        const QDateTime noon(QDate(2024, 5, 1), QTime(12, 34, 56), Qt::UTC);
        const auto at = [](const QDateTime &date) {
            return std::optional<QDateTime>(date);
        };
        QTest::newRow("fractional seconds") << "2024-05-01T12:34:56.789Z" << at(noon.addMSecs(789));
        // The digits are a fraction and not a number of milliseconds, so .5 is 500 ms. Finer
        // digits are dropped in the next row, where .123456 gives 123 ms.
        QTest::newRow("one fractional digit") << "2024-05-01T12:34:56.5Z" << at(noon.addMSecs(500));
        QTest::newRow("microseconds") << "2024-05-01T12:34:56.123456Z" << at(noon.addMSecs(123));
        QTest::newRow("whole seconds") << "2024-05-01T12:34:56Z" << at(noon);
        QTest::newRow("two hours ahead") << "2024-05-01T14:34:56+02:00" << at(noon);
        // An offset behind UTC is added back: 07:04:56 plus 5 h 30 min is 12:34:56. One ahead is
        // taken off, as in the row before.
        QTest::newRow("behind with fraction") << "2024-05-01T07:04:56.250-05:30" << at(noon.addMSecs(250));
        QTest::newRow("crosses midnight")
            << "2024-05-02T01:00:00+02:00" << at(QDateTime(QDate(2024, 5, 1), QTime(23, 0), Qt::UTC));
        QTest::newRow("no zone") << "2024-05-01T12:34:56" << std::optional<QDateTime>();
        QTest::newRow("date only") << "2024-05-01" << std::optional<QDateTime>();
        QTest::newRow("space for T") << "2024-05-01 12:34:56Z" << std::optional<QDateTime>();
        // Impossible values are refused, not carried over: 30 February does not become 1 March,
        // nor 24:00 the next midnight.
        QTest::newRow("no such day") << "2024-02-30T12:00:00Z" << std::optional<QDateTime>();
        QTest::newRow("hour 24") << "2024-05-01T24:00:00Z" << std::optional<QDateTime>();
        QTest::newRow("words") << "last Tuesday" << std::optional<QDateTime>();
        QTest::newRow("empty") << "" << std::optional<QDateTime>();
        QTest::newRow("trailing text") << "2024-05-01T12:34:56Z and more" << std::optional<QDateTime>();
        QTest::newRow("a point without digits") << "2024-05-01T12:34:56.Z" << std::optional<QDateTime>();
        QTest::newRow("offset of 24 hours") << "2024-05-01T12:34:56+24:00" << std::optional<QDateTime>();
        QTest::newRow("offset minutes 60") << "2024-05-01T12:34:56+02:60" << std::optional<QDateTime>();
        QTest::newRow("offset without minutes") << "2024-05-01T12:34:56+02" << std::optional<QDateTime>();
        QTest::newRow("lower-case z") << "2024-05-01T12:34:56z" << std::optional<QDateTime>();
        QTest::newRow("five-digit year") << "12024-05-01T12:34:56Z" << std::optional<QDateTime>();
        QTest::newRow("other digits") << QString::fromUtf8("٢٠٢٤-05-01T12:34:56Z") << std::optional<QDateTime>();
        // This is one millisecond before the epoch, -1 in toMSecsSinceEpoch(), and a valid result
        // that must not be taken for a failure.
        QTest::newRow("year before 1970")
            << "1969-12-31T23:59:59.999Z" << at(QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
    }

    void parseISODate()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QDateTime>, date);
        const std::optional<QDateTime> parsed = ::parseISODate(text);
        // Presence is compared first, and a mismatch ends the test, so parsed holds a value
        // whenever date does. Comparing milliseconds since the epoch then checks the instant,
        // whatever zone the result is kept in.
        QCOMPARE(parsed.has_value(), date.has_value());
        if (date)
            QCOMPARE(parsed->toMSecsSinceEpoch(), date->toMSecsSinceEpoch());
    }
};

LUMARO_TEST_MAIN(FileKindsTest)
#include "filekindstest.moc"
