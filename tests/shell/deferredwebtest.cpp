/*
 * Tests DeferredWeb with fakes in place of the real web module. The factory handed to DeferredWeb
 * decides the case: it either returns FakeParts, to which the test keeps a raw pointer, or returns
 * null as if the module were absent. Settings come from a service fixture started once, while the
 * Runner and Reporter are rebuilt before each test. The last test skips the factories and points
 * the real module loader at a temporary folder.
 */
#include "deferredweb.h"
#include "awaitcoro.h"
#include "fakes.h"
#include "reporter.h"
#include "runner.h"
#include "servicefixture.h"
#include "testenv.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Records what DeferredWeb passes on, so a test can count starts and look at editor requests
// afterwards. The tool list is read from the fake engine, which a test fills before handing the
// parts over.
class FakeParts : public WebParts {
public:
    FakeEngine fake;
    int starts = 0;

    EngineTarget &engine() override { return fake; }
    QStringList toolList() const override { return fake.listed.values(); }
    void start() override { ++starts; }
    void openEditor(const Tool &tool, const QList<QUrl> &files) override { editors.append({ tool.slug, files }); }

    QList<QPair<QString, QList<QUrl>>> editors;
};

// The slug doubles as the name. With no minimum of files and every type accepted, the same tool
// serves for a text file, a PDF and a run without input.
Tool localTool(const QString &slug)
{
    Tool tool;
    tool.slug = slug;
    tool.name = slug;
    tool.family = QStringLiteral("image");
    tool.mode = QStringLiteral("local");
    tool.accept = { QStringLiteral("*") };
    tool.minFiles = 0;
    tool.maxFiles = 20;
    return tool;
}

}

class DeferredWebTest : public QObject {
    Q_OBJECT
private:
    ServiceFixture m_fixture;
    QNetworkAccessManager m_network;
    QQmlEngine m_qml;
    RecordingAttention m_attention;
    // Declared after the network and attention objects they are given, so they are destroyed
    // before them.
    std::unique_ptr<Runner> m_runner;
    std::unique_ptr<Reporter> m_reporter;

    // Call only after init(), since both pointers are dereferenced here. The callbacks stay empty,
    // so the tests poll for changes instead of being told of them.
    WebParts::Setup setup()
    {
        return { .qml = m_qml,
                 .runner = *m_runner,
                 .reporter = *m_reporter,
                 .token = {},
                 .toolsChanged = {},
                 .readyChanged = {} };
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // A failure here makes Qt Test skip all test functions, so none of them runs without the
        // service.
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
    }

    void init()
    {
        // No job may remain from an earlier test: the run test takes the first job in the list as
        // its own.
        m_runner = std::make_unique<Runner>(m_fixture.defaults(), &m_attention);
        m_reporter = std::make_unique<Reporter>(m_network, m_fixture.defaults());
    }

    // A run that asks for the engine before the module is loaded waits for it, then goes
    // to the engine the module brings; the module is loaded once however often the
    // engine is started.
    void runWaitsForTheModule()
    {
        FakeParts *made = nullptr;
        int loads = 0;
        DeferredWeb web(setup(), [&](const WebParts::Setup &) {
            ++loads;
            auto parts = std::make_unique<FakeParts>();
            parts->fake.listed = { QStringLiteral("tool-x") };
            // The text differs from the "input" written below, so reading "engine" back shows that
            // the result came from this fake.
            parts->fake.outcome.outputs = { { QStringLiteral("e.txt"), "engine" } };
            // Taken before ownership leaves with the return; the pointer is good only as long as
            // web keeps the parts.
            made = parts.get();
            return parts;
        });
        m_runner->setEngine(&web);
        QVERIFY(web.tools().isEmpty());

        QTemporaryDir folder;
        QFile input(folder.filePath(QStringLiteral("in.txt")));
        QVERIFY(input.open(QIODevice::WriteOnly) && input.write("input") == 5);
        // Closing flushes the buffer, so all five bytes are on disk before the run can read them.
        input.close();
        m_runner->start(localTool(QStringLiteral("tool-x")), { QUrl::fromLocalFile(input.fileName()) }, {},
                        std::nullopt);
        const QUuid id = m_runner->jobs().constFirst().id;
        // The event loop turns during this wait, so the run has its chance to move on. It must
        // neither finish nor cause a load by itself.
        QTest::qWait(100);
        QVERIFY(!m_runner->job(id)->state.isFinished());
        QCOMPARE(loads, 0);

        web.start();
        // The second call must reuse the parts but still reach them: one load, two starts.
        web.start();
        QCOMPARE(loads, 1);
        QVERIFY(made);
        QCOMPARE(made->starts, 2);
        QVERIFY(QTest::qWaitFor([&] { return m_runner->job(id)->state.isFinished(); }, 10000));
        const Runner::State state = m_runner->job(id)->state;
        QCOMPARE(state.kind, Runner::State::Case::done);
        QCOMPARE(made->fake.runIds.size(), 1);
        // With no outputs, value(0) gives an empty address and the open below fails, where an
        // index would be out of range.
        QFile output(state.outputs.value(0).toLocalFile());
        QVERIFY(output.open(QIODevice::ReadOnly));
        QCOMPARE(output.readAll(), QByteArray("engine"));
        QCOMPARE(web.tools(), QSet<QString> { QStringLiteral("tool-x") });
    }

