#include "placement.h"
#include "fileerror.h"
#include "run.h"
#include "temporaryfiles.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The records of part files that name `path`.
QStringList recordsNaming(const QString &path)
{
    QStringList found;
    const QDir folder(TemporaryFiles::partRecordsFolder());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (read(folder.filePath(name)).contains(QFile::encodeName(path)))
            found.append(folder.filePath(name));
    }
    return found;
}

// A placement into `folder` whose temporary file is a pipe: the copy reads what the
// test writes, when it writes it.
class PipedPlacement {
public:
    explicit PipedPlacement(const QString &folder)
        : m_pipe(QDir::temp().filePath(QStringLiteral("lm-result-pipe")))
    {
        if (::mkfifo(QFile::encodeName(m_pipe).constData(), 0600) != 0)
            return;
        m_placing = QtConcurrent::run([pipe = m_pipe, folder] {
            return Placement::place(QUrl::fromLocalFile(pipe), QStringLiteral("r.txt"),
                                    QUrl::fromLocalFile(folder + QStringLiteral("/in.txt")));
        });
        m_writer.setFileName(m_pipe);
        m_writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~PipedPlacement()
    {
        m_writer.close();
        // A placement that failed has told the test already, through `finish()`.
        try {
            m_placing.waitForFinished();
        } catch (...) {
        }
        QFile::remove(m_pipe);
    }

    const QString &pipe() const { return m_pipe; }
    bool isOpen() const { return m_writer.isOpen(); }
    bool write(const QByteArray &bytes) { return m_writer.write(bytes) == bytes.size(); }
    // Ends the temporary file and waits for the placement.
    QUrl finish()
    {
        m_writer.close();
        return m_placing.result();
    }

private:
    QString m_pipe;
    QFuture<QUrl> m_placing;
    QFile m_writer;
};

mode_t modeOf(const QString &path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : mode_t(07777);
}

Tool tool(const QString &slug)
{
    Tool t;
    t.slug = slug;
    return t;
}
}

// Where results are saved, under which names, and which results the compress rule drops.
class PlacementTest : public QObject {
    Q_OBJECT
private:
    // Temporary files of this process only, so that checks for leftovers see no one else's.
    QTemporaryDir m_temp;
    const bool m_tempSet = qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    std::unique_ptr<QTemporaryDir> m_dir;

