/*
 * Runs tools against a local service fixture and inspects the files that come back. The service,
 * its account and the tool list are set up once, while each test gets its own folder and runner. A
 * test writes an input into that folder, hands it to run(), which starts the job and waits for its
 * end, and then opens the outputs named in the returned state. Results land beside their inputs,
 * so the expected names depend on the folder starting empty.
 */
#include "api.h"
#include "awaitcoro.h"
#include "mediafixtures.h"
#include "runner.h"
#include "servicefixture.h"
#include "systemlocale.h"
#include "testenv.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cmath>

namespace {
// The same token registers the account with the service and goes along with each run, so the two
// have to match.
const QString token = QStringLiteral("tok-tools");
}

// Each tool the stand-in runs, end to end through the runner: a real file in, a real
// result out, read back.
class ServerToolsTest : public QObject {
    Q_OBJECT
private:
    // Temporary files of this process only, so that checks for leftovers see no one else's.
    QTemporaryDir m_temp;
    // This has to stand before m_fixture, because members are built in declaration order and the
    // fixture should already see the changed temporary directory.
    const bool m_tempSet = qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    ServiceFixture m_fixture;
    ToolList m_tools;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Runner> m_runner;

    // Tools come from the list the service returned, not from made-up values. An unknown slug ends
    // the process through qFatal(), which never returns, so no empty tool can reach a run.
    Tool tool(const QString &slug) const
    {
        for (const Tool &tool : m_tools.tools) {
            if (tool.slug == slug)
                return tool;
        }
        qFatal("no such tool");
    }

    // On a timeout this returns a failed state with a recognisable text instead of asserting,
    // because the QtTest macros return without a value and cannot be used in a function that has a
    // result. The caller's own comparison then fails.
    Runner::State run(const QString &slug, const QList<QUrl> &inputs, const OptionValues &values)
    {
        m_runner->start(tool(slug), inputs, values, token);
        const QUuid id = m_runner->jobs().constFirst().id;
        // The wait keeps the event loop turning, which the network replies need. The job is looked
        // up by id on each check instead of keeping what an earlier lookup returned.
        if (!QTest::qWaitFor([&] { return m_runner->job(id)->state.isFinished(); }, 60000))
            return Runner::State::failed(QStringLiteral("(did not finish)"));
        return m_runner->job(id)->state;
    }