    // An editor asked for before the module is loaded loads it and reaches its editors
    // with the files; without the module nothing opens and nothing breaks.
    void openEditorLoadsTheModule()
    {
        FakeParts *made = nullptr;
        DeferredWeb web(setup(), [&](const WebParts::Setup &) {
            auto parts = std::make_unique<FakeParts>();
            made = parts.get();
            return parts;
        });
        const QList<QUrl> files { QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")) };
        // No start() comes first and no event loop turns before the checks, so the load and the
        // hand-over must both happen inside this call.
        web.openEditor(localTool(QStringLiteral("edit-pdf")), files);
        QVERIFY(made);
        QCOMPARE(made->editors.size(), 1);
        QCOMPARE(made->editors.constFirst().first, QStringLiteral("edit-pdf"));
        QCOMPARE(made->editors.constFirst().second, files);

        DeferredWeb none(setup(), [](const WebParts::Setup &) { return std::unique_ptr<WebParts>(); });
        none.openEditor(localTool(QStringLiteral("edit-pdf")), files);
        // A load that brought nothing still counts as settled.
        QVERIFY(none.settled());
    }

    // Without the module the engine lists nothing, a wait for it ends, and a run that
    // reaches it anyway fails with a code that sends it to the server.
    void missingModule()
    {
        DeferredWeb web(setup(), [](const WebParts::Setup &) { return std::unique_ptr<WebParts>(); });
        bool waited = false;
        // The captures live in this closure, not in the coroutine, so it stays a named variable
        // that outlives the suspended wait.
        auto wait = [&]() -> QCoro::Task<> {
            co_await web.waitReady();
            waited = true;
        };
        QCoro::Task<> waiting = wait();
        // Shows that the wait is really pending, so its end below is due to start() and not to an
        // immediate return.
        QTest::qWait(20);
        QVERIFY(!waited);
        web.start();
        QVERIFY(QTest::qWaitFor([&] { return waited; }, 5000));
        QVERIFY(web.settled());
        QVERIFY(!web.parts());
        QVERIFY(web.tools().isEmpty());
        try {
            // Calls the engine directly, without the Runner, to see the error itself. Its code
            // must be one of those for which the Runner falls back to the server.
            TestCoro::await(web.run(localTool(QStringLiteral("tool-x")), {}, {}, QStringLiteral("J1"), std::nullopt,
                                    [](double) {}));
            QFAIL("the run should have failed");
        } catch (const APIError &error) {
            QVERIFY2(Runner::serverFallbackCodes().contains(error.code()), qPrintable(error.code()));
        }
        // There are no parts to pass this to and the run has already failed; the call only has to
        // return.
        web.cancel(QStringLiteral("J1"));
    }

    // Loading from a folder that holds no module, or a file that is not one, gives no
    // parts and a warning that names the places looked at.
    void loadModuleFails_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // Empty contents mean that no file is written at all, so this row leaves the folder empty.
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("not a library") << QByteArray("not an ELF file");
    }

    void loadModuleFails()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir folder;
        if (!contents.isEmpty()) {
            // Uses the name the loader looks for, so this row gets past the missing file and fails
            // on the contents.
            QFile module(folder.filePath(QString::fromLatin1(webPartsFileName)));
            QVERIFY(module.open(QIODevice::WriteOnly) && module.write(contents) == contents.size());
        }
        // Has to be set before the call, and the test fails if the warning never comes. The path
        // is escaped because it may hold characters with a meaning in a pattern.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^The web engine's module could not be loaded from ")
                                                + QRegularExpression::escape(folder.path())));
        QVERIFY(!DeferredWeb::loadModule(folder.path(), setup()));
    }
};

LUMARO_TEST_MAIN(DeferredWebTest)
#include "deferredwebtest.moc"
