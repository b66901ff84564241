/*
 * Runs batches of whole and cut-off PDF files through a Runner wired to a live Engine, then
 * compares the job's end state with the files on disk. The engine is started once and shared by
 * the data rows, while each row gets a folder of its own, so the files found there come from that
 * row's job. A tool that works file by file has to place the good results and list the bad inputs;
 * a tool that joins its files has to fail whole and leave nothing behind. The runner is built
 * first, gets the engine through its target, and is torn down before both.
 */
#include "appconfig.h"
#include "engine.h"
#include "enginefixtures.h"
#include "enginetarget.h"
#include "enginetestapp.h"
#include "runner.h"
#include "testconfig.h"
#include "testenv.h"
#include "texts.h"
#include "userdefaults.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The two tools used here differ in slug and name alone, so whatever Runner treats differently,
// joinsFiles included, follows from those.
Tool pdfTool(const QString &slug)
{
    Tool tool;
    tool.slug = slug;
    tool.name = slug;
    tool.mode = u"local"_s;
    tool.family = u"pdf"_s;
    tool.accept = { u"pdf"_s };
    tool.minFiles = 1;
    tool.maxFiles = 10;
    return tool;
}

QByteArray twoPagePdf()
{
    // The inner scope destroys painter, writer and buffer, in that order, before the return. A
    // PDF's closing tables are written when painting ends, so bytes taken earlier would be an
    // incomplete file and the "good" inputs would be damaged too.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(100, 100, u"Invoice 1"_s);
        writer.newPage();
        painter.drawText(100, 100, u"Invoice 2"_s);
    }
    return bytes;
}

}

