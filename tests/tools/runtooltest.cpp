/*
 * Starts the built driver as a child process against a service held in this process, and judges
 * each run by its exit code, its lines on standard output and the files on disk. The slots share
 * one temporary folder, which is the child's working directory and holds its config, temporary and
 * runtime folders, so what one slot writes is still there for the next. initTestCase has to make
 * the folders and start the service before a run. Where a run must stay on this machine, the
 * service's request log is searched for job requests.
 */
#include "devservice.h"
#include "mediafixtures.h"
#include "testenv.h"
#include "zipfixture.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

// The shell driver runs a job through the runner and says how it ended.
class RunToolTest : public QObject {
    Q_OBJECT
private:
    // Declared before the service, so the folder is removed only after the service that keeps its
    // data in it is gone.
    QTemporaryDir m_dir;
    std::unique_ptr<DevService> m_service;

    // Runs the driver while the in-process stand-in keeps answering.
    std::pair<int, QStringList> runTool(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        // A temporary folder and an instances' lock of its own, so that what the driver
        // leaves behind, and what it removes at start, can be seen.
        environment.insert(QStringLiteral("TMPDIR"), tempFolder());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir.path());
        // These pairs come ahead of the caller's arguments because the driver takes "-Key value"
        // only before its first positional argument.
        process.start(QStringLiteral(LUMARO_RUN_TOOL_PATH),
                      QStringList { QStringLiteral("-LMBaseURL"), m_service->baseUrl().toString(),
                                    QStringLiteral("-LMSendErrors"), QStringLiteral("NO") }
                          + arguments);
        // qWaitFor keeps this process's event loop running, and the service needs that loop to
        // answer the child; a blocking wait would leave each side waiting for the other. A child
        // still running after 60 s is killed.
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000))
            process.kill();
        // Makes sure that a killed child has ended before its exit code and output are read.
        process.waitForFinished();
        // Only standard output is returned, so usage texts do not show up in the lines. Skipping
        // empty parts makes the last element the last printed line and not the empty text after
        // the final newline; a run that printed nothing gives an empty list.
        return { process.exitCode(),
                 QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts) };
    }

    QString tempFolder() const { return m_dir.filePath(QStringLiteral("tmp")); }
    QString runtimeFolder() const { return m_dir.filePath(QStringLiteral("runtime")); }

    // Lists hidden items too, but the pattern leaves out the instances' lock, whose name begins
    // with ".lumaro-", so that file does not count as something left behind.
    QStringList appTemporaries() const
    {
        return QDir(tempFolder())
            .entryList({ QStringLiteral("lm-*") }, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Writes a four-byte file and shifts its modification time: -3600 makes it an hour old, 3600
    // dates it an hour ahead.
    static bool writeAged(const QString &path, qint64 secondsFromNow)
    {
        QFile file(path);
        // The flush comes before the time is set, because bytes written out later, when the file
        // closes, would move the modification time back to now.
        if (!file.open(QIODevice::WriteOnly) || file.write("left") != 4 || !file.flush())
            return false;
        return file.setFileTime(QDateTime::currentDateTime().addSecs(secondsFromNow),
                                QFileDevice::FileModificationTime);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(tempFolder()));
        // Open to the owner alone, as the XDG rules ask of a runtime folder.
        QVERIFY(QDir().mkdir(runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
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
        // The input is named relative to the child's working directory, which is the shared
        // folder.
        const auto [code, lines]
            = runTool({ QStringLiteral("--token"), QStringLiteral("tok"), QStringLiteral("resize-image"),
                        QStringLiteral("{\"level\":\"half\"}"), QStringLiteral("pic.png") });
        QCOMPARE(code, 0);
        QVERIFY(lines.contains(QStringLiteral("done")));
        // The result lands beside its input without replacing it: pic.png exists, so the new file
        // is "pic 2.png". Half of 64 × 32 gives the 32 × 16 checked next.
        QCOMPARE(lines.constLast(), m_dir.filePath(QStringLiteral("pic 2.png")));
        QCOMPARE(QImage(lines.constLast()).size(), QSize(32, 16));
        // The driver syncs its settings before it exits, so the finished run can already be read
        // from the file here.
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
        // Only the prefix is checked, not which message follows; on a mismatch all printed lines
        // are shown.
        QVERIFY2(lines.constLast().startsWith(QLatin1String("failed: ")), qPrintable(lines.join(QLatin1Char('|'))));
    }

    void nativeTrim()
    {
        Fixtures::makeClip(m_dir.filePath(QStringLiteral("clip.mp4")));
        // The log still holds the requests of earlier slots, so it is emptied for the check at the
        // end to speak of this run alone.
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
        // From second 1 to second 2 is 1.0 s, give or take one frame at 30 per second (about 0.033
        // s) and a little for rounding, so 0.97 passes and 0.95 does not.
        QVERIFY2(std::abs(probe.videoDuration - 1.0) <= 1.0 / 30 + 1e-6,
                 qPrintable(QString::number(probe.videoDuration)));
        // Only the server would have seen a job.
        for (const DevService::Request &request : m_service->requests())
            QVERIFY(!request.path.startsWith(QLatin1String("/api/app/jobs")));
    }

    // A start the trimmer would take as unset (a blank before it) would cut from 0 s:
    // the run is refused before anything is written, naming the field.
    void nativeTrimRefusesANumberWithABlank()
    {
        Fixtures::makeClip(m_dir.filePath(QStringLiteral("blank.mp4")));
        const auto [code, lines]
            = runTool({ QStringLiteral("trim-video"), QStringLiteral("{\"startSec\":\" 2\",\"endSec\":\"4\"}"),
                        QStringLiteral("blank.mp4") });
        QCOMPARE(code, 1);
        // value() gives an empty text when nothing was printed, where constLast() needs a list
        // that is not empty.
        QCOMPARE(lines.value(lines.size() - 1),
                 QStringLiteral("failed: \u201CStart\u201D has a value this tool can't use. Change it and try again."));
        // No progress line and no output file together show that the refusal came before any
        // cutting.
        QVERIFY(!lines.contains(QStringLiteral("working 0.00")));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("blank-trimmed.mp4"))));
    }

    // Videos the native code must handle itself, signed in so that a fallback would
    // show as an upload: each ends on this machine, with its result or its message.
    void nativeEndsHere_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("options");
        // Holds either the name of the expected result or the whole failure line; the test tells
        // them apart by the "failed: " prefix.
        QTest::addColumn<QString>("last");
        QTest::newRow("picture a day after its sound") << "late-picture.mkv"
                                                       << "{\"vquality\":\"high\",\"maxHeight\":\"0\"}"
                                                       << "late-picture-compressed.mp4";
        QTest::newRow("16 × 16 picture") << "tiny.mp4"
                                         << "{}"
                                         << "tiny-compressed.mp4";
        QTest::newRow("not a video") << "notes.mkv"
                                     << "{}"
                                     << "failed: This file looks damaged and couldn't be read.";
    }
    void nativeEndsHere()
    {
        QFETCH(QString, input);
        QFETCH(QString, options);
        QFETCH(QString, last);
        // The slot runs once for each row, so the first run makes all three inputs and later rows
        // reuse them; tiny.mp4 is the one looked for.
        if (!QFileInfo::exists(m_dir.filePath(QStringLiteral("tiny.mp4")))) {
            Fixtures::ClipSpec crafted;
            // About 24.7 hours, so more than the 86400 s of a day.
            crafted.pictureStartSeconds = 89061.82;
            crafted.audioParts = { { "aac", 48000, 2, 3 } };
            Fixtures::makeClip(m_dir.filePath(QStringLiteral("late-picture.mkv")), crafted);
            Fixtures::ClipSpec tiny;
            tiny.width = 16;
            tiny.height = 16;
            tiny.videoBitRate = 200000;
            Fixtures::makeClip(m_dir.filePath(QStringLiteral("tiny.mp4")), tiny);
            QFile notes(m_dir.filePath(QStringLiteral("notes.mkv")));
            QVERIFY(notes.open(QIODevice::WriteOnly));
            // Plain text under a video's extension, so only reading the content can show that it
            // is not a video.
            notes.write("these are not frames");
        }
        m_service->clearRequests();
        const auto [code, lines] = runTool(
            { QStringLiteral("--token"), QStringLiteral("tok"), QStringLiteral("compress-video"), options, input });
        const bool done = !last.startsWith(QLatin1String("failed: "));
        QCOMPARE(code, done ? 0 : 1);
        // A result is printed as a full path and a failure as its message: "tiny-compressed.mp4"
        // is compared with the folder put before it, "failed: ..." as it stands.
        QCOMPARE(lines.value(lines.size() - 1), done ? m_dir.filePath(last) : last);
        for (const DevService::Request &request : m_service->requests())
            QVERIFY2(!request.path.startsWith(QLatin1String("/api/app/jobs")), qPrintable(request.path));
        if (done)
            QCOMPARE(Fixtures::probe(m_dir.filePath(last)).videoCodec, QStringLiteral("h264"));
    }

    // A local tool runs in the engine's hidden pages and lands next to the first input.
    void engineMerge()
    {
        // Two input files of 2 and 3 pages, which makes the 5 pages expected of the merged
        // document.
        for (const auto &[name, pages] :
             { std::pair { QStringLiteral("a.pdf"), 2 }, std::pair { QStringLiteral("b.pdf"), 3 } }) {
            // Writer and painter live for one pass of the loop. The painter, declared last, ends
            // first, and the file is complete before the driver reads it.
            QPdfWriter writer(m_dir.filePath(name));
            QPainter painter(&writer);
            for (int page = 1; page <= pages; ++page) {
                // A new QPdfWriter already has its first page, so a file of 3 pages needs only two
                // calls.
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

    // Entries whose names hold nothing seen but joiners, or read as a dot file, a bare
    // extension, "." or "..": no result of the archive is placed under a name that
    // hides it or reads as something it is not.
    void unzipPlacesNoInvisibleName()
    {
        // With the joiners U+200C and U+200D taken out, the first name is empty, the second and
        // the fourth read "..", and the third reads ".pdf". The fifth pairs a joiner with the
        // right-to-left override U+202E, and the last is an ordinary name for comparison.
        const QList<QByteArray> names {
            QStringLiteral("\u200D\u200D").toUtf8(), QStringLiteral("\u200C..\u200C").toUtf8(),
            QStringLiteral("\u200C.pdf").toUtf8(),   QStringLiteral(".\u200D.").toUtf8(),
            QStringLiteral("\u200D\u202E").toUtf8(), "plain.txt"
        };
        QList<ZipFixture::Entry> entries;
        // Each entry gets its own content, "entry 0" to "entry 5", so that results can be told
        // apart whatever name they were given.
        for (qsizetype i = 0; i < names.size(); ++i)
            entries.append({ .name = names.at(i), .data = "entry " + QByteArray::number(i), .method = 8 });
        // A folder of its own, so that the walk below meets only the archive and what was unpacked
        // from it.
        const QString folder = m_dir.filePath(QStringLiteral("joiners"));
        QVERIFY(QDir().mkpath(folder));
        QFile archive(QDir(folder).filePath(QStringLiteral("names.zip")));
        QVERIFY(archive.open(QIODevice::WriteOnly));
        QVERIFY(archive.write(ZipFixture::archive(entries)) > 0);
        archive.close();
        const auto [code, lines]
            = runTool({ QStringLiteral("unzip-files"), QStringLiteral("{}"), QStringLiteral("joiners/names.zip") });
        QVERIFY2(code == 0, qPrintable(lines.join(QLatin1Char('|'))));
        QSet<QByteArray> contents;
        // Hidden files are included; without that flag a result placed under a dot name would be
        // missed and not reported.
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path == archive.fileName())
                continue;
            // Folders on the way count as much as the file name, so every part of the relative
            // path is checked.
            for (const QString &part : QDir(folder).relativeFilePath(path).split(QLatin1Char('/'))) {
                QString reads = part;
                reads.remove(QChar(0x200C)).remove(QChar(0x200D));
                QVERIFY2(!reads.isEmpty() && !reads.startsWith(QLatin1Char('.')), qPrintable(path));
            }
            QFile placed(path);
            QVERIFY(placed.open(QIODevice::ReadOnly));
            contents.insert(placed.readAll());
        }
        // A lost entry, or one that overwrote another, would leave fewer than 6 different
        // contents.
        QCOMPARE(contents.size(), names.size());
    }

    // A damaged file among good ones: a tool that does each file on its own places the
    // good file's result and names the one that failed, as the app does; a tool that
    // joins its files fails whole.
    void damagedFileInABatch_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("options");
        // The result expected for the good file; empty means that the whole run has to fail.
        QTest::addColumn<QString>("placed");
        QTest::newRow("each file on its own") << "rotate-pdf"
                                              << "{\"angle\":\"90\"}"
                                              << "good-rotated.pdf";
        QTest::newRow("files joined") << "merge-pdf"
                                      << "{}"
                                      << "";
    }

    void damagedFileInABatch()
    {
        QFETCH(QString, slug);
        QFETCH(QString, options);
        QFETCH(QString, placed);
        // One folder for each tool, so the rows do not share files and the listing below shows
        // only what this run left.
        const QDir folder(m_dir.filePath(slug));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        {
            // The inner block ends the painter and the writer, which completes the file before it
            // is read back below.
            QPdfWriter writer(folder.filePath(QStringLiteral("good.pdf")));
            QPainter painter(&writer);
            painter.drawText(QPointF(100, 200), QStringLiteral("good"));
        }
        QFile good(folder.filePath(QStringLiteral("good.pdf")));
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QByteArray bytes = good.readAll();
        QFile damaged(folder.filePath(QStringLiteral("damaged.pdf")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // The first half keeps the header, but a PDF's cross-reference table and trailer normally
        // stand at the end and are cut off.
        damaged.write(bytes.left(bytes.size() / 2));
        damaged.close();

        // The damaged file goes first, so a result for the good one shows that the run went on
        // after the failure.
        const auto [code, lines] = runTool({ slug, options, folder.filePath(QStringLiteral("damaged.pdf")),
                                             folder.filePath(QStringLiteral("good.pdf")) });
        const QString said = lines.join(QLatin1Char('|'));
        if (placed.isEmpty()) {
            QCOMPARE(code, 1);
            QVERIFY2(lines.constLast().startsWith(QLatin1String("failed: ")), qPrintable(said));
            // The two inputs are all that remains: the failed join left no partial result beside
            // them.
            QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
                     (QStringList { QStringLiteral("damaged.pdf"), QStringLiteral("good.pdf") }));
            return;
        }
        // One failed input does not fail the job; the driver still says "done", exits with 0 and
        // names that file on a line of its own.
        QVERIFY2(code == 0, qPrintable(said));
        QVERIFY2(lines.contains(QStringLiteral("done")), qPrintable(said));
        QVERIFY2(lines.contains(folder.filePath(placed)), qPrintable(said));
        QPdfDocument document;
        QCOMPARE(document.load(folder.filePath(placed)), QPdfDocument::Error::None);
        QVERIFY2(lines.contains(QStringLiteral("failed file: ") + folder.filePath(QStringLiteral("damaged.pdf"))
                                + QStringLiteral(": This file looks damaged and couldn't be read.")),
                 qPrintable(said));
    }

    // Quitting while a result is uploaded or downloaded: the runs end before the
    // process does, and none of their temporary files stays.
    void quitMidTransfer_data()
    {
        QTest::addColumn<QString>("quitAt");
        // Matches any upload progress below 1. The driver passes over the opening "uploading
        // 0.00", so the quit falls on a later step.
        QTest::newRow("upload") << "uploading 0.";
        QTest::newRow("download") << "working 1.00";
    }

    void quitMidTransfer()
    {
        QFETCH(QString, quitAt);
        const bool download = quitAt.startsWith(QLatin1String("working"));
        constexpr qint64 big = 256 * 1024 * 1024;
        QFile served(m_dir.filePath(QStringLiteral("served.bin")));
        // resize() sets the length without writing 256 MiB of data, so the file is quick to make.
        QVERIFY(served.open(QIODevice::WriteOnly) && served.resize(big));
        served.close();
        // Answers scripted for an earlier row would otherwise still be in force.
        m_service->clearScriptedAnswers();
        if (download) {
            const QJsonObject result { { QStringLiteral("name"), QStringLiteral("summary.txt") },
                                       { QStringLiteral("type"), QStringLiteral("text/plain") },
                                       { QStringLiteral("size"), big },
                                       { QStringLiteral("path"), QStringLiteral("/r/big") } };
            // The request that creates the job is answered with a job that is already done and
            // names one result, which leaves the download as the long part of the run.
            m_service->scriptAnswer(
                QStringLiteral("/api/app/jobs"),
                DevService::Answer::json(200,
                                         { { QStringLiteral("id"), QStringLiteral("j1") },
                                           { QStringLiteral("tool"), QStringLiteral("summarize-pdf") },
                                           { QStringLiteral("status"), QStringLiteral("done") },
                                           { QStringLiteral("files"), QJsonArray { result } } }));
            m_service->scriptAnswer(QStringLiteral("/r/big"),
                                    DevService::Answer { 200, {}, {}, served.fileName(), {} });
        }
        // Within the plan's 100 MB: only the quit stops the upload.
        QFile input(m_dir.filePath(QStringLiteral("big.pdf")));
        // The upload row needs an input large enough to be still on its way when the driver quits;
        // for the download row 1024 bytes do.
        QVERIFY(input.open(QIODevice::WriteOnly) && input.resize(download ? 1024 : 96 * 1024 * 1024));
        input.close();
        const auto [code, lines]
            = runTool({ QStringLiteral("--token"), QStringLiteral("tok"), QStringLiteral("--quit-at"), quitAt,
                        QStringLiteral("summarize-pdf"), QStringLiteral("{}"), QStringLiteral("big.pdf") });
        m_service->clearScriptedAnswers();
        QVERIFY2(lines.contains(QStringLiteral("failed: Cancelled.")), qPrintable(lines.join(QLatin1Char('|'))));
        QVERIFY2(appTemporaries().isEmpty(), qPrintable(appTemporaries().join(QLatin1Char(' '))));
        // No part of the unfinished download was placed in the folder as summary.txt.
        QCOMPARE(QDir(m_dir.path()).entryList({ QStringLiteral("summary*") }), QStringList());
        // quit() alone would end the driver with 0; the cancelled job's own code is the one
        // returned.
        QCOMPARE(code, 1);
    }

    // What an earlier process left goes at the next start: only the app's own items,
    // only those older than the process, and only when no other instance runs.
    void staleTemporariesGoAtStart_data()
    {
        QTest::addColumn<bool>("otherInstance");
        QTest::newRow("alone") << false;
        QTest::newRow("another instance runs") << true;
    }

    void staleTemporariesGoAtStart()
    {
        QFETCH(bool, otherInstance);
        const QDir temp(tempFolder());
        QVERIFY(writeAged(temp.filePath(QStringLiteral("lm-upload-OLD")), -3600));
        QVERIFY(temp.mkpath(QStringLiteral("lm-cloud-OLD")));
        // Only the file inside is set an hour back. The folder keeps the time at which this file
        // was created in it, which is still before the driver starts.
        QVERIFY(writeAged(temp.filePath(QStringLiteral("lm-cloud-OLD/report.pdf")), -3600));
        // Dated an hour ahead, so it is newer than the driver's start and has to stay.
        QVERIFY(writeAged(temp.filePath(QStringLiteral("lm-result-NEWER")), 3600));
        // Old and with the same "lm-" beginning, yet not one of the app's own kinds of name, so
        // age and prefix alone must not be enough to remove it.
        QVERIFY(writeAged(temp.filePath(QStringLiteral("lm-notours")), -3600));
        QVERIFY(writeAged(temp.filePath(QStringLiteral("someone-else")), -3600));
        std::optional<int> held;
        if (otherInstance) {
            // Another instance holds its shared place for as long as it runs.
            const QByteArray lock = QFile::encodeName(
                QDir(tempFolder()).filePath(QStringLiteral(".lumaro-instances-%1.lock").arg(::getuid())));
            // The lock belongs to the open file and ends with the close below. O_CLOEXEC keeps the
            // child from inheriting the descriptor, and with it a hold on the same lock.
            held = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            // A shared lock still lets others take a shared one, but nobody can get an exclusive
            // one while it is held.
            QVERIFY(*held >= 0 && ::flock(*held, LOCK_SH) == 0);
        }
        // An unknown tool is enough here: the driver gets through its start and ends with 2
        // without running a job that could add files of its own.
        QCOMPARE(runTool({ QStringLiteral("no-such-tool"), QStringLiteral("{}") }).first, 2);
        if (held)
            ::close(*held);
        // Sorted by name, as the listing compared with it is. Alone, the driver removes the two
        // OLD items; with another instance all five stay.
        QStringList expected { QStringLiteral("lm-notours"), QStringLiteral("lm-result-NEWER"),
                               QStringLiteral("someone-else") };
        if (otherInstance)
            expected = QStringList { QStringLiteral("lm-cloud-OLD"), QStringLiteral("lm-notours"),
                                     QStringLiteral("lm-result-NEWER"), QStringLiteral("lm-upload-OLD"),
                                     QStringLiteral("someone-else") };
        // Hidden items are not asked for, so the lock file does not appear in the list.
        QCOMPARE(temp.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), expected);
        // Empties the folder for the next row and for slots that expect no leftovers. lm-cloud-OLD
        // is the one folder among the items and needs a recursive removal.
        for (const QString &name : temp.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY(name == QLatin1String("lm-cloud-OLD") ? QDir(temp.filePath(name)).removeRecursively()
                                                          : QFile::remove(temp.filePath(name)));
    }

    void usageErrors()
    {
        // Two ways to the same code: here the options are missing and the arguments are refused at
        // once, while the next call passes that stage and fails only when the loaded tool list
        // lacks the slug.
        QCOMPARE(runTool({ QStringLiteral("resize-image") }).first, 2);
        QCOMPARE(runTool({ QStringLiteral("no-such-tool"), QStringLiteral("{}") }).first, 2);
    }
};

// The GUI variant is needed because drawing text with QPainter uses fonts, which Qt provides only
// with a QGuiApplication.
LUMARO_GUI_TEST_MAIN(RunToolTest)
#include "runtooltest.moc"