    QUrl temporary(const QByteArray &bytes)
    {
        static int n = 0;
        const QString path = QDir::temp().filePath(QStringLiteral("lm-result-test-%1").arg(++n));
        write(path, bytes);
        return QUrl::fromLocalFile(path);
    }

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("placed");
        QTest::newRow("free") << "report.pdf" << QStringList() << "report.pdf";
        QTest::newRow("counter skips taken")
            << "report.pdf" << QStringList { "report.pdf", "report 2.pdf" } << "report 3.pdf";
        QTest::newRow("slash and colon") << "a/b:c.pdf" << QStringList() << "a-b-c.pdf";
        // A dot file would be hidden from the user: it gets a visible first character.
        QTest::newRow("dot file") << ".env" << QStringList { ".env" } << "_.env";
        QTest::newRow("dot file, taken") << ".bash_profile" << QStringList { "_.bash_profile" } << "_ 2.bash_profile";
        QTest::newRow("NUL inside") << QString::fromUtf16(u"nul\u0000byte.txt", 12) << QStringList() << "nulbyte.txt";
        QTest::newRow("right-to-left override")
            << QString::fromUtf16(u"invoice\u202Efdp.sh") << QStringList() << "invoicefdp.sh";
        QTest::newRow("zero-width and byte-order marks")
            << QString::fromUtf16(u"\uFEFFre\u200Bport.pdf") << QStringList() << "report.pdf";
        QTest::newRow("direction marks, embeddings and isolates")
            << QString::fromUtf16(u"\u200Ein\u202Av\u2066o\u2067i\u2068c\u2069e\u061C\u200F.pdf") << QStringList()
            << "invoice.pdf";
        // A paragraph or line separator shows the name on two lines, the first one
        // ending as if it were the whole name.
        QTest::newRow("paragraph separator")
            << QString::fromUtf16(u"photo.jpg\u2029.sh") << QStringList() << "photo.jpg.sh";
        QTest::newRow("line separator") << QString::fromUtf16(u"a\u2028b.txt") << QStringList() << "ab.txt";
        // Joiners are spelling: a Persian word keeps its non-joiner, an emoji its joins.
        QTest::newRow("Persian with a zero-width non-joiner")
            << QString::fromUtf16(u"\u0646\u0627\u0645\u0647\u200C\u0647\u0627.pdf") << QStringList()
            << QString::fromUtf16(u"\u0646\u0627\u0645\u0647\u200C\u0647\u0627.pdf");
        QTest::newRow("emoji joined by zero-width joiners")
            << QString::fromUtf16(u"\U0001F469\u200D\U0001F4BB team.png") << QStringList()
            << QString::fromUtf16(u"\U0001F469\u200D\U0001F4BB team.png");
        // A joiner joins only what is seen on both sides of it: alone, at either end or
        // beside another joiner, it makes a name that reads as nothing, "." or "..".
        QTest::newRow("only joiners") << QString::fromUtf16(u"\u200D\u200D") << QStringList() << "Result";
        QTest::newRow("dot dot between non-joiners")
            << QString::fromUtf16(u"\u200C..\u200C") << QStringList() << "Result";
        QTest::newRow("dot dot joined") << QString::fromUtf16(u".\u200D.") << QStringList() << "Result";
        QTest::newRow("dot, then a joiner") << QString::fromUtf16(u".\u200C") << QStringList() << "Result";
        QTest::newRow("bare extension after a non-joiner")
            << QString::fromUtf16(u"\u200C.pdf") << QStringList() << "_.pdf";
        QTest::newRow("joiner before a hidden character")
            << QString::fromUtf16(u"\u200D\u202E.pdf") << QStringList() << "_.pdf";
        QTest::newRow("joiners at the ends and doubled")
            << QString::fromUtf16(u"\u200Dab\u200C\u200Dc\u200C") << QStringList() << "abc";
        QTest::newRow("joiner beside a space") << QString::fromUtf16(u"a \u200Db") << QStringList() << "a b";
        QTest::newRow("emoji with a variation selector and a joiner")
            << QString::fromUtf16(u"\u2764\uFE0F\u200D\U0001F525.png") << QStringList()
            << QString::fromUtf16(u"\u2764\uFE0F\u200D\U0001F525.png");
        QTest::newRow("double extension") << "archive.tar.gz" << QStringList { "archive.tar.gz" } << "archive.tar 2.gz";
        QTest::newRow("no extension") << "README" << QStringList { "README" } << "README 2";
        QTest::newRow("folder of that name") << "out" << QStringList { "out/" } << "out 2";
        QTest::newRow("control characters") << "a\nb\r.txt" << QStringList() << "ab.txt";
        QTest::newRow("dot dot") << ".." << QStringList() << "Result";
        QTest::newRow("empty") << "" << QStringList() << "Result";
        QTest::newRow("percent digit, taken") << "scan %1.pdf" << QStringList { "scan %1.pdf" } << "scan %1 2.pdf";
        QTest::newRow("percent digit, no extension") << "notes %2" << QStringList { "notes %2" } << "notes %2 2";

