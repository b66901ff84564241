#include "devservice.h"
#include "mediafixtures.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

// The shell driver runs a job through the runner and says how it ended.
class RunToolTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<DevService> m_service;

    // Runs the driver while the in-process stand-in keeps answering.
    std::pair<int, QStringList> runTool(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(LUMARO_RUN_TOOL_PATH),
                      QStringList { QStringLiteral("-LMBaseURL"), m_service->baseUrl().toString(),
                                    QStringLiteral("-LMSendErrors"), QStringLiteral("NO") }
                          + arguments);
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000))
            process.kill();
        process.waitForFinished();
        return { process.exitCode(),
                 QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts) };
    }

private Q_SLOTS:
    void initTestCase()
    {
        DevService::Options options;
        options.dataFolder = m_dir.filePath(QStringLiteral("data"));
        m_service = std::make_unique<DevService>(options);
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        QVERIFY(m_service->addAccount(
            DevService::Account::sample(QStringLiteral("tok"), QStringLiteral("u"), m_service->baseUrl())));
    }

    void doneWithResults()
    {
        QImage image(64, 32, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(m_dir.filePath(QStringLiteral("pic.png"))));
        const auto [code, lines]
            = runTool({ QStringLiteral("--token"), QStringLiteral("tok"), QStringLiteral("resize-image"),
                        QStringLiteral("{\"level\":\"half\"}"), QStringLiteral("pic.png") });
        QCOMPARE(code, 0);
        QVERIFY(lines.contains(QStringLiteral("done")));
        QCOMPARE(lines.constLast(), m_dir.filePath(QStringLiteral("pic 2.png")));
        QCOMPARE(QImage(lines.constLast()).size(), QSize(32, 16));
        QFile settings(m_dir.filePath(QStringLiteral("config/Lumaro/lumaro.json")));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains("recentRuns"));
    }

    void failedWithItsMessage()
    {
        QFile audio(m_dir.filePath(QStringLiteral("a.mp3")));
        QVERIFY(audio.open(QIODevice::WriteOnly));
        audio.write("x");
        audio.close();
        const auto [code, lines]
            = runTool({ QStringLiteral("compress-audio"), QStringLiteral("{}"), QStringLiteral("a.mp3") });
        QCOMPARE(code, 1);
        QVERIFY2(lines.constLast().startsWith(QLatin1String("failed: ")), qPrintable(lines.join(QLatin1Char('|'))));
    }

    void nativeTrim()
    {
        Fixtures::makeClip(m_dir.filePath(QStringLiteral("clip.mp4")));
        m_service->clearRequests();
        // No token: the run stays on this machine.
        const auto [code, lines]
            = runTool({ QStringLiteral("trim-video"), QStringLiteral("{\"startSec\":\"1\",\"endSec\":\"2\"}"),
                        QStringLiteral("clip.mp4") });
        QCOMPARE(code, 0);
        QVERIFY2(lines.contains(QStringLiteral("working 0.00")), qPrintable(lines.join(QLatin1Char('|'))));
        QCOMPARE(lines.constLast(), m_dir.filePath(QStringLiteral("clip-trimmed.mp4")));
        const Fixtures::Probe probe = Fixtures::probe(lines.constLast());
        QCOMPARE(probe.videoCodec, QStringLiteral("h264"));
        QVERIFY2(std::abs(probe.videoDuration - 1.0) <= 1.0 / 30 + 1e-6,
                 qPrintable(QString::number(probe.videoDuration)));
        // Only the server would have seen a job.
        for (const DevService::Request &request : m_service->requests())
            QVERIFY(!request.path.startsWith(QLatin1String("/api/app/jobs")));
    }

    // A local tool runs in the engine's hidden pages and lands next to the first input.
    void engineMerge()
    {
        for (const auto &[name, pages] :
             { std::pair { QStringLiteral("a.pdf"), 2 }, std::pair { QStringLiteral("b.pdf"), 3 } }) {
            QPdfWriter writer(m_dir.filePath(name));
            QPainter painter(&writer);
            for (int page = 1; page <= pages; ++page) {
                if (page > 1)
                    writer.newPage();
                painter.drawText(QPointF(100, 200), QStringLiteral("%1 %2").arg(name).arg(page));
            }
        }
        m_service->clearRequests();
        const auto [code, lines] = runTool(
            { QStringLiteral("merge-pdf"), QStringLiteral("{}"), QStringLiteral("a.pdf"), QStringLiteral("b.pdf") });
        QVERIFY2(code == 0, qPrintable(lines.join(QLatin1Char('|'))));
        const QString merged = lines.constLast();
        QCOMPARE(QFileInfo(merged).absolutePath(), QFileInfo(m_dir.filePath(QStringLiteral("a.pdf"))).absolutePath());
        QPdfDocument document;
        QCOMPARE(document.load(merged), QPdfDocument::Error::None);
        QCOMPARE(document.pageCount(), 5);
        for (const DevService::Request &request : m_service->requests())
            QVERIFY(!request.path.startsWith(QLatin1String("/api/app/jobs")));
    }

    void usageErrors()
    {
        QCOMPARE(runTool({ QStringLiteral("resize-image") }).first, 2);
        QCOMPARE(runTool({ QStringLiteral("no-such-tool"), QStringLiteral("{}") }).first, 2);
    }
};

LUMARO_GUI_TEST_MAIN(RunToolTest)
#include "runtooltest.moc"