    QUrl writePdf(const QString &name, const QStringList &pages)
    {
        const QString path = m_dir->filePath(name);
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // At 72 dots per inch one drawing unit is one point, so an A4 page is about 595 by 842
        // units and the text box below fits inside it with a margin of 40 at the left and top.
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPixelSize(10);
        painter.setFont(font);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            // The writer starts with its first page open, so a new one is needed just between
            // texts. Calling newPage() for the first text too would leave a blank page in front
            // and shift the page numbers that tests check.
            if (i > 0)
                writer.newPage();
            painter.drawText(QRect(40, 40, 500, 700), Qt::TextWordWrap, pages.at(i));
        }
        // Ending the painter completes the PDF. Before that the file on disk cannot be read as a
        // whole document.
        painter.end();
        return QUrl::fromLocalFile(path);
    }

    QUrl writeImage(const QString &name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        // Noise-free but detailed enough that a lower quality saves bytes.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
        const QString path = m_dir->filePath(name);
        // The format follows from the suffix of the name, so the same helper makes both the JPEG
        // and PNG inputs. The high quality leaves a JPEG room to shrink.
        QImageWriter writer(path);
        writer.setQuality(98);
        writer.write(image);
        return QUrl::fromLocalFile(path);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // The order matters: the service must be running before an account can be added with its
        // base URL, and both come before the tool list is fetched.
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        QVERIFY(m_fixture.service().addAccount(
            DevService::Account::sample(token, QStringLiteral("u1"), m_fixture.service().baseUrl())));
        // English is in force while the list is fetched, so the tool texts and error messages do
        // not depend on the language of the machine.
        SystemLocale::Override english({ QStringLiteral("en") }, std::nullopt);
        m_tools = TestCoro::await(API::tools());
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_runner = std::make_unique<Runner>(m_fixture.defaults());
        // The error sentences arrive with the tool list. Handing them to the runner lets it turn
        // an error code from the service into a sentence, and a list without them gives an empty
        // map.
        m_runner->setServerMessages(m_tools.errors.value_or(QMap<QString, QString>()));
    }

    // The runner goes before the next init() replaces the folder its jobs worked in.
    void cleanup() { m_runner.reset(); }

    void compressImage()
    {
        const QUrl in = writeImage(QStringLiteral("photo.jpg"), QSize(1200, 800));
        const Runner::State state
            = run(QStringLiteral("compress-image"), { in }, { { QStringLiteral("level"), QStringLiteral("strong") } });
        QCOMPARE(state.kind, Runner::State::Case::done);
        QCOMPARE(state.outputs.size(), 1);
        const QString out = state.outputs.constFirst().toLocalFile();
        // The input keeps its name, so the result next to it gets a number: photo.jpg is taken and
        // photo 2.jpg is written.
        QCOMPARE(out, m_dir->filePath(QStringLiteral("photo 2.jpg")));
        QCOMPARE(QImageReader(out).format(), QByteArray("jpeg"));
        QCOMPARE(QImage(out).size(), QSize(1200, 800));
        // The result must save more than 2 percent. An input of 100000 bytes, for example, needs a
        // result below 98000.
        QVERIFY(QFileInfo(out).size() < QFileInfo(in.toLocalFile()).size() * 98 / 100);
    }

    void compressImageScalesDown()
    {
        // The strong level also limits the dimensions: 1800 by 900 is scaled by 8/9 to 1600 by
        // 800, keeping the proportions. The 1200 by 800 picture in the test before keeps its size.
        const QUrl in = writeImage(QStringLiteral("big.png"), QSize(1800, 900));
        const Runner::State state
            = run(QStringLiteral("compress-image"), { in }, { { QStringLiteral("level"), QStringLiteral("strong") } });
        QCOMPARE(state.kind, Runner::State::Case::done);
        QCOMPARE(QImage(state.outputs.constFirst().toLocalFile()).size(), QSize(1600, 800));
    }

    void resizeImage_data()
    {
        // The input is 600 by 400 in each row. Half gives 300 by 200, and the web level does not
        // enlarge a picture that is already small. A custom width does enlarge: 900 wide gives 900
        // * 400 / 600 = 600 high.
        QTest::addColumn<OptionValues>("values");
        QTest::addColumn<QSize>("size");
        QTest::newRow("half") << OptionValues { { QStringLiteral("level"), QStringLiteral("half") } }
                              << QSize(300, 200);
        QTest::newRow("web keeps small") << OptionValues { { QStringLiteral("level"), QStringLiteral("web") } }
                                         << QSize(600, 400);
        QTest::newRow("custom width") << OptionValues { { QStringLiteral("level"), QStringLiteral("custom") },
                                                        { QStringLiteral("mode"), QStringLiteral("width") },
                                                        { QStringLiteral("width"), QStringLiteral("900") } }
                                      << QSize(900, 600);
    }

    void resizeImage()
    {
        QFETCH(OptionValues, values);
        QFETCH(QSize, size);
        const Runner::State state
            = run(QStringLiteral("resize-image"), { writeImage(QStringLiteral("p.png"), QSize(600, 400)) }, values);
        QCOMPARE(state.kind, Runner::State::Case::done);
        QCOMPARE(QImage(state.outputs.constFirst().toLocalFile()).size(), size);
    }

    void pdfToJpg()
    {
        const QUrl pdf = writePdf(QStringLiteral("doc.pdf"),
                                  { QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three") });
        const Runner::State state
            = run(QStringLiteral("pdf-to-jpg"), { pdf }, { { QStringLiteral("dpi"), QStringLiteral("72") } });
        QCOMPARE(state.kind, Runner::State::Case::done);
        QCOMPARE(state.outputs.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QString out = state.outputs.at(i).toLocalFile();
            // Pages are numbered from 1 and the outputs come in page order, so index 0 has to be
            // doc-1.jpg.
            QCOMPARE(QFileInfo(out).fileName(), QStringLiteral("doc-%1.jpg").arg(i + 1));
            const QImage page(out);
            // A4 at 72 dpi.
            QCOMPARE(page.size(), QSize(595, 842));
            // This point lies outside the text box, which begins at 40, so it shows the paper. A
            // page drawn without a white background would come out dark in a JPEG. The threshold
            // leaves room for compression loss.
            QCOMPARE(page.pixelColor(5, 5).lightness() > 240, true);
        }
    }

    void summarizePdf()
    {
        // Sentences about solar panels share words with each other, while those about the weather,
        // the cat and the museum stand alone. A summary that picks by shared words keeps the first
        // sentence and drops the museum.
        const QString text = QStringLiteral(
            "Solar panels turn sunlight into electricity. The weather was mild on Tuesday. Solar panels on roofs "
            "cut electricity bills for homes. A cat slept on the sofa. Panels need sunlight, so roofs facing south "
            "produce the most electricity. The museum opens at nine.");
        const QUrl pdf = writePdf(QStringLiteral("solar.pdf"), { text });
        const Runner::State state = run(QStringLiteral("summarize-pdf"), { pdf }, {});
        QCOMPARE(state.kind, Runner::State::Case::done);
        QCOMPARE(state.outputs.size(), 1);
        QCOMPARE(QFileInfo(state.outputs.constFirst().toLocalFile()).fileName(), QStringLiteral("solar summary.txt"));
        QFile file(state.outputs.constFirst().toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Line breaks in the extracted text can fall inside a sentence. Reducing any run of white
        // space to one space lets the comparison ignore them.
        const QString summary = QString::fromUtf8(file.readAll()).simplified();
        QVERIFY2(summary.startsWith(QLatin1String("Solar panels turn sunlight into electricity.")),
                 qPrintable(summary));
        QVERIFY2(!summary.contains(QLatin1String("museum")), qPrintable(summary));
    }

    void summarizeWithoutText()
    {
        const QUrl pdf = writePdf(QStringLiteral("blank.pdf"), { QString() });
        const Runner::State state = run(QStringLiteral("summarize-pdf"), { pdf }, {});
        // An empty text still gives a valid page, so the service accepts the file and fails for
        // lack of text. The job must show the sentence from the tool list, not the bare code.
        QCOMPARE(state, Runner::State::failed(m_tools.errors->value(QStringLiteral("noText"))));
    }

    void askManyFiles()
    {
        // The answer stands on the second page of the first file, so both the file name and the
        // page number in the reply are put to the test. The text file holds nothing on the
        // question and must not be quoted.
        const QUrl pdf = writePdf(QStringLiteral("notes.pdf"),
                                  { QStringLiteral("Nothing here about it."),
                                    QStringLiteral("The warranty lasts two years from the date of purchase.") });
        QFile txt(m_dir->filePath(QStringLiteral("other.txt")));
        QVERIFY(txt.open(QIODevice::WriteOnly));
        txt.write("Shipping takes three days. Returns are free.");
        // Closing writes out what is still buffered, so the run uploads the complete text.
        txt.close();
        const Runner::State state
            = run(QStringLiteral("ask-many-files"), { pdf, QUrl::fromLocalFile(txt.fileName()) },
                  { { QStringLiteral("question"), QStringLiteral("How long is the warranty?") } });
        QCOMPARE(state.kind, Runner::State::Case::done);
        QFile answer(state.outputs.constFirst().toLocalFile());
        QVERIFY(answer.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(answer.readAll());
        QVERIFY2(text.contains(QLatin1String("notes.pdf, page 2:")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("two years")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("Shipping")), qPrintable(text));
    }

    void mediaTools_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("result");
        // Compressing keeps the base name and adds a suffix, while extracting sound from a video
        // changes just the extension, because party.mp3 is still free.
        QTest::newRow("compress-audio") << "compress-audio"
                                        << "talk.wav"
                                        << "talk-compressed.mp3";
        QTest::newRow("video-to-mp3") << "video-to-mp3"
                                      << "party.mp4"
                                      << "party.mp3";
    }

    void mediaTools()
    {
        QFETCH(QString, slug);
        QFETCH(QString, file);
        QFETCH(QString, result);
        const QString input = m_dir->filePath(file);
        // The suffix of the file decides between a plain tone and a video clip. Both last 2
        // seconds, which the duration check below relies on.
        if (file.endsWith(QLatin1String(".wav")))
            Fixtures::makeTone(input, 2);
        else
            Fixtures::makeClip(input, [] {
                Fixtures::ClipSpec spec;
                spec.seconds = 2;
                return spec;
            }());
        const Runner::State state = run(slug, { QUrl::fromLocalFile(input) }, {});
        QCOMPARE(state.kind, Runner::State::Case::done);
        // Comparing the whole list proves there is one output, in the input's folder and under the
        // expected name.
        QCOMPARE(state.outputs, QList<QUrl> { QUrl::fromLocalFile(m_dir->filePath(result)) });
        const Fixtures::Probe probe = Fixtures::probe(state.outputs.constFirst().toLocalFile());
        QCOMPARE(probe.audioCodec, QStringLiteral("mp3"));
        // MP3 stores sound in whole frames and encoders add padding, so the length cannot match 2
        // seconds exactly.
        QVERIFY2(std::abs(probe.duration - 2) < 0.1, qPrintable(QString::number(probe.duration)));
    }
};

// Drawing text with QPainter needs fonts, and those need a GUI application object.
LUMARO_GUI_TEST_MAIN(ServerToolsTest)
#include "serverrunstest.moc"