// A tool that does each file on its own, on the real engine's page: a damaged file in a
// batch fails alone, and the results of the others are placed.
class BatchRunsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<EngineRunTarget> m_target;
    std::unique_ptr<Runner> m_runner;
    QByteArray m_pdf;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(u"qpdf"_s).isEmpty(), "qpdf is needed (scripts/setup)");
        TestEnv::useConfig(AppConfig({}, QUrl(u"https://service.example"_s)));
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"defaults.json"_s));
        UserDefaults::setShared(m_defaults.get());
        m_defaults->setValue(u"LMSendErrors"_s, false);
        m_runner = std::make_unique<Runner>(*m_defaults);
        m_engine = std::make_unique<Engine>(QStringLiteral(ENGINE_BUNDLE_DIR));
        m_engine->setProcessorCount(2);
        // Runner and engine need each other: the engine asks the runner for message texts, the
        // runner sends its jobs to the engine. The lambda looks m_runner up when it is called, and
        // the other direction is closed by setEngine below.
        m_engine->setMessageFor([this](const QString &code) { return m_runner->message(code); });
        m_target = std::make_unique<EngineRunTarget>(*m_engine);
        m_runner->setEngine(m_target.get());
        m_engine->start();
        // start() returns before the engine can take work. A job started earlier would make the
        // rows depend on how fast the engine's page loads.
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->ready(), 60000);
        m_pdf = twoPagePdf();
        QVERIFY(m_pdf.startsWith("%PDF"));
    }

    void cleanupTestCase()
    {
        // Reverse order of construction: the target holds a reference to the engine, and the
        // runner a pointer to the target.
        m_runner->quit();
        m_runner.reset();
        m_target.reset();
        m_engine.reset();
    }

    void damagedFileFailsAlone_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("slug");
        // Each name: "good" or "damaged" (a good file cut in half), then its own name.
        QTest::newRow("damaged first") << QStringList { u"damaged:damaged"_s, u"good:invoice"_s } << u"rotate-pdf"_s;
        QTest::newRow("damaged last") << QStringList { u"good:invoice"_s, u"damaged:damaged"_s } << u"rotate-pdf"_s;
        QTest::newRow("good between damaged")
            << QStringList { u"damaged:first"_s, u"good:invoice"_s, u"damaged:last"_s, u"good:receipt"_s }
            << u"rotate-pdf"_s;
        QTest::newRow("every file damaged")
            << QStringList { u"damaged:first"_s, u"damaged:second"_s } << u"rotate-pdf"_s;
        QTest::newRow("tool that joins fails whole")
            << QStringList { u"damaged:damaged"_s, u"good:invoice"_s } << u"merge-pdf"_s;
    }

    void damagedFileFailsAlone()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, slug);
        // Taken from Runner's own rule instead of a column, so the expectations below follow the
        // code if a tool changes sides.
        const bool joins = Runner::joinsFiles(pdfTool(slug));
        // Row names are unique, so outputs of different rows cannot mix and the file counts below
        // stay exact.
        const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        QList<QUrl> inputs;
        QStringList good;
        QStringList damaged;
        for (const QString &entry : std::as_const(files)) {
            // "damaged:first" gives the kind "damaged" and the file name "first.pdf".
            const QString kind = entry.section(u':', 0, 0);
            const QString name = entry.section(u':', 1) + u".pdf"_s;
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The first half keeps the %PDF header, so the file still looks like a PDF, but it
            // loses the end, where the tables that locate its objects stand.
            file.write(kind == u"good"_s ? m_pdf : m_pdf.left(m_pdf.size() / 2));
            file.close();
            inputs.append(QUrl::fromLocalFile(file.fileName()));
            (kind == u"good"_s ? good : damaged).append(name);
        }

        m_runner->start(pdfTool(slug), inputs, { { u"angle"_s, u"90"_s } }, std::nullopt);
        // Relies on the newest job standing at the front of the list, since the runner is shared
        // by the rows.
        const QUuid id = m_runner->jobs().constFirst().id;
        QTRY_VERIFY_WITH_TIMEOUT(m_runner->job(id)->state.isFinished(), 60000);
        const Runner::Job job = *m_runner->job(id);

        const QStringList made = QDir(folder).entryList({ u"*-rotated*"_s }, QDir::Files, QDir::Name);
        if (joins || good.isEmpty()) {
            QCOMPARE(job.state.kind, Runner::State::Case::failed);
            QVERIFY(made.isEmpty());
            // As many files as inputs means that no partial result was left beside them.
            QCOMPARE(QDir(folder).entryList(QDir::Files).size(), inputs.size());
            // The message names every file that failed.
            for (const QString &name : std::as_const(damaged)) {
                if (!joins)
                    QVERIFY2(job.state.message.contains(name), qPrintable(job.state.message));
            }
            QVERIFY2(job.state.message.contains(m_runner->message(u"corrupt"_s)), qPrintable(job.state.message));
            return;
        }

        QCOMPARE(job.state.kind, Runner::State::Case::done);
        QStringList placed;
        for (const QUrl &output : job.state.outputs)
            placed.append(QFileInfo(output.toLocalFile()).fileName());
        QStringList expected;
        for (const QString &name : std::as_const(good))
            expected.append(QFileInfo(name).completeBaseName() + u"-rotated.pdf"_s);
        // Order counts as well: for damaged, invoice, damaged, receipt the outputs must be
        // invoice-rotated.pdf and then receipt-rotated.pdf.
        QCOMPARE(placed, expected);
        QCOMPARE(made.size(), expected.size());
        for (const QUrl &output : job.state.outputs) {
            int code = -1;
            EngineFixtures::qpdfOutput({ u"--check"_s, output.toLocalFile() }, &code);
            QCOMPARE(code, 0);
            const QByteArray pages = EngineFixtures::qpdfOutput({ u"--show-npages"_s, output.toLocalFile() }, &code);
            QCOMPARE(pages.trimmed(), QByteArray("2"));
            // The --qdf form without object streams writes the page dictionaries as plain text, so
            // the rotation can be counted: two pages, two entries.
            const QByteArray plain = EngineFixtures::qpdfOutput(
                { u"--qdf"_s, u"--object-streams=disable"_s, output.toLocalFile(), u"-"_s }, &code);
            QCOMPARE(plain.count("/Rotate 90"), 2);
        }
        // With the membership check below, this ties the failures to the damaged inputs; a good
        // file reported as failed would show.
        QCOMPARE(job.failedInputs.size(), damaged.size());
        for (const Runner::FileFailure &failure : job.failedInputs) {
            QVERIFY(damaged.contains(QFileInfo(failure.input.toLocalFile()).fileName()));
            QCOMPARE(failure.message, m_runner->message(u"corrupt"_s));
        }
    }
};

LUMARO_TEST_MAIN_ON(EngineTestApp, BatchRunsTest)
#include "batchrunstest.moc"
