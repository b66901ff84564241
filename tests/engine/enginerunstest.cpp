/*
 * Sends jobs through a real Runner and Engine and checks where each one ends up, with a DevService
 * playing the server. The chain is built once in initTestCase and shared; each test starts one
 * job, waits for it in finished(), and then compares its state with the requests that
 * jobRequests() finds at the service. The requests are cleared before each test, so a count covers
 * that test alone.
 */
#include "engine.h"
#include "enginetarget.h"
#include "enginetestapp.h"
#include "reporter.h"
#include "runner.h"
#include "servicefixture.h"
#include "testenv.h"
#include "texts.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The service's account is made with the same token that the tests hand to the runner, and it
// comes back in the Authorization header.
const QString token = QStringLiteral("engine-runs-token");

// The slug alone tells these tools apart; the rest is as wide as the tests need, with any file
// type and 1 to 10 files.
Tool localTool(const QString &slug)
{
    Tool tool;
    tool.slug = slug;
    tool.name = slug;
    tool.mode = QStringLiteral("local");
    tool.family = QStringLiteral("other");
    tool.accept = { QStringLiteral("*") };
    tool.minFiles = 1;
    tool.maxFiles = 10;
    return tool;
}

}

// The runner with the real local web engine (on the fixture page): where a local tool
// goes, and where it goes when the page fails with a code the server can take over.
class EngineRunsTest : public QObject {
    Q_OBJECT
private:
    // Members are destroyed in reverse order, so the runner goes before the target it points to,
    // and the target before the engine it was made with.
    ServiceFixture m_fixture;
    QTemporaryDir m_inputs;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<EngineRunTarget> m_target;
    std::unique_ptr<Reporter> m_reporter;
    std::unique_ptr<Runner> m_runner;
    QNetworkAccessManager m_reports;

    // Stops with qFatal because QVERIFY returns without a value and cannot be used here. Leaving
    // the function closes the file, so its bytes are written before a job reads it.
    QUrl input(const QString &name, const QByteArray &content)
    {
        QFile file(m_inputs.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write a test input");
        return QUrl::fromLocalFile(file.fileName());
    }

    // Reads the first job in the list, which therefore has to be the one just started. Waiting
    // runs the event loop, without which neither the page nor the network would get on. After 30
    // seconds the job is returned as it stands, and the caller's checks have to judge it.
    Runner::Job finished()
    {
        const bool ended = QTest::qWaitFor([this] { return m_runner->jobs().constFirst().state.isFinished(); }, 30000);
        if (!ended)
            qWarning("the job did not finish in time");
        return m_runner->jobs().constFirst();
    }

    // Keeps only the requests that create jobs, so other traffic to the service does not disturb
    // the counts.
    QList<DevService::Request> jobRequests()
    {
        QList<DevService::Request> jobs;
        for (const DevService::Request &request : m_fixture.service().requests()) {
            if (request.path == QLatin1String("/api/app/jobs"))
                jobs.append(request);
        }
        return jobs;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // The fixture comes first: the account needs its address, and the runner and reporter are
        // built on its defaults.
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        m_fixture.defaults().setValue(QStringLiteral("LMSendErrors"), false);
        QVERIFY(m_fixture.service().addAccount(
            DevService::Account::sample(token, QStringLiteral("u1"), m_fixture.service().baseUrl())));
        m_runner = std::make_unique<Runner>(m_fixture.defaults());
        m_engine = std::make_unique<Engine>(QStringLiteral(ENGINE_FIXTURE_DIR));
        // A fixed count keeps the engine from depending on the machine the tests run on.
        m_engine->setProcessorCount(4);
        m_reporter = std::make_unique<Reporter>(m_reports, m_fixture.defaults());
        // Connected before the engine starts, so that nothing it signals while starting is missed.
        connectEngine(*m_engine, *m_runner, *m_reporter);
        m_target = std::make_unique<EngineRunTarget>(*m_engine);
        m_runner->setEngine(m_target.get());
        m_engine->start();
        // start() does not wait for the page, so the tests begin only once the engine says it is
        // ready.
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->ready(), 30000);
    }

    void init() { m_fixture.service().clearRequests(); }

    void localToolRunsInTheEngine()
    {
        const QUrl note = input(QStringLiteral("note.txt"), "hello engine");
        m_runner->start(localTool(QStringLiteral("echo")), { note }, {}, token);
        const Runner::Job job = finished();
        QCOMPARE(job.state.kind, Runner::State::Case::done);
        QVERIFY(!job.onServer);
        QCOMPARE(job.state.outputs.size(), 1);
        const QString placed = job.state.outputs.constFirst().toLocalFile();
        // Only the folders are compared: the result goes beside its input, whose own name is
        // already taken there.
        QCOMPARE(QFileInfo(placed).absolutePath(), QFileInfo(note.toLocalFile()).absolutePath());
        QFile result(placed);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readAll(), QByteArray("hello engine"));
        // A token was given, yet nothing was sent: being signed in does not by itself move a local
        // tool to the server.
        QVERIFY(jobRequests().isEmpty());
    }

    void fallbackCodeGoesToTheServerWithAToken()
    {
        const QUrl note = input(QStringLiteral("other.txt"), "x");
        // The text option is the code that the page fails with, here one the server can take over.
        m_runner->start(localTool(QStringLiteral("reject")), { note },
                        { { QStringLiteral("text"), QStringLiteral("engine") } }, token);
        const Runner::Job job = finished();
        QVERIFY(job.onServer);
        const QList<DevService::Request> sent = jobRequests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.constFirst().header("Authorization"), "Bearer " + token.toUtf8());
        // The blank line ends the headers of a form part, so this matches "reject" as a field's
        // whole value and not as part of a longer text.
        QVERIFY(sent.constFirst().body.contains("\r\n\r\nreject\r\n"));
    }

    void fallbackCodeWithoutATokenAsksToSignIn()
    {
        const QUrl note = input(QStringLiteral("third.txt"), "x");
        m_runner->start(localTool(QStringLiteral("reject")), { note },
                        { { QStringLiteral("text"), QStringLiteral("engine") } }, std::nullopt);
        const Runner::Job job = finished();
        QCOMPARE(job.state.kind, Runner::State::Case::failed);
        // Only the end is compared, since the reason for the failure may stand before it. Going
        // through Texts::tr keeps the check independent of the language.
        QVERIFY(job.state.message.endsWith(Texts::tr("Sign in to run it on our server instead.")));
        QVERIFY(!job.onServer);
        QVERIFY(jobRequests().isEmpty());
    }

    void otherCodesFailWithTheirMessage()
    {
        const QUrl note = input(QStringLiteral("fourth.txt"), "x");
        // The token is given on purpose: it shows that the code, and not a missing sign-in, keeps
        // this job from the server.
        m_runner->start(localTool(QStringLiteral("reject")), { note },
                        { { QStringLiteral("text"), QStringLiteral("wrongPassword") } }, token);
        const Runner::Job job = finished();
        QCOMPARE(job.state.kind, Runner::State::Case::failed);
        // The expected text is looked up by the same code, so its wording can change without
        // breaking the test.
        QCOMPARE(job.state.message, m_runner->message(QStringLiteral("wrongPassword")));
        QVERIFY(jobRequests().isEmpty());
    }
};

LUMARO_TEST_MAIN_ON(EngineTestApp, EngineRunsTest)
#include "enginerunstest.moc"
