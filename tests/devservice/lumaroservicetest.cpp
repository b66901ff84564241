/*
 * Runs the service executable as a child process and judges it from outside: by its output lines,
 * its HTTP answers, its exit code and the files in its data folder. init() gives each case an
 * empty temporary folder and an unused QProcess. start() launches the program and collects its
 * start-up lines in m_lines, from which the tests take the address and, where needed, the token.
 * refusesBadArguments() launches the process itself, because there the program is expected to end
 * instead of listening.
 */
#include "servicetesting.h"
#include "testenv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ServiceTesting;

// The lumaro-service executable as scripts use it: started on a free port, it tells
// where it listens and how to sign in.
class LumaroServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void printsUrlAndServes();
    void givenTokenIsUsedAndNotEchoed();
    void terminateLeavesNoUploadFolder();
    void refusesBadArguments_data();
    void refusesBadArguments();

private:
    QStringList baseArguments() const;
    // Starts the executable and reads its two start-up lines.
    bool start(const QStringList &arguments);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QStringList m_lines;
    QNetworkAccessManager m_network;
};

void LumaroServiceTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_process = std::make_unique<QProcess>();
    // start() counts the lines in this list. Two lines left from an earlier case would end its
    // loop at once and hand the test an outdated address.
    m_lines.clear();
}

void LumaroServiceTest::cleanup()
{
    // A failed check leaves the test function early with the service still running, so it is
    // killed here. The wait lets it end before its data folder is removed.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    // The process goes before the folder it works in.
    m_process.reset();
    m_dir.reset();
}

QStringList LumaroServiceTest::baseArguments() const
{
    // Port 0 asks the system for a free port, so runs side by side don't collide. The real port
    // has to be read from the first output line.
    return { QStringLiteral("--port"),      QStringLiteral("0"),
             QStringLiteral("--data"),      m_dir->filePath(QStringLiteral("data")),
             QStringLiteral("--catalogue"), writePlaceholderCatalogue(m_dir->path()) };
}

// Returns false when the program can't be started, ends or goes quiet before both lines are out,
// or prints more than two lines in the output read here.
bool LumaroServiceTest::start(const QStringList &arguments)
{
    m_process->start(QStringLiteral(LUMARO_SERVICE_PATH), arguments);
    if (!m_process->waitForStarted(10000))
        return false;
    // One limit for both lines together, not 15 seconds for each.
    const QDeadlineTimer deadline(15000);
    while (m_lines.size() < 2 && !deadline.hasExpired()) {
        // Complete lines already in the buffer are taken without waiting, because
        // waitForReadyRead() waits for new data.
        if (!m_process->canReadLine() && !m_process->waitForReadyRead(int(deadline.remainingTime())))
            break;
        // canReadLine() guarantees that the line ends in a newline, so chopped(1) removes just
        // that. One chunk of output may hold both lines.
        while (m_process->canReadLine())
            m_lines.append(QString::fromUtf8(m_process->readLine()).chopped(1));
    }
    return m_lines.size() == 2;
}

void LumaroServiceTest::printsUrlAndServes()
{
    QVERIFY2(start(baseArguments()), m_process->readAllStandardError().constData());
    // Group 1 is the whole base URL and group 2 the port. The anchors make sure that nothing else
    // stands on the line.
    const QRegularExpressionMatch listening
        = QRegularExpression(QStringLiteral("^lumaro-service listening on (http://127\\.0\\.0\\.1:([0-9]+))$"))
              .match(m_lines.at(0));
    QVERIFY2(listening.hasMatch(), qPrintable(m_lines.at(0)));
    // The program was given port 0, so this checks that it prints the port it was assigned and not
    // the one it was asked for.
    QVERIFY(listening.captured(2).toInt() > 0);
    const QRegularExpressionMatch token
        = QRegularExpression(QStringLiteral("^lumaro-service dev account token: ([A-Za-z0-9_-]{40,})$"))
              .match(m_lines.at(1));
    QVERIFY2(token.hasMatch(), qPrintable(m_lines.at(1)));

    const QUrl base(listening.captured(1));
    Reply reply = send(m_network, "GET", base.resolved(QUrl(QStringLiteral("/api/app/tools?lang=en"))));
    QCOMPARE(reply.status, 200);
    // Two is the number of entries in the placeholder catalogue's tools list. Its own "count"
    // field says 99 and must not matter.
    QCOMPARE(reply.json().value(QStringLiteral("tools")).toArray().size(), 2);

    reply = send(m_network, "GET", base.resolved(QUrl(QStringLiteral("/api/app/me"))),
                 { { "Authorization", "Bearer " + token.captured(1).toUtf8() } });
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json().value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString(),
             QStringLiteral("dev"));
    // The same request without the header must fail, which proves that the 200 above was due to
    // the token.
    reply = send(m_network, "GET", base.resolved(QUrl(QStringLiteral("/api/app/me"))));
    QCOMPARE(reply.status, 401);
}

