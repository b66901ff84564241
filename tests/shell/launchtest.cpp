/*
 * Runs the built applications as child processes, offscreen and with a home of their own, and
 * judges them by what they print. One service, one environment and one folder of sample files are
 * prepared first and shared by the tests. Each test then starts a process, polls its output into a
 * growing text until the expected line appears, and searches that text for QML warnings before
 * killing the process.
 */
#include "servicefixture.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The application as real processes against the in-process stand-in: both editions
// start and draw their main window without a QML warning, and a second launch hands
// its files, Service and folder to the running one.
class LaunchTest : public QObject {
    Q_OBJECT

private:
    ServiceFixture m_fixture;
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Creates missing parent folders first. Each sample gets the same PDF header, x.jpg included,
    // so only the names tell the types apart.
    void touch(const QString &name)
    {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }

    // Returns without waiting, so a program that fails to start shows up as a timeout in the
    // caller's first wait. The environment is copied here, and later changes to m_env do not reach
    // the process. Destroying the returned object kills a process that still runs, which covers
    // tests that return early on a failed check.
    std::unique_ptr<QProcess> start(const QString &program, const QStringList &arguments, const QString &folder)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_env);
        process->setWorkingDirectory(folder);
        // Joins standard output and standard error, so one read sees the log lines whichever
        // channel they use.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(program, arguments);
        return process;
    }

    // Everything the process printed so far, kept across reads.
    static QString output(QProcess &process, QString &seen)
    {
        seen += QString::fromUtf8(process.readAll());
        return seen;
    }

    // Kills without an orderly shutdown, so whatever a test needs from the output must be read
    // before this.
    static void stop(QProcess &process)
    {
        process.kill();
        process.waitForFinished(5000);
    }

    // QML reports its warnings with the file's address.
    static QStringList qmlWarnings(const QString &text)
    {
        QStringList found;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            // Either text is enough, so an ordinary log line that names a .qml file also counts as
            // a warning.
            if (line.contains(QLatin1String(".qml")) || line.contains(QLatin1String("QQmlComponent")))
                found.append(line);
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        QVERIFY(QDir().mkpath(path("run")));
        // The runtime directory is expected to be open to its owner only.
        QFile::setPermissions(path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Starts from the real environment so that library and program paths still work, then
        // replaces what would lead to the user's own settings, data and cache.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("HOME", path("home"));
        m_env.insert("XDG_CONFIG_HOME", path("home/.config"));
        m_env.insert("XDG_DATA_HOME", path("home/.local/share"));
        m_env.insert("XDG_CACHE_HOME", path("home/.cache"));
        m_env.insert("XDG_RUNTIME_DIR", path("run"));
        // Together with the software renderer below, this lets the windows draw on a machine
        // without a display or graphics hardware.
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
        m_env.insert("QT_QUICK_BACKEND", "software");
        m_env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        m_env.insert("QT_LOGGING_RULES", "lumaro.shell.info=true;qt.webenginecontext.info=false");
        // keep.pdf is there to make docs/folder a real folder with something in it, for the topdf
        // case in secondLaunches().
        for (const char *name : { "docs/a.pdf", "docs/b.pdf", "other/c.pdf", "docs/x.jpg", "docs/folder/keep.pdf" })
            touch(QString::fromLatin1(name));
    }

    void editionStarts_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("lumaro") << QStringLiteral(LUMARO_APP);
        QTest::newRow("lumaro-pdf") << QStringLiteral(LUMARO_PDF_APP);
    }

    void editionStarts()
    {
        QFETCH(QString, program);
        const QString base = m_fixture.service().baseUrl().toString();
        // Every QML file the edition carries is loaded too, later views' included.
        const QProcessEnvironment plain = m_env;
        // Can be taken back right after start(), which has copied it by then. Left in place, it
        // would reach the processes of later tests too.
        m_env.insert("LUMARO_CHECK_QML", "1");
        auto app = start(program, { "-LMBaseURL", base }, m_dir.path());
        m_env = plain;
        QString seen;
        // The macro evaluates its expression again at each poll, so each try also fetches new
        // output. As seen keeps the earlier text, these waits pass in whatever order the lines
        // arrive.
        QTRY_VERIFY_WITH_TIMEOUT(output(*app, seen).contains(QLatin1String("first frame")), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(output(*app, seen).contains(QLatin1String("qml checked: ")), 30000);
        static const QRegularExpression count(QStringLiteral("qml checked: (\\d+) files"));
        // "qml checked: 12 files" captures 12 and passes. Without a match the capture is empty,
        // which toInt() turns into 0, and the check fails.
        QVERIFY(count.match(seen).captured(1).toInt() >= 8);
        QTRY_VERIFY_WITH_TIMEOUT(output(*app, seen).contains(QLatin1String("catalogue: ")), 30000);
        // The zero directly follows the prefix, so a line such as "catalogue: 10 tools" does not
        // match.
        QVERIFY2(!seen.contains(QLatin1String("catalogue: 0 tools")), qPrintable(seen));
        // The local engine is brought up once the window shows, and comes up with its tools.
        QTRY_VERIFY_WITH_TIMEOUT(output(*app, seen).contains(QLatin1String("engine: ")), 30000);
        // Both texts are known to be present by now, so neither position is -1 and the comparison
        // is one of real places.
        QVERIFY2(seen.indexOf(QLatin1String("engine: ")) > seen.indexOf(QLatin1String("first frame")),
                 qPrintable(seen));
        QVERIFY2(!seen.contains(QLatin1String("engine: 0 tools")), qPrintable(seen));
        QVERIFY2(qmlWarnings(seen).isEmpty(), qPrintable(qmlWarnings(seen).join('\n')));
        stop(*app);
    }

    // A first launch that carries a request: it waits for the catalogue, whether that
    // loads or fails, and is then carried out as the desktop entry and the file
    // manager's actions start it.
    void firstLaunches_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("serviceUp");
        QTest::addColumn<QString>("logged");

        // The logged column is used as a regular expression. In the "files" row, (?!none) rejects
        // "selected none" but accepts a name such as "selected compress-pdf", so that row asks for
        // some selection without fixing which.
        QTest::newRow("a tool link") << QStringList { "--", "lumaro://tool/compress-pdf" } << true
                                     << "opened: page compress-pdf, deck 0 files";
        QTest::newRow("files") << QStringList { "--", "a.pdf", "b.pdf" } << true
                               << "opened: page none, deck 2 files, selected (?!none)[a-z-]+";
        QTest::newRow("Compress with Lumaro")
            << QStringList { "--service=compress", "--", "ABS:docs/a.pdf", "ABS:docs/b.pdf" } << true
            << "service: compress-pdf runs 2 files with 0 option values";
        QTest::newRow("a tool link, service unreachable")
            << QStringList { "--", "lumaro://tool/compress-pdf" } << false << "opened: page none, deck 0 files";
    }

    void firstLaunches()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, serviceUp);
        QFETCH(QString, logged);
        for (QString &argument : arguments) {
            // "ABS:docs/a.pdf" loses its first four characters and becomes the full path in the
            // temporary folder. Unmarked names such as a.pdf stay relative to docs, where the
            // process is started.
            if (argument.startsWith(QLatin1String("ABS:")))
                argument = path(argument.mid(4));
        }
        // Without the service, the address is a local one where nothing is expected to answer.
        const QString base
            = serviceUp ? m_fixture.service().baseUrl().toString() : QStringLiteral("http://127.0.0.1:1");
        auto app = start(QStringLiteral(LUMARO_APP), QStringList { "-LMBaseURL", base } + arguments, path("docs"));
        QString seen;
        const QRegularExpression expected(logged);
        QTRY_VERIFY2_WITH_TIMEOUT(expected.match(output(*app, seen)).hasMatch(), qPrintable(seen), 30000);
        const qsizetype catalogue = seen.indexOf(QLatin1String("catalogue: "));
        // The catalogue line must exist and come before the request's own line, which proves that
        // the request waited.
        QVERIFY2(catalogue >= 0 && catalogue < expected.match(seen).capturedStart(), qPrintable(seen));
        // Checks both directions: an empty catalogue is required when the service is down and
        // forbidden when it is up.
        QCOMPARE(seen.contains(QLatin1String("catalogue: 0 tools")), !serviceUp);
        QVERIFY2(qmlWarnings(seen).isEmpty(), qPrintable(qmlWarnings(seen).join('\n')));
        stop(*app);
    }

    void secondLaunches()
    {
        const QString base = m_fixture.service().baseUrl().toString();
        auto first = start(QStringLiteral(LUMARO_APP), { "-LMBaseURL", base }, m_dir.path());
        QString seen;
        // The first process must be up before the others start, so that it is the one to receive
        // their requests.
        QTRY_VERIFY_WITH_TIMEOUT(output(*first, seen).contains(QLatin1String("catalogue: ")), 30000);

        struct Case {
            QStringList arguments;
            QString folder;
            QString logged;
        };
        // Three PDFs run at once, while a PDF with a JPG goes to the deck. The first process runs
        // in the temporary folder itself, which holds no b.pdf, so the relative name is found only
        // if the launch's own folder comes along. The text in seen is not cleared between cases,
        // so each needs a logged text that no earlier one produced.
        const QList<Case> cases {
            // One relative path, from another folder than the running app's.
            { { "--service=compress", "--", path("docs/a.pdf"), "b.pdf", path("other/c.pdf") },
              path("docs"),
              "service: compress-pdf runs 3 files with 0 option values" },
            { { "--service=compress", "--", "a.pdf", "x.jpg" }, path("docs"), "service: 2 files to the deck" },
            { { "--service=topdf", "--", "folder" }, path("docs"), "service: nothing to do" },
            { {}, path("other"), "reopen" },
        };
        for (const Case &c : cases) {
            auto second = start(QStringLiteral(LUMARO_APP), c.arguments, c.folder);
            // A second launch has to end by itself with code 0. The effect is then looked for in
            // the first process's output, which may come a little later, hence the further wait.
            QVERIFY(second->waitForFinished(30000));
            QCOMPARE(second->exitCode(), 0);
            QTRY_VERIFY2_WITH_TIMEOUT(output(*first, seen).contains(c.logged), qPrintable(c.logged), 15000);
        }
        QVERIFY2(qmlWarnings(seen).isEmpty(), qPrintable(qmlWarnings(seen).join('\n')));
        stop(*first);
    }
};

LUMARO_TEST_MAIN(LaunchTest)
#include "launchtest.moc"