        // Names at the file system's limit of 255 bytes: cut, never refused, the
        // extension and the counter kept whole.
        const auto a = [](int n) {
            return QString(n, QLatin1Char('a'));
        };
        const QString cjk84 = QString(84, QChar(0x6587)); // 252 bytes in UTF-8
        QTest::newRow("246 bytes, taken") << a(242) + ".pdf" << QStringList { a(242) + ".pdf" } << a(242) + " 2.pdf";
        QTest::newRow("250 bytes, taken") << a(246) + ".pdf" << QStringList { a(246) + ".pdf" } << a(246) + " 2.pdf";
        QTest::newRow("253 bytes, taken") << a(249) + ".pdf" << QStringList { a(249) + ".pdf" } << a(249) + " 2.pdf";
        QTest::newRow("254 bytes, taken") << a(250) + ".pdf" << QStringList { a(250) + ".pdf" } << a(249) + " 2.pdf";
        QTest::newRow("254 bytes, twice taken")
            << a(250) + ".pdf" << QStringList { a(250) + ".pdf", a(249) + " 2.pdf" } << a(249) + " 3.pdf";
        QTest::newRow("254 bytes, no extension, taken") << a(254) << QStringList { a(254) } << a(253) + " 2";
        QTest::newRow("300 bytes") << a(296) + ".pdf" << QStringList() << a(251) + ".pdf";
        QTest::newRow("84 CJK characters") << cjk84 << QStringList() << cjk84;
        QTest::newRow("84 CJK characters, taken") << cjk84 << QStringList { cjk84 } << cjk84.left(84) + " 2";
        QTest::newRow("84 CJK characters and an extension")
            << cjk84 + ".pdf" << QStringList() << cjk84.left(83) + ".pdf";
        // One letter with 200 combining marks (401 bytes): cut among its marks rather
        // than dropped, which would leave the hidden file ".sh".
        QTest::newRow("one character longer than the limit") << u'a' + QString(200, QChar(0x0301))
                + ".sh" << QStringList() << u'a' + QString(125, QChar(0x0301)) + ".sh";
        QTest::newRow("84 CJK characters and an extension, taken")
            << cjk84 + ".pdf" << QStringList { cjk84.left(83) + ".pdf" } << cjk84.left(83) + " 2.pdf";
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, existing);
        QFETCH(QString, placed);
        for (const QString &item : existing) {
            if (item.endsWith(QLatin1Char('/')))
                QVERIFY(QDir(m_dir->path()).mkdir(item.chopped(1)));
            else
                QVERIFY(write(m_dir->filePath(item), "old " + item.toUtf8()));
        }
        const QUrl near = QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("input.bin")));
        const QUrl source = temporary("new");
        const QUrl result = Placement::place(source, name, near);
        QCOMPARE(result.toLocalFile(), m_dir->filePath(placed));
        QCOMPARE(read(result.toLocalFile()), QByteArray("new"));
        QVERIFY(!QFile::exists(source.toLocalFile()));
        for (const QString &item : existing) {
            if (!item.endsWith(QLatin1Char('/')))
                QCOMPARE(read(m_dir->filePath(item)), "old " + item.toUtf8());
        }
    }

    void downloadsWhenTheFolderCannotBeWritten()
    {
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        // An input whose folder is gone, and (when not running as root, which writes
        // anywhere) one in a read-only folder.
        QList<QUrl> nears { QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("gone/in.pdf"))) };
        if (::geteuid() != 0) {
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("ro")));
            QVERIFY(QFile::setPermissions(m_dir->filePath(QStringLiteral("ro")), QFile::ReadOwner | QFile::ExeOwner));
            nears.append(QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("ro/in.pdf"))));
        }
        for (const QUrl &near : nears) {
            const QUrl placed = Placement::place(temporary("x"), QStringLiteral("r.pdf"), near);
            QCOMPARE(QFileInfo(placed.toLocalFile()).absolutePath(), downloads);
            QFile::remove(placed.toLocalFile());
        }
        const QUrl withoutNear = Placement::place(temporary("y"), QStringLiteral("r.pdf"), std::nullopt);
        QCOMPARE(QFileInfo(withoutNear.toLocalFile()).absolutePath(), downloads);
        QFile::remove(withoutNear.toLocalFile());
    }

    void acrossFileSystems()
    {
        // /dev/shm is a different file system from the temporary folder on most systems.
        QTemporaryDir elsewhere(QStringLiteral("/dev/shm/lumaro-placement-XXXXXX"));
        if (!elsewhere.isValid())
            QSKIP("no second file system to move across");
        QVERIFY(write(elsewhere.filePath(QStringLiteral("r.txt")), "taken"));
        const QUrl source = temporary(QByteArray(5 * 1024 * 1024, 'c'));
        const QUrl placed = Placement::place(source, QStringLiteral("r.txt"),
                                             QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("in.txt"))));
        QCOMPARE(placed.toLocalFile(), elsewhere.filePath(QStringLiteral("r 2.txt")));
        QCOMPARE(QFileInfo(placed.toLocalFile()).size(), 5 * 1024 * 1024);
        QCOMPARE(read(elsewhere.filePath(QStringLiteral("r.txt"))), QByteArray("taken"));
        QVERIFY(!QFile::exists(source.toLocalFile()));
    }

    // A copy across file systems takes the result's name only once it is whole: a run
    // killed half-way leaves nothing that looks like a finished result. While it is
    // copied, neither the temporary file nor the copy can be read by anyone else; a copy
    // staged under a hidden name (where no unnamed file can be made) is recorded outside
    // the user's folder until it has its name.
    void copyTakesItsNameWhenWhole_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("unnamed copy") << true;
        QTest::newRow("hidden part file") << false;
    }

    void copyTakesItsNameWhenWhole()
    {
        QFETCH(bool, unnamed);
        QTemporaryDir elsewhere(QStringLiteral("/dev/shm/lumaro-placement-XXXXXX"));
        if (!elsewhere.isValid())
            QSKIP("no second file system to move across");
        Placement::setUnnamedCopies(unnamed);
        const auto restore = qScopeGuard([] { Placement::setUnnamedCopies(true); });
        PipedPlacement copy(elsewhere.path());
        QVERIFY(copy.isOpen());
        const QByteArray half(256 * 1024, 'h');
        QVERIFY(copy.write(half));
        // The first half has been read (the pipe holds far less); give the copy time to write it.
        QTest::qWait(200);
        QCOMPARE(modeOf(copy.pipe()) & 077, mode_t(0));
        const QStringList midway = QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden);
        if (unnamed) {
            QCOMPARE(midway, QStringList());
        } else {
            QCOMPARE(midway.size(), 1);
            QVERIFY2(midway.constFirst().startsWith(QLatin1String(".lm-part-")), qPrintable(midway.constFirst()));
            const QString part = elsewhere.filePath(midway.constFirst());
            QCOMPARE(modeOf(part) & 077, mode_t(0));
            // Recorded outside the user's folder.
            const QStringList records = recordsNaming(part);
            QCOMPARE(records.size(), 1);
            QVERIFY(!records.constFirst().startsWith(elsewhere.path()));
        }
        QVERIFY(copy.write(half));
        const QUrl placed = copy.finish();
        QCOMPARE(placed.toLocalFile(), elsewhere.filePath(QStringLiteral("r.txt")));
        QCOMPARE(read(placed.toLocalFile()), half + half);
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("r.txt") });
        QVERIFY(!QFile::exists(copy.pipe()));
        // Nothing is recorded once the copy has its name.
        QCOMPARE(recordsNaming(elsewhere.path()), QStringList());
    }

    // A copy killed while staged under a hidden name leaves its part and its record; the
    // next start removes that part, and nothing that is not a recorded part, and only
    // when no other instance runs (whose copy it could be).
    void leftoverPartsGoAtTheNextStart_data()
    {
        QTest::addColumn<bool>("otherInstance");
        QTest::newRow("alone") << false;
        QTest::newRow("another instance runs") << true;
    }

    void leftoverPartsGoAtTheNextStart()
    {
        QFETCH(bool, otherInstance);
        QTemporaryDir elsewhere(QStringLiteral("/dev/shm/lumaro-placement-XXXXXX"));
        if (!elsewhere.isValid())
            QSKIP("no second file system to move across");
        Placement::setUnnamedCopies(false);
        const auto restore = qScopeGuard([] { Placement::setUnnamedCopies(true); });
        const QDir folder(elsewhere.path());
        QHash<QString, QByteArray> killed;
        const auto keep = [&killed](const QString &path) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                killed.insert(path, file.readAll());
        };

        // A copy caught half-way, as a kill would leave it: its part and its record.
        PipedPlacement copy(folder.path());
        QVERIFY(copy.isOpen());
        QVERIFY(copy.write(QByteArray(256 * 1024, 'h')));
        QTest::qWait(200);
        const QStringList parts = folder.entryList({ QStringLiteral(".lm-part-*") }, QDir::Files | QDir::Hidden);
        QCOMPARE(parts.size(), 1);
        const QString part = folder.filePath(parts.constFirst());
        keep(part);
        const QStringList records = recordsNaming(part);
        QCOMPARE(records.size(), 1);
        keep(records.constFirst());
        QCOMPARE(copy.finish().toLocalFile(), folder.filePath(QStringLiteral("r.txt")));

        // Records of things that are no part file of ours: the placed result, a link
        // named as a part, and a part's name that was never made.
        QVERIFY(
            QFile::link(folder.filePath(QStringLiteral("r.txt")), folder.filePath(QStringLiteral(".lm-part-link"))));
        for (const QString &name :
             { QStringLiteral("r.txt"), QStringLiteral(".lm-part-link"), QStringLiteral(".lm-part-gone") }) {
            const PartRecord record(QFile::encodeName(folder.filePath(name)));
            for (const QString &file : recordsNaming(folder.filePath(name)))
                keep(file);
        }
        // A part no record names.
        QVERIFY(write(folder.filePath(QStringLiteral(".lm-part-unrecorded")), "someone's"));
        for (auto it = killed.cbegin(); it != killed.cend(); ++it)
            QVERIFY(write(it.key(), it.value()));

        std::optional<int> held;
        if (otherInstance) {
            held = ::open(QFile::encodeName(m_dir->filePath(QStringLiteral("lumaro-instances.lock"))).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(*held >= 0 && ::flock(*held, LOCK_SH) == 0);
        }
        const TemporaryFiles start(QDateTime::currentDateTime().addSecs(1), m_dir->path());
        if (held)
            ::close(*held);

        QStringList remaining { QStringLiteral(".lm-part-link"), QStringLiteral(".lm-part-unrecorded"),
                                QStringLiteral("r.txt") };
        if (otherInstance)
            remaining.append(parts.constFirst());
        remaining.sort();
        QStringList found = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
        found.sort();
        QCOMPARE(found, remaining);
        QCOMPARE(read(folder.filePath(QStringLiteral("r.txt"))), QByteArray(256 * 1024, 'h'));
        QCOMPARE(start.removedParts(), otherInstance ? QStringList() : QStringList { part });
        // The records are gone with the parts, and kept while another instance runs.
        QCOMPARE(recordsNaming(folder.path()).isEmpty(), !otherInstance);
    }

    // Two copies that share one data folder and not their runtime folders (one home on
    // NFS for two machines): the second one's start leaves the part that the first one is
    // still writing, and that part becomes the first one's result.
    void aStartLeavesThePartOfARunningCopy()
    {
        QTemporaryDir elsewhere(QStringLiteral("/dev/shm/lumaro-placement-XXXXXX"));
        if (!elsewhere.isValid())
            QSKIP("no second file system to move across");
        Placement::setUnnamedCopies(false);
        const auto restore = qScopeGuard([] { Placement::setUnnamedCopies(true); });
        const QTemporaryDir firstRuntime;
        const QTemporaryDir secondRuntime;
        const TemporaryFiles first(QDateTime::currentDateTime(), firstRuntime.path());

        PipedPlacement copy(elsewhere.path());
        QVERIFY(copy.isOpen());
        // More than the pipe holds: the part exists once this returns.
        const QByteArray half(256 * 1024, 'h');
        QVERIFY(copy.write(half));
        const QStringList parts
            = QDir(elsewhere.path()).entryList({ QStringLiteral(".lm-part-*") }, QDir::Files | QDir::Hidden);
        QCOMPARE(parts.size(), 1);
        const QString part = elsewhere.filePath(parts.constFirst());
        const QStringList records = recordsNaming(part);
        QCOMPARE(records.size(), 1);

        // Started after the part was made, so that its age does not spare it.
        const TemporaryFiles second(QDateTime::currentDateTime().addSecs(1), secondRuntime.path());
        QCOMPARE(second.removedParts(), QStringList());
        QVERIFY(QFileInfo::exists(part));
        QCOMPARE(recordsNaming(part), records);

        QVERIFY(copy.write(half));
        QCOMPARE(copy.finish().toLocalFile(), elsewhere.filePath(QStringLiteral("r.txt")));
        QCOMPARE(read(elsewhere.filePath(QStringLiteral("r.txt"))), half + half);
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("r.txt") });
        QCOMPARE(recordsNaming(elsewhere.path()), QStringList());
    }

    // A copy in another process: a start leaves the part of one that runs, which then
    // takes its name, and removes the part and the record of one that was killed.
    void aStartTellsARunningCopyFromAKilledOne_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("running") << false;
        QTest::newRow("killed") << true;
    }

    void aStartTellsARunningCopyFromAKilledOne()
    {
        QFETCH(bool, killed);
        const QString part = m_dir->filePath(QStringLiteral(".lm-part-probe"));
        QProcess copy;
        copy.start(QStringLiteral(LUMARO_PART_RECORD_PROBE), { part });
        QVERIFY2(copy.waitForReadyRead(), qPrintable(copy.errorString()));
        QCOMPARE(copy.readAll(), QByteArray("ready\n"));
        QCOMPARE(recordsNaming(part).size(), 1);
        if (killed) {
            copy.kill();
            QVERIFY(copy.waitForFinished());
        }

        const QTemporaryDir runtime;
        const TemporaryFiles start(QDateTime::currentDateTime().addSecs(1), runtime.path());
        QCOMPARE(start.removedParts(), killed ? QStringList { part } : QStringList());
        QCOMPARE(QFileInfo::exists(part), !killed);
        QCOMPARE(recordsNaming(part).size(), killed ? 0 : 1);
        if (killed)
            return;
        copy.closeWriteChannel();
        QVERIFY(copy.waitForFinished());
        QCOMPARE(copy.exitCode(), 0);
        QCOMPARE(read(m_dir->filePath(QStringLiteral("r.txt"))), QByteArray("probe"));
        QCOMPARE(recordsNaming(part), QStringList());
    }

    // A start leaves the temporary folders of an instance that runs (where it saves a
    // job's results as they come), however that instance's session was opened: one
    // from a shell with no runtime folder and one from a test session with its own
    // share the temporary folder all the same.
    void aStartLeavesTheFoldersOfARunningInstance_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("sameRuntime");
        QTest::newRow("none runs") << false << true;
        QTest::newRow("one runs in this session") << true << true;
        QTest::newRow("one runs in another session") << true << false;
    }

    void aStartLeavesTheFoldersOfARunningInstance()
    {
        QFETCH(bool, running);
        QFETCH(bool, sameRuntime);
        const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([runtimeBefore] {
            if (runtimeBefore.isNull())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", runtimeBefore);
        });
        const QTemporaryDir firstRuntime;
        const QTemporaryDir secondRuntime;
        QVERIFY(QFile::setPermissions(firstRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::setPermissions(secondRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(firstRuntime.path()));
        std::optional<TemporaryFiles> first;
        if (running)
            first.emplace(QDateTime::currentDateTime());
        // Made by the instance that runs, once it has started.
        const QString saving = QDir::temp().filePath(QStringLiteral("lm-out-running"));
        QVERIFY(QDir().mkpath(saving));
        QVERIFY(write(saving + QStringLiteral("/0"), "part"));
        const auto removeSaving = qScopeGuard([saving] { QDir(saving).removeRecursively(); });
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(sameRuntime ? firstRuntime.path() : secondRuntime.path()));
        // Started after the folder was made, so that its age does not spare it.
        const TemporaryFiles second(QDateTime::currentDateTime().addSecs(1));

        QCOMPARE(second.removed().contains(QStringLiteral("lm-out-running")), !running);
        QCOMPARE(QFileInfo::exists(saving + QStringLiteral("/0")), running);
    }

    // A part on a folder that is not there now (a disk not plugged in) may be back for a
    // later start: its record stays, and the start keeps nothing of it open.
    void aRecordOfAFolderNotThereStays()
    {
        const QString gone = m_dir->filePath(QStringLiteral("unplugged"));
        QDir().mkpath(TemporaryFiles::partRecordsFolder());
        const QString record = QDir(TemporaryFiles::partRecordsFolder()).filePath(QStringLiteral("unplugged.part"));
        QVERIFY(write(record, QFile::encodeName(gone) + "/.lm-part-away\n"));

        const QTemporaryDir runtime;
        const TemporaryFiles start(QDateTime::currentDateTime().addSecs(1), runtime.path());
        QCOMPARE(start.removedParts(), QStringList());
        QVERIFY(QFileInfo::exists(record));
        const QDir descriptors(QStringLiteral("/proc/self/fd"));
        for (const QString &fd : descriptors.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
            QVERIFY2(QFile::symLinkTarget(descriptors.filePath(fd)) != record, qPrintable(fd));
        QVERIFY(QFile::remove(record));
    }

    // Taking back a placed result removes the file that was placed, never a file saved
    // under its name meanwhile (an editor's save: a new file renamed over it).
    void takeBackOnlyWhatWasPlaced_data()
    {
        QTest::addColumn<bool>("acrossFileSystems");
        QTest::addColumn<bool>("savedOver");
        QTest::newRow("unchanged") << false << false;
        QTest::newRow("saved over") << false << true;
        QTest::newRow("copied, unchanged") << true << false;
        QTest::newRow("copied, saved over") << true << true;
    }

    void takeBackOnlyWhatWasPlaced()
    {
        QFETCH(bool, acrossFileSystems);
        QFETCH(bool, savedOver);
        std::unique_ptr<QTemporaryDir> elsewhere;
        QString target = m_dir->path();
        if (acrossFileSystems) {
            elsewhere = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/lumaro-placement-XXXXXX"));
            if (!elsewhere->isValid())
                QSKIP("no second file system to move across");
            target = elsewhere->path();
        }
        const Placement::Placed placed = Placement::placeFile(temporary("result"), QStringLiteral("r.txt"),
                                                              QUrl::fromLocalFile(target + QStringLiteral("/in.txt")));
        QCOMPARE(placed.url.toLocalFile(), target + QStringLiteral("/r.txt"));
        if (savedOver) {
            QVERIFY(write(target + QStringLiteral("/r.txt.saving"), "the user's"));
            QCOMPARE(::rename(QFile::encodeName(target + QStringLiteral("/r.txt.saving")).constData(),
                              QFile::encodeName(placed.url.toLocalFile()).constData()),
                     0);
        }
        Run run(QUuid::createUuid());
        run.addPlaced(placed);
        run.removePlaced();
        if (savedOver)
            QCOMPARE(read(placed.url.toLocalFile()), QByteArray("the user's"));
        else
            QVERIFY(!QFileInfo::exists(placed.url.toLocalFile()));
        QVERIFY(run.placed().isEmpty());
    }

    // A result waits owner-only in the temporary folder; once saved it is readable as
    // any file the user makes, on the same file system and across them.
    void savedResultsHaveTheUsualPermissions_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("same file system") << QString();
        QTest::newRow("across file systems") << QStringLiteral("/dev/shm/lumaro-placement-XXXXXX");
    }

    void savedResultsHaveTheUsualPermissions()
    {
        QFETCH(QString, folder);
        std::unique_ptr<QTemporaryDir> elsewhere;
        QString target = m_dir->path();
        if (!folder.isEmpty()) {
            elsewhere = std::make_unique<QTemporaryDir>(folder);
            if (!elsewhere->isValid())
                QSKIP("no second file system to move across");
            target = elsewhere->path();
        }
        const QUrl source = temporary("result");
        QVERIFY(QFile::setPermissions(source.toLocalFile(), QFile::ReadOwner | QFile::WriteOwner));
        const mode_t mask = ::umask(022);
        ::umask(mask);
        const QUrl placed = Placement::place(source, QStringLiteral("r.txt"),
                                             QUrl::fromLocalFile(target + QStringLiteral("/in.txt")));
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(placed.toLocalFile()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0666 & ~mask));
    }

    // Files placed together go into the one folder, one after the other, each under a
    // name of its own; the first that cannot be placed ends the batch, and those
    // placed before it are reported placed while those after it stay where they were.
    void batchStopsAtTheFirstFailure_data()
    {
        QTest::addColumn<int>("missing");
        QTest::newRow("none missing") << -1;
        QTest::newRow("first missing") << 0;
        QTest::newRow("middle missing") << 2;
        QTest::newRow("last missing") << 4;
    }

    void batchStopsAtTheFirstFailure()
    {
        QFETCH(int, missing);
        QVERIFY(write(m_dir->filePath(QStringLiteral("r.txt")), "the user's"));
        QList<std::pair<QUrl, QString>> files;
        for (int i = 0; i < 5; ++i) {
            const QUrl source = temporary(QByteArray::number(i));
            if (i == missing)
                QVERIFY(QFile::remove(source.toLocalFile()));
            files.append({ source, QStringLiteral("r.txt") });
        }
        const Placement::Batch batch
            = Placement::placeFiles(files, QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("in.txt"))));
        const int placedCount = missing < 0 ? 5 : missing;
        QCOMPARE(batch.error.has_value(), missing >= 0);
        QCOMPARE(batch.placed.size(), placedCount);
        for (int i = 0; i < placedCount; ++i) {
            const QString path = m_dir->filePath(QStringLiteral("r %1.txt").arg(i + 2));
            QCOMPARE(batch.placed.at(i).url.toLocalFile(), path);
            QCOMPARE(read(path), QByteArray::number(i));
            struct stat info { };
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
            QCOMPARE(batch.placed.at(i).inode, quint64(info.st_ino));
            QVERIFY(!QFile::exists(files.at(i).first.toLocalFile()));
        }
        for (int i = placedCount + 1; i < 5; ++i)
            QCOMPARE(read(files.at(i).first.toLocalFile()), QByteArray::number(i));
        QCOMPARE(read(m_dir->filePath(QStringLiteral("r.txt"))), QByteArray("the user's"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), placedCount + 1);
    }

    void missingTemporaryFails()
    {
        const QUrl missing = QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("lm-result-none")));
        QVERIFY_THROWS_EXCEPTION(FileError,
                                 Placement::place(missing, QStringLiteral("a.txt"),
                                                  QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("i")))));
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("a.txt"))));
    }

    void compressRule_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QList<int>>("inputs");
        QTest::addColumn<QList<int>>("outputs");
        QTest::addColumn<QList<int>>("kept");
        QTest::addColumn<int>("keptCount");
        QTest::newRow("98 % dropped") << "compress-image" << QList<int> { 1000000, 1000000 }
                                      << QList<int> { 980000, 979999 } << QList<int> { 1 } << 1;
        QTest::newRow("counts differ") << "compress-pdf" << QList<int> { 10, 10, 10 } << QList<int> { 100 }
                                       << QList<int> { 0 } << 0;
        QTest::newRow("not a compress slug")
            << "image-compress" << QList<int> { 10 } << QList<int> { 10 } << QList<int> { 0 } << 0;
        QTest::newRow("empty output stays")
            << "compress-image" << QList<int> { 10 } << QList<int> { 0 } << QList<int> { 0 } << 0;
        QTest::newRow("grown dropped") << "compress-audio" << QList<int> { 10 } << QList<int> { 20 } << QList<int> {}
                                       << 1;
    }

    void compressRule()
    {
        QFETCH(QString, slug);
        QFETCH(QList<int>, inputs);
        QFETCH(QList<int>, outputs);
        QFETCH(QList<int>, kept);
        QFETCH(int, keptCount);
        QList<QUrl> in, out;
        for (int i = 0; i < inputs.size(); ++i) {
            const QString path = m_dir->filePath(QStringLiteral("in%1").arg(i));
            QVERIFY(write(path, QByteArray(inputs.at(i), 'i')));
            in.append(QUrl::fromLocalFile(path));
        }
        for (int i = 0; i < outputs.size(); ++i) {
            const QString path = m_dir->filePath(QStringLiteral("out%1").arg(i));
            QVERIFY(write(path, QByteArray(outputs.at(i), 'o')));
            out.append(QUrl::fromLocalFile(path));
        }
        const Placement::Kept result = Placement::keepSmaller(tool(slug), in, out);
        QList<QUrl> expected;
        for (const int index : kept)
            expected.append(out.at(index));
        QCOMPARE(result.outputs, expected);
        QCOMPARE(result.kept, keptCount);
        // The kept inputs are exactly those whose output was dropped, in input order.
        QList<QUrl> keptInputs;
        if (result.kept > 0) {
            for (int i = 0; i < out.size(); ++i) {
                if (!result.outputs.contains(out.at(i)))
                    keptInputs.append(in.at(i));
            }
        }
        QCOMPARE(result.keptInputs, keptInputs);
        QCOMPARE(qint64(result.keptInputs.size()), result.kept);
    }
};

LUMARO_TEST_MAIN(PlacementTest)
#include "placementtest.moc"