void LumaroServiceTest::givenTokenIsUsedAndNotEchoed()
{
    const QString token = QStringLiteral("chosen-dev-token-123");
    QVERIFY(start(baseArguments() + QStringList { QStringLiteral("--token"), token }));
    // Searches both lines at once, so the token may not show up in either of them.
    QVERIFY(!m_lines.join(QLatin1Char('\n')).contains(token));
    // Takes what follows the last space, which is the URL at the end of the listening line.
    const QUrl base(m_lines.at(0).section(QLatin1Char(' '), -1));
    const Reply reply = send(m_network, "GET", base.resolved(QUrl(QStringLiteral("/api/app/me"))),
                             { { "Authorization", "Bearer " + token.toUtf8() } });
    QCOMPARE(reply.status, 200);
}

void LumaroServiceTest::terminateLeavesNoUploadFolder()
{
    QVERIFY(start(baseArguments()));
    const QDir data(m_dir->filePath(QStringLiteral("data")));
    const QStringList incoming { QStringLiteral(".incoming-*") };
    // The name starts with a dot, so QDir::Hidden is needed to see the folder. Finding it while
    // the service runs gives the last check its meaning; otherwise an empty list could just mean a
    // wrong pattern.
    QCOMPARE(data.entryList(incoming, QDir::Dirs | QDir::Hidden).size(), 1);
    m_process->terminate();
    QVERIFY(m_process->waitForFinished(10000));
    // On Unix terminate() sends SIGTERM, which would count as a crash exit if the program did not
    // handle it. A normal exit with code 0 means it shut down by itself.
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process->exitCode(), 0);
    QCOMPARE(data.entryList(incoming, QDir::Dirs | QDir::Hidden), QStringList());
}

void LumaroServiceTest::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Exit code 2 stands for arguments that are refused as such, and 1 for well-formed arguments
    // that name a catalogue file which does not exist.
    QTest::newRow("no data folder") << QStringList { QStringLiteral("--port"), QStringLiteral("0") } << 2;
    QTest::newRow("port not a number") << QStringList { QStringLiteral("--port"), QStringLiteral("any"),
                                                        QStringLiteral("--data"), QStringLiteral("data") }
                                       << 2;
    // TCP ports end at 65535, so 70000 is a number but not a port.
    QTest::newRow("port out of range") << QStringList { QStringLiteral("--port"), QStringLiteral("70000"),
                                                        QStringLiteral("--data"), QStringLiteral("data") }
                                       << 2;
    QTest::newRow("empty token") << QStringList { QStringLiteral("--data"), QStringLiteral("data"),
                                                  QStringLiteral("--token"), QString() }
                                 << 2;
    QTest::newRow("keep-results not a number")
        << QStringList { QStringLiteral("--data"), QStringLiteral("data"), QStringLiteral("--keep-results"),
                         QStringLiteral("an hour") }
        << 2;
    QTest::newRow("keep-results zero") << QStringList { QStringLiteral("--data"), QStringLiteral("data"),
                                                        QStringLiteral("--keep-results"), QStringLiteral("0") }
                                       << 2;
    QTest::newRow("missing catalogue") << QStringList { QStringLiteral("--data"), QStringLiteral("data"),
                                                        QStringLiteral("--catalogue"), QStringLiteral("nowhere.json") }
                                       << 1;
}

void LumaroServiceTest::refusesBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    // The rows use relative names such as "data" and "nowhere.json". They resolve inside the
    // temporary folder, so nothing is created where the tests were started.
    m_process->setWorkingDirectory(m_dir->path());
    m_process->start(QStringLiteral(LUMARO_SERVICE_PATH), arguments);
    // Fails as well if the program accepts the arguments, since it would then keep running past
    // the ten seconds.
    QVERIFY(m_process->waitForFinished(10000));
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process->exitCode(), exitCode);
    QVERIFY(!m_process->readAllStandardError().isEmpty());
    QVERIFY(!m_process->readAllStandardOutput().contains("listening"));
}

LUMARO_TEST_MAIN(LumaroServiceTest)
#include "lumaroservicetest.moc"
