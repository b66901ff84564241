/*
 * Drives a RunBarModel against a real AppModel, Session and Runner that talk to a local test
 * service, and checks the values and actions the bar offers. A test calls makeModel(), stages
 * files and gets a bar from barFor(), in that order, because the bar is built on the model and its
 * selected tool. Jobs are then started by showJob() or by the bar itself, and the test writes
 * their states through Runner::update(), since the engine given to the runner produces no results.
 * The model, its helpers and the temporary folder are renewed between tests, while the service
 * fixture, its defaults and the engine are shared by the whole run.
 */
#include "runbarmodel.h"
#include "runbarfakes.h"

#include "alarm.h"
#include "api.h"
#include "appmodel.h"
#include "awaitcoro.h"
#include "config.h"
#include "devservice.h"
#include "filekinds.h"
#include "fileopener.h"
#include "files.h"
#include "runner.h"
#include "secretstore.h"
#include "servicefixture.h"
#include "session.h"
#include "sizeestimator.h"
#include "tabletranslator.h"
#include "testenv.h"
#include "updater.h"
#include "workspace.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTimer>

using namespace std::chrono_literals;

namespace {

// One value serves as both the stored token and the token of the service's sample account; if the
// two differed, the session could not reach the signed-in state that makeModel() waits for.
const QString knownToken = QStringLiteral("bar-token");

// A local engine that takes every run and holds it until it is cancelled, so that the
// test alone sets what each job shows.
class HoldingEngine final : public EngineTarget {
public:
    // Slugs reported by tools(). A test fills this before it starts a run that should be held, and
    // init() empties it again.
    QSet<QString> listed;
    // Job ids that have been cancelled. A held run polls this set, so it must not be cleared while
    // runs may still be waiting.
    QSet<QString> cancelled;

    // Finishes without suspending, so a run is never delayed by the engine getting ready.
    QCoro::Task<> waitReady() override { co_return; }
    QSet<QString> tools() const override { return listed; }
    // Uses only the job id. It reports no progress and hands back no files, so progress and
    // results come from the test's own calls to Runner::update().
    QCoro::Task<QList<QUrl>> run(Tool, QList<QUrl>, OptionValues, QString jobId, std::optional<QString>,
                                 std::function<void(double)>) override
    {
        // Sleeping between looks keeps the event loop free for the test. A cancellation is noticed
        // at the next wake-up, about 10 ms later at most when the loop is idle.
        while (!cancelled.contains(jobId))
            co_await QCoro::sleepFor(10ms);
        // Throwing is the only way out of this coroutine, so a held job cannot turn into a
        // finished one by itself.
        throw RunCancelled();
    }
    // Only notes the id and returns at once; the waiting run ends later. Cancelling the same id
    // twice changes nothing, as this is a set.
    void cancel(QString jobId) override { cancelled.insert(jobId); }
};

// Gives a server tool without options that takes 1 to 100 files; the catalogue changes only the
// field each case is about. The slug doubles as the name in both languages, which is why expected
// titles read like "plain-server: done".
Tool makeTool(const QString &slug, const QString &family, const QStringList &accept)
{
    Tool tool;
    tool.slug = slug;
    tool.name = slug;
    tool.nameFr = slug;
    tool.family = family;
    tool.mode = QStringLiteral("server");
    tool.accept = accept;
    tool.minFiles = 1;
    // Well above the account's batch limits, so those decide. It shows through only when the
    // account names none, where limits() expects 100.
    tool.maxFiles = 100;
    return tool;
}

// A choice that already has a default and is not marked as required, so a tool with only such
// options can still be started straight from the bar.
ToolOption option(const QString &key)
{
    ToolOption made;
    made.key = key;
    made.type = QStringLiteral("select");
    made.defaultValue = JSONValue::fromString(QStringLiteral("medium"));
    return made;
}

// Each tool stands for one case the bar must tell apart, and the tests look tools up by slug.
// Changing a mode, a file count or an option here changes what the data rows expect.
QList<Tool> catalogue()
{
    const QStringList images { QStringLiteral(".jpg"), QStringLiteral(".png") };
    const QStringList pdfs { QStringLiteral(".pdf") };
    QList<Tool> tools;
    tools.append(makeTool(QStringLiteral("plain-server"), QStringLiteral("image"), images));
    Tool withOptions = makeTool(QStringLiteral("resize-image"), QStringLiteral("image"), images);
    withOptions.options = { option(QStringLiteral("size")) };
    tools.append(withOptions);
    Tool local = makeTool(QStringLiteral("local-tool"), QStringLiteral("image"), images);
    // barFor() also gives this slug to the bar as a tool the engine has, so the bar can promise
    // that the files stay on the computer.
    local.mode = QStringLiteral("local");
    tools.append(local);
    Tool ai = makeTool(QStringLiteral("ai-tool"), QStringLiteral("pdf"), pdfs);
    ai.mode = QStringLiteral("ai");
    ai.options = { option(QStringLiteral("length")) };
    tools.append(ai);
    Tool editor = makeTool(QStringLiteral("edit-image"), QStringLiteral("image"), images);
    // The mode stays "server" from makeTool(), so the editor flag alone has to make the bar treat
    // this tool as one that runs here and needs no sign-in.
    editor.editor = true;
    tools.append(editor);
    // Two required options on one tool: runRefusals() expects the bar to open the tool's page
    // instead of starting it with these defaults.
    Tool required = makeTool(QStringLiteral("watermark-image"), QStringLiteral("image"), images);
    ToolOption text = option(QStringLiteral("text"));
    text.type = QStringLiteral("text");
    text.required = true;
    text.defaultValue = JSONValue::fromString(QString());
    ToolOption size = option(QStringLiteral("size"));
    size.required = true;
    size.defaultValue = JSONValue::fromNumber(0);
    required.options = { size, text };
    tools.append(required);
    Tool merge = makeTool(QStringLiteral("merge-pdf"), QStringLiteral("pdf"), pdfs);
    // One staged file is too few for this tool, which the "too few files" row of
    // runRefusals_data() uses.
    merge.minFiles = 2;
    tools.append(merge);
    tools.append(makeTool(QStringLiteral("compress-pdf"), QStringLiteral("pdf"), pdfs));
    tools.append(makeTool(QStringLiteral("repair-pdf"), QStringLiteral("pdf"), pdfs));
    tools.append(makeTool(QStringLiteral("unlock-pdf"), QStringLiteral("pdf"), pdfs));
    Tool single = makeTool(QStringLiteral("single-image"), QStringLiteral("image"), images);
    single.maxFiles = 1;
    tools.append(single);
    Tool none = makeTool(QStringLiteral("zero-image"), QStringLiteral("image"), images);
    // A maximum of zero must not leave the bar without a batch: limits() expects it to count as
    // one file.
    none.maxFiles = 0;
    tools.append(none);
    // The "*" accepts whatever is staged, so in limits() the batch holds all 45 files, the 5 text
    // files included, where an image tool takes 40.
    Tool any = makeTool(QStringLiteral("zip-files"), QStringLiteral("archive"), { QStringLiteral("*") });
    tools.append(any);
    Tool compress = makeTool(QStringLiteral("compress-image"), QStringLiteral("image"), images);
    compress.options = { option(QStringLiteral("quality")) };
    ToolPresets presets;
    // The key under which a picked preset is stored in the tool's preferences;
    // presetsAndEstimate() reads the value back from "level".
    presets.key = QStringLiteral("level");
    // The preset that is selected as long as the preferences hold no other choice. It must be the
    // id of one of the items.
    presets.defaultValue = QStringLiteral("balanced");
    presets.estimate = QStringLiteral("image");
    ToolPresets::Item smallest { .id = QStringLiteral("smallest"),
                                 .label = QStringLiteral("Smallest"),
                                 .hint = QStringLiteral("For mail"),
                                 .values
                                 = { { QStringLiteral("quality"), JSONValue::fromString(QStringLiteral("low")) } } };
    // Without a label the bar has to find a name by itself; the test expects the chip to read
    // "Balanced".
    ToolPresets::Item balanced { .id = QStringLiteral("balanced"),
                                 .label = std::nullopt,
                                 .hint = std::nullopt,
                                 .values
                                 = { { QStringLiteral("quality"), JSONValue::fromString(QStringLiteral("medium")) } } };
    presets.items = { smallest, balanced };
    // The custom entry is kept apart from the items, so the chips have two rows while
    // customShown() is still true.
    presets.custom = ToolPresets::Item {
        .id = QStringLiteral("custom"), .label = QStringLiteral("Custom"), .hint = std::nullopt, .values = {}
    };
    compress.presets = presets;
    tools.append(compress);
    return tools;
}

// How makeModel() leaves the account. The third value is signed in too, but the account's limits
// carry no "batch" entry, so only the tool's own maximum bounds a run.
enum class Sign { out, in, inWithoutBatchLimits };

// What the test makes the bar's job show.
struct JobSpec {
    // With none, showJob() leaves the state that start() gave the job, and states() does not make
    // a job at all.
    enum Kind { none, uploading, working, done, failed } kind = none;
    // The share of the current phase from 0 to 1, not of the whole run: an upload at 0.1 on the
    // server is 5% of the bar's line.
    double progress = 0;
    // Splits the bar's line in two halves, the upload first and the server's work second. A local
    // run uses the whole line.
    bool onServer = false;
    QList<qint64> outputs; // sizes of the result files
    // How many inputs were left as they are because a result would not have been smaller. They
    // have no entry in outputs.
    qint64 kept = 0;
    // The expected total size of the results in bytes. Empty means that no estimate was kept with
    // the job.
    std::optional<qint64> estimate;
    bool downloads = false; // results placed in another folder than the originals
    QString message;
    std::optional<QString> title; // a quick conversion's recorded title
    QList<int> failedInputs; // inputs that failed while the others went on
};

}

// Lets addColumn() and QFETCH carry these types through QVariant. The macro specialises a Qt
// template, so it has to stand at global scope, after the types and outside the unnamed namespace.
Q_DECLARE_METATYPE(JobSpec)
Q_DECLARE_METATYPE(Sign)

// The run bar's values, texts, controls and actions over the real app model and
// runner, with jobs the test sets.
class RunBarModelTest : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase() and kept for the whole run, so its defaults live longer than
    // a single test and init() has to tidy them.
    ServiceFixture m_fixture;
    QNetworkAccessManager m_network;
    BrowserWorkspace m_browser;
    // SecretStore gets only the bare pointer, so this object must stay alive for as long as a
    // session may read the token through it.
    std::unique_ptr<MemorySecretStore> m_secrets;
    // The model is built on the session, the runner and the updater, so all three are made before
    // it and dropped after it. See dropModel().
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Runner> m_runner;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<AppModel> m_model;
    // One engine for all tests, lent by pointer to each new runner. What it remembers between
    // tests is cleared by init() and cleanup().
    HoldingEngine m_engine;
    // A new folder for each test, removed with everything in it once the next one takes its place.
    std::unique_ptr<QTemporaryDir> m_files;
    // What the opener's callbacks were asked to open and to show one at a time. Recording it keeps
    // the tests from starting programs on the desktop.
    QList<QUrl> m_opened;
    QList<QUrl> m_revealed;
    // Each reveal of several files at once, as the one selection the file manager shows.
    QList<QList<QUrl>> m_selections;
    std::unique_ptr<FileOpener> m_opener;

    // Builds the whole set of objects for one sign-in case. The token is stored and the account
    // added before the session exists, since nothing here signs in explicitly: the session has to
    // find both by itself.
    void makeModel(Sign sign)
    {
        // Does nothing after cleanup(), but keeps a second call within one test from replacing the
        // session under a model that still uses it.
        dropModel();
        if (sign == Sign::out)
            Keychain::set(std::nullopt, QStringLiteral("token"));
        else
            Keychain::set(knownToken, QStringLiteral("token"));
        // The account is added in the signed-out case as well; there only the token is missing.
        DevService::Account account
            = DevService::Account::sample(knownToken, QStringLiteral("user-1"), m_fixture.service().baseUrl());
        // toObject() returns a copy, so the shortened limits must be put back into the account,
        // and that before addAccount() hands it over.
        if (sign == Sign::inWithoutBatchLimits) {
            QJsonObject limits = account.me.value(QStringLiteral("limits")).toObject();
            limits.remove(QStringLiteral("batch"));
            account.me.insert(QStringLiteral("limits"), limits);
        }
        m_fixture.service().addAccount(account);
        // The idle alarm never fires, so no timed account refresh can change the session in the
        // middle of a test.
        m_session = std::make_unique<Session>(new IdleAlarm);
        m_runner = std::make_unique<Runner>(m_fixture.defaults());
        m_runner->setEngine(&m_engine);
        m_updater = std::make_unique<Updater>();
        m_model = std::make_unique<AppModel>(*m_session, *m_runner, *m_updater, m_fixture.defaults());
        // Sets the tools directly instead of loading them, so the expected texts do not depend on
        // the service's own catalogue.
        m_model->setTools(catalogue());
        if (sign != Sign::out) {
            // The keyring and the account record can take many seconds on a loaded machine.
            QTRY_COMPARE_WITH_TIMEOUT(m_session->state(), Session::State::signedIn, 30000);
            // Being signed in is not enough: the batch limits come with the account record, and a
            // bar checked before it arrived could show other limits.
            QTRY_VERIFY_WITH_TIMEOUT(m_session->me().has_value(), 30000);
        }
    }

    // Takes the objects apart from the outside in and can be called when nothing has been made.
    // The engine's cancelled set must still be intact here, because held runs end by finding their
    // id in it.
    void dropModel()
    {
        if (m_runner) {
            // Ends the runs while the model and the session still exist, allowing up to two
            // seconds. The held runs need the event loop to wake and notice that they were
            // cancelled.
            m_runner->quit(2s);
        }
        // The model goes first because it refers to the other three; resetting one of them earlier
        // would leave it with a dead object.
        m_model.reset();
        m_runner.reset();
        m_session.reset();
        m_updater.reset();
    }

    // Writes a file of exactly the given size, as the bar's texts are worked out from real file
    // sizes. The content is only the letter x, so it is no valid picture or PDF. An existing file
    // of that name is overwritten, and a file that cannot be opened gives an empty URL.
    QUrl makeFile(const QString &name, qint64 size, const QString &folder = QString())
    {
        const QString dir = folder.isEmpty() ? m_files->path() : m_files->filePath(folder);
        QDir().mkpath(dir);
        QFile file(QDir(dir).filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // The file is closed and flushed when the QFile goes out of scope on return, so the caller
        // sees the full size on disk.
        file.write(QByteArray(size, 'x'));
        return QUrl::fromLocalFile(file.fileName());
    }

    // Files are numbered from 1, as in in1.jpg and in2.jpg. The default of 1000 bytes makes two
    // inputs exactly the "2 KB" of the expected texts. A count of 0 stages an empty list, which
    // the rows without files rely on.
    QList<QUrl> stage(const QString &extension, int count, qint64 size = 1000)
    {
        QList<QUrl> files;
        for (int i = 1; i <= count; ++i)
            files.append(makeFile(QStringLiteral("in%1.%2").arg(i).arg(extension), size));
        m_model->setStaged(files);
        return files;
    }

    // Selects the tool and makes its bar, as the home page does.
    std::unique_ptr<RunBarModel> barFor(const QString &slug)
    {
        // The slug must be in the catalogue for the tool to be found. Selecting comes before the
        // bar is made, so the bar starts with its tool already chosen.
        m_model->setSelected(m_model->tool(slug));
        auto bar = std::make_unique<RunBarModel>(*m_model);
        // The bar's own list of engine tools, separate from m_engine.listed, which the engine
        // reports to the runner. A test that really starts a run on the engine has to fill that
        // one itself.
        bar->setEngineTools({ QStringLiteral("local-tool") });
        bar->setSlug(slug);
        return bar;
    }

    // A job of the tool over the files, in the state the test gives it, shown by the bar.
    QUuid showJob(const QString &slug, const QList<QUrl> &inputs, const JobSpec &spec)
    {
        // Goes around the bar's own checks, so a job can be shown even for a tool or a number of
        // files the bar would refuse. The slug must exist, because the result of the lookup is
        // used without a test.
        m_runner->start(*m_model->tool(slug), inputs, {}, std::nullopt);
        // Relies on the runner putting its newest job at the front of the list.
        const QUuid id = m_runner->jobs().constFirst().id;
        QList<QUrl> outputs;
        // The names count from 1, so sizes { 500, 500 } give out1.jpg and out2.jpg with 500 bytes
        // each. They always end in .jpg, whatever the tool makes.
        for (qsizetype i = 0; i < spec.outputs.size(); ++i)
            outputs.append(makeFile(QStringLiteral("out%1.jpg").arg(i + 1), spec.outputs.at(i),
                                    spec.downloads ? QStringLiteral("Downloads") : QString()));
        m_runner->update(id, [&spec, &outputs](Runner::Job &job) {
            // The numbers are positions in the input list counted from 0 and must lie inside it: {
            // 0, 3 } of four inputs marks the first and the last.
            for (const int index : spec.failedInputs)
                job.failedInputs.append({ job.inputs.at(index), QStringLiteral("This file looks damaged.") });
            job.onServer = spec.onServer;
            job.kept = spec.kept;
            job.estimate = spec.estimate;
            switch (spec.kind) {
            case JobSpec::uploading:
                job.state = Runner::State::uploading(spec.progress);
                break;
            case JobSpec::working:
                job.state = Runner::State::working(spec.progress);
                break;
            case JobSpec::done:
                job.state = Runner::State::done(outputs);
                break;
            case JobSpec::failed:
                job.state = Runner::State::failed(spec.message);
                break;
            // Leaves the state as start() set it.
            case JobSpec::none:
                break;
            }
        });
        // The title is kept in the model under the job's id, not in the job. The map is copied,
        // extended and set again, so titles of other jobs survive.
        if (spec.title) {
            QMap<QUuid, QString> titles = m_model->jobTitles();
            titles.insert(id, *spec.title);
            m_model->setJobTitles(titles);
        }
        // Counts the inputs as sent, as a run started by the bar does; otherwise they would still
        // be taken for files waiting for the next batch. A slug that is not yet in the map starts
        // from 0.
        QMap<QString, qint64> sent = m_model->barSent();
        sent[slug] += inputs.size();
        m_model->setBarSent(sent);
        // Comes last, so that the state, the title and the count are in place when the bar turns
        // to the job.
        m_model->setBarJob(id);
        return id;
    }

private slots:
    // Sets what is shared by the whole process, once: the service, the network access, the browser
    // and the file opener. If the service does not start, its message becomes the failure text.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        API::setNetwork(&m_network);
        Workspace::setShared(&m_browser);
        // The three callbacks are, in order, for opening a file, for showing a single file and for
        // showing several as one selection. Each only records, so a test can tell which way was
        // taken.
        m_opener = std::make_unique<FileOpener>([this](const QUrl &url) { m_opened.append(url); },
                                                [this](const QUrl &url) { m_revealed.append(url); },
                                                [this](const QList<QUrl> &files) { m_selections.append(files); });
        FileOpener::setShared(m_opener.get());
    }

    // The defaults outlast a test, so a preset stored by one test would otherwise be the selected
    // preset of the next.
    void init()
    {
        for (const QString &key : { QStringLiteral("toolPrefs"), QStringLiteral("recentRuns") })
            m_fixture.defaults().remove(key);
        // An empty store for each test. The old one can be replaced here because cleanup() has
        // already dropped the session that used it.
        m_secrets = std::make_unique<MemorySecretStore>();
        SecretStore::setShared(m_secrets.get());
        m_files = std::make_unique<QTemporaryDir>();
        // Only this list is cleared here. The engine's cancelled ids go in cleanup(), after the
        // runs that look for them have ended.
        m_engine.listed.clear();
        m_opened.clear();
        m_revealed.clear();
        m_selections.clear();
    }

    void cleanup()
    {
        // Must come before the ids are cleared: a held run that no longer found its id would keep
        // polling.
        dropModel();
        m_engine.cancelled.clear();
    }

    // The opener belongs to this object, so the shared pointer is taken back before the object
    // goes.
    void cleanupTestCase() { FileOpener::setShared(nullptr); }

    // One row for each thing the bar can show. The controls column holds the control names in
    // their order, joined by spaces. Unless a row says otherwise the two inputs have 1000 bytes
    // each, which is where the "2 KB" comes from.
    void states_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<Sign>("sign");
        QTest::addColumn<int>("files");
        QTest::addColumn<JobSpec>("job");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("controls");

        using B = RunBarModel;
        // For rows without a job: its kind is none, so states() leaves the bar without one.
        const JobSpec none;
        const QString ready = QStringLiteral("options run");
        QTest::newRow("ready, server, no options")
            << "plain-server" << Sign::in << 2 << none << int(B::Ready) << "plain-server"
            << "Runs on our server. Results land next to your files." << ready;
        QTest::newRow("ready, server, options")
            << "resize-image" << Sign::in << 2 << none << int(B::Ready) << "resize-image"
            << "On our server, with the recommended settings. Click Options to change them." << ready;
        QTest::newRow("ready, this machine, no options")
            << "local-tool" << Sign::in << 2 << none << int(B::Ready) << "local-tool"
            << "Runs on this computer. Your files don't leave it." << ready;
        QTest::newRow("ready on this machine while signed out")
            << "local-tool" << Sign::out << 1 << none << int(B::Ready) << "local-tool"
            << "Runs on this computer. Your files don't leave it." << ready;
        // With no files staged, the call to choose some takes the place of the sentence about
        // where the tool runs, also for a tool that has options.
        QTest::newRow("ready, AI, options") << "ai-tool" << Sign::in << 0 << none << int(B::Ready) << "ai-tool"
                                            << "Open it to choose files." << ready;
        QTest::newRow("ready, no files") << "plain-server" << Sign::in << 0 << none << int(B::Ready) << "plain-server"
                                         << "Open it to choose files." << ready;
        // The catalogue entry has the mode "server", yet no sign-in is asked for, because the
        // editor works on this computer.
        QTest::newRow("editor signed out is ready")
            << "edit-image" << Sign::out << 1 << none << int(B::Ready) << "edit-image"
            << "Runs on this computer. Your files don't leave it." << ready;
        QTest::newRow("signed out") << "plain-server" << Sign::out << 2 << none << int(B::SignedOut) << "plain-server"
                                    << "Runs on our server: sign in first. A free account is enough."
                                    << "options signIn";

        JobSpec upload { .kind = JobSpec::uploading, .progress = 0.1, .onServer = true };
        QTest::newRow("running on the server")
            << "plain-server" << Sign::in << 2 << upload << int(B::Running) << "plain-server…"
            << "Sending to our server, then working."
            << "cancel";
        // Here onServer stays false, so the text must say that the files do not leave the
        // computer.
        JobSpec local { .kind = JobSpec::working, .progress = 0.3 };
        QTest::newRow("running on this machine")
            << "local-tool" << Sign::in << 2 << local << int(B::Running) << "local-tool…"
            << "Working on this computer. Your files don't leave it."
            << "cancel";

        const QString results = QStringLiteral("reveal open continue");
        // Every rule runs twice, with the results beside the originals and in another folder. Only
        // the sentence about the place may differ; the suffix keeps the row names distinct.
        for (const bool downloads : { false, true }) {
            const QString place
                = downloads ? QStringLiteral("Saved to Downloads.") : QStringLiteral("Saved next to the originals.");
            const char *where = downloads ? ", in Downloads" : "";
            JobSpec done { .kind = JobSpec::done, .downloads = downloads };

            // One result and one file left alone: as soon as something was kept, the text counts
            // files and gives no sizes.
            JobSpec rule2 = done;
            rule2.outputs = { 500 };
            rule2.kept = 1;
            QTest::addRow("done rule 2%s", where)
                << "plain-server" << Sign::in << 2 << rule2 << int(B::Done) << "plain-server: done"
                << (downloads ? "1 saved to Downloads. 1 already as small as it gets, left as is."
                              : "1 saved next to the originals. 1 already as small as it gets, left as is.")
                << results;
            // Two inputs of 1000 bytes became two results of 500, so 2 KB → 1 KB, and the kept
            // estimate of 900 stands beside the real total.
            JobSpec rule3 = done;
            rule3.outputs = { 500, 500 };
            rule3.estimate = 900;
            QTest::addRow("done rule 3%s", where)
                << "plain-server" << Sign::in << 2 << rule3 << int(B::Done) << "plain-server: done"
                << "2 KB → 1 KB (estimated ≈ 900 bytes). " + place << results;
            // A single result is shown by its name and its own size; 3000 bytes read as 3 KB.
            JobSpec rule4 = done;
            rule4.outputs = { 3000 };
            QTest::addRow("done rule 4%s", where)
                << "plain-server" << Sign::in << 2 << rule4 << int(B::Done) << "plain-server: done"
                << "out1.jpg · 3 KB. " + place << results;
            // The sizes of rule 3 without an estimate: the number of files takes its place in
            // front of the sizes.
            JobSpec rule5 = done;
            rule5.outputs = { 500, 500 };
            QTest::addRow("done rule 5%s", where)
                << "plain-server" << Sign::in << 2 << rule5 << int(B::Done) << "plain-server: done"
                << "2 files, 2 KB → 1 KB. " + place << results;
            // The results total 3000 bytes against 2000 before. As nothing was saved, the sizes
            // are left out and only the count remains.
            JobSpec rule6 = done;
            rule6.outputs = { 1500, 1500 };
            QTest::addRow("done rule 6%s", where)
                << "plain-server" << Sign::in << 2 << rule6 << int(B::Done) << "plain-server: done"
                << "2 files. " + place << results;
            // Still carries the estimate of 900, but 3000 bytes of results are more than the 2000
            // of the inputs, so neither the sizes nor the estimate may appear.
            JobSpec larger = rule3;
            larger.outputs = { 1500, 1500 };
            QTest::addRow("done, estimate but larger results%s", where)
                << "plain-server" << Sign::in << 2 << larger << int(B::Done) << "plain-server: done"
                << "2 files. " + place << results;
        }
        // Both inputs were kept and nothing was made, so there is nothing to open or to continue
        // with: those two controls give way to OK.
        JobSpec rule1 { .kind = JobSpec::done, .kept = 2 };
        QTest::newRow("done rule 1") << "plain-server" << Sign::in << 2 << rule1 << int(B::Done)
                                     << "Already as small as it gets"
                                     << "Compressing wouldn't make them smaller, so your files were left as they are."
                                     << "reveal ok";
        // The line break in the message must reach the subtitle unchanged; failed is the one state
        // with two subtitle lines.
        JobSpec failed { .kind = JobSpec::failed, .message = QStringLiteral("The file is damaged.\nTry another.") };
        QTest::newRow("failed") << "plain-server" << Sign::in << 2 << failed << int(B::Failed)
                                << "plain-server didn't work"
                                << "The file is damaged.\nTry another."
                                << "retry";
        JobSpec converted { .kind = JobSpec::done, .outputs = { 3000 }, .title = QStringLiteral("To PNG") };
        QTest::newRow("a conversion's title")
            << "plain-server" << Sign::in << 2 << converted << int(B::Done) << "To PNG: done"
            << "out1.jpg · 3 KB. Saved next to the originals." << results;
        // onServer is left false here, and an upload must still be described as going to the
        // server.
        JobSpec convertRunning { .kind = JobSpec::uploading, .title = QStringLiteral("To PNG") };
        QTest::newRow("a conversion running")
            << "plain-server" << Sign::in << 2 << convertRunning << int(B::Running) << "To PNG…"
            << "Sending to our server, then working."
            << "cancel";
    }

    // Builds the situation of one row and compares everything the bar shows. The job, if there is
    // one, comes after the bar, so these rows also check that the bar follows a job set later.
    void states()
    {
        QFETCH(QString, slug);
        QFETCH(Sign, sign);
        QFETCH(int, files);
        QFETCH(JobSpec, job);
        QFETCH(int, state);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, controls);

        makeModel(sign);
        // The files must match what the tool accepts, since the bar leaves others out of its
        // batch.
        const QString extension = m_model->tool(slug)->accept.contains(QStringLiteral(".pdf")) ? "pdf" : "jpg";
        const QList<QUrl> staged = stage(extension, files);
        // Set before any run is started, so that the job of local-tool can be taken by the holding
        // engine.
        m_engine.listed = { QStringLiteral("local-tool") };
        auto bar = barFor(slug);
        if (job.kind != JobSpec::none)
            showJob(slug, staged, job);

        QCOMPARE(bar->state(), state);
        QCOMPARE(bar->title(), title);
        QCOMPARE(bar->subtitle(), subtitle);
        QCOMPARE(bar->controls().join(QLatin1Char(' ')), controls);
        QCOMPARE(bar->subtitleLines(), state == RunBarModel::Failed ? 2 : 1);
        if (state == RunBarModel::SignedOut)
            QCOMPARE(bar->signInText(), QStringLiteral("Sign in"));
        if (state == RunBarModel::Done)
            QCOMPARE(bar->tileSymbol(), QStringLiteral("checkmark"));
        if (state == RunBarModel::Failed)
            QCOMPARE(bar->tileSymbol(), QStringLiteral("exclamationmark"));
    }

    // A run that went on without files that failed measures only the files that made a
    // result or were kept, and says beside its title how many failed.
    void doneWithFailedFiles_data()
    {
        // The inputs have 1000 bytes each. An expected size before the run that counted the failed
        // files too would be visibly larger.
        QTest::addColumn<int>("files");
        QTest::addColumn<JobSpec>("job");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("failures");
        const JobSpec done { .kind = JobSpec::done };
        // The second input failed, which leaves one result, so the text is the one for a single
        // file, with its name and 250 bytes.
        JobSpec oneOfTwo = done;
        oneOfTwo.outputs = { 250 };
        oneOfTwo.failedInputs = { 1 };
        QTest::newRow("a good and a damaged one")
            << 2 << oneOfTwo << "out1.jpg · 250 bytes. Saved next to the originals."
            << "1 file didn't work";
        // The first and the last of four failed. The two others weigh 2000 bytes and became 2 ×
        // 250, so 2 KB → 500 bytes; with the failed ones counted it would start from 4 KB.
        JobSpec twoOfFour = done;
        twoOfFour.outputs = { 250, 250 };
        twoOfFour.failedInputs = { 0, 3 };
        QTest::newRow("two of four damaged")
            << 4 << twoOfFour << "2 files, 2 KB → 500 bytes. Saved next to the originals."
            << "2 files didn't work";
        JobSpec estimated = twoOfFour;
        estimated.estimate = 400;
        QTest::newRow("two of four damaged, estimated")
            << 4 << estimated << "2 KB → 500 bytes (estimated ≈ 400 bytes). Saved next to the originals."
            << "2 files didn't work";
        // Without failures the text beside the title must be empty.
        JobSpec allWorked = done;
        allWorked.outputs = { 250, 250 };
        QTest::newRow("none failed") << 2 << allWorked << "2 files, 2 KB → 500 bytes. Saved next to the originals."
                                     << "";
    }

    void doneWithFailedFiles()
    {
        QFETCH(int, files);
        QFETCH(JobSpec, job);
        QFETCH(QString, subtitle);
        QFETCH(QString, failures);
        // The English table holds the sentence's singular.
        TableTranslator english;
        QVERIFY(english.use(QStringLiteral("en")));
        makeModel(Sign::in);
        const QList<QUrl> staged = stage(QStringLiteral("pdf"), files);
        auto bar = barFor(QStringLiteral("compress-pdf"));
        // The bar already exists here, so the texts below come from its reaction to the new job.
        showJob(QStringLiteral("compress-pdf"), staged, job);
        QCOMPARE(bar->state(), int(RunBarModel::Done));
        QCOMPARE(bar->title(), QStringLiteral("compress-pdf: done"));
        QCOMPARE(bar->subtitle(), subtitle);
        QCOMPARE(bar->failures(), failures);
    }

    // A sign-in turns the bar from "Sign in" into Run; waiting for the browser says so.
    void signInTurnsIntoRun()
    {
        // Follows one bar through the whole sign-in without making a new one, so it has to notice
        // each change of the session by itself.
        makeModel(Sign::out);
        stage(QStringLiteral("jpg"), 1);
        auto bar = barFor(QStringLiteral("plain-server"));
        QCOMPARE(bar->state(), int(RunBarModel::SignedOut));
        bar->signIn();
        // signIn() only sets things going; the new state arrives through the event loop and has to
        // be waited for.
        QTRY_COMPARE(m_session->state(), Session::State::signingIn);
        QCOMPARE(bar->signInText(), QStringLiteral("Waiting for Browser…"));
        QCOMPARE(bar->controls(), QStringList({ QStringLiteral("options"), QStringLiteral("signIn") }));
        QVERIFY(!m_browser.opened.isEmpty());
        // Plays the user's part: the service approves the page that was recorded instead of opened
        // and gives the callback the browser would have delivered.
        const std::optional<QString> callback = m_fixture.allowSignIn(m_browser.opened.last());
        QVERIFY(callback);
        TestCoro::await(m_session->handleCallback(*callback));
        QTRY_COMPARE(m_session->state(), Session::State::signedIn);
        QCOMPARE(bar->state(), int(RunBarModel::Ready));
        QCOMPARE(bar->controls(), QStringList({ QStringLiteral("options"), QStringLiteral("run") }));
    }

    // On the server the upload fills the first half of the line and the work the second: an upload
    // at 0.1 gives 0.1 / 2 = 0.05, and work at 0.1 gives 0.5 + 0.1 / 2 = 0.55. A local run shows
    // its progress as it is.
    void progress_data()
    {
        QTest::addColumn<JobSpec>("job");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<double>("line");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<QString>("percent");

        QTest::newRow("upload at 10%") << JobSpec { .kind = JobSpec::uploading, .progress = 0.1, .onServer = true }
                                       << "plain-server" << 0.05 << false << "5%";
        // At 0 the line still shows 2%, so the bar does not look empty after a start.
        QTest::newRow("upload not begun")
            << JobSpec { .kind = JobSpec::uploading, .onServer = true } << "plain-server" << 0.02 << false << "2%";
        QTest::newRow("server work at 10%") << JobSpec { .kind = JobSpec::working, .progress = 0.1, .onServer = true }
                                            << "plain-server" << 0.55 << false << "55%";
        // Computed plainly, 0.5 + 0.001 / 2 is 0.5005; the second half has its own lower bound of
        // 0.51.
        QTest::newRow("server work just begun")
            << JobSpec { .kind = JobSpec::working, .progress = 0.001, .onServer = true } << "plain-server" << 0.51
            << false << "51%";
        // A local run may never report progress, so until a first value arrives there is a spinner
        // and no percentage beside the short line.
        QTest::newRow("local run that reported nothing")
            << JobSpec { .kind = JobSpec::working } << "local-tool" << 0.02 << true << "";
        // 0.29 × 100 is slightly below 29 in floating point, so a percentage cut off instead of
        // rounded would read 28%.
        QTest::newRow("local run at 29%")
            << JobSpec { .kind = JobSpec::working, .progress = 0.29 } << "local-tool" << 0.29 << false << "29%";
        // A line of -1 means that there is no progress to show.
        QTest::newRow("done") << JobSpec { .kind = JobSpec::done, .outputs = { 10 } } << "plain-server" << -1.0 << false
                              << "";
    }

    void progress()
    {
        QFETCH(JobSpec, job);
        QFETCH(QString, slug);
        QFETCH(double, line);
        QFETCH(bool, spinner);
        QFETCH(QString, percent);

        makeModel(Sign::in);
        m_engine.listed = { QStringLiteral("local-tool") };
        const QList<QUrl> staged = stage(QStringLiteral("jpg"), 1);
        auto bar = barFor(slug);
        showJob(slug, staged, job);
        // QCOMPARE allows doubles a tiny relative difference, so the sums behind 0.05 and 0.55
        // need not match to the last bit.
        QCOMPARE(bar->progress(), line);
        QCOMPARE(bar->spinner(), spinner);
        QCOMPARE(bar->percent(), percent);
    }

    // 45 images and a limit of 30, before, during and after the run.
    void limitNoticeAndCount()
    {
        makeModel(Sign::in);
        const QList<QUrl> staged = stage(QStringLiteral("jpg"), 45, 10);
        auto bar = barFor(QStringLiteral("plain-server"));
        const Tool tool = *m_model->tool(QStringLiteral("plain-server"));
        // The account's limit for pictures wins over the tool's own maximum of 100.
        QCOMPARE(bar->limit(), 30);
        QCOMPARE(bar->batch(), staged.mid(0, 30));
        // Of 45 staged files 30 fit into the batch, which leaves 15.
        QCOMPARE(bar->overflow(), 15);
        QCOMPARE(bar->countText(), QStringLiteral("· 30 files"));
        QCOMPARE(bar->notice(), batchNotice(tool, 30, 15));
        QVERIFY(bar->notice().contains(QStringLiteral("15 more are waiting")));

        // The slug is listed only now, right before the run, so that the job can stay with the
        // holding engine and be seen as running.
        m_engine.listed = { QStringLiteral("plain-server") };
        bar->runBatch();
        QCOMPARE(m_model->barSent().value(QStringLiteral("plain-server")), 30);
        const std::optional<Runner::Job> job = bar->job();
        QVERIFY(job);
        QCOMPARE(job->inputs, staged.mid(0, 30));
        QCOMPARE(bar->state(), int(RunBarModel::Running));
        // During the run the notice is gone and the count turns to the files still waiting: 45 -
        // 30 = 15.
        QCOMPARE(bar->notice(), QString());
        QCOMPARE(bar->countText(), QStringLiteral("· 15 files"));

        // The test ends the run itself, with an input serving as the result, as only the existence
        // of a result matters here.
        m_runner->update(job->id, [](Runner::Job &done) { done.state = Runner::State::done({ done.inputs.first() }); });
        QCOMPARE(bar->state(), int(RunBarModel::Done));
        // The 15 files that wait are below the limit of 30, so nothing is over it any more. They
        // show up only in the button for the next batch.
        QCOMPARE(bar->overflow(), 0);
        QCOMPARE(bar->notice(), QString());
        QCOMPARE(bar->countText(), QString());
        QCOMPARE(bar->controls().last(), QStringLiteral("runNext"));
        QCOMPARE(bar->runNextText(), QStringLiteral("Run the next 15"));
    }

    void limits_data()
    {
        // Every row is checked against the same 45 files, 40 pictures and 5 text files. The limit
        // says how many a run may take, and the batch how many of the staged files it would really
        // take.
        QTest::addColumn<Sign>("sign");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("batch");

        QTest::newRow("account limit") << Sign::in << "plain-server" << 30 << 30;
        QTest::newRow("maxFiles 1") << Sign::in << "single-image" << 1 << 1;
        QTest::newRow("maxFiles 0 still takes one") << Sign::in << "zero-image" << 1 << 1;
        QTest::newRow("signed out") << Sign::out << "plain-server" << 30 << 30;
        // No staged file is a PDF, so the batch is empty although ten would be allowed.
        QTest::newRow("signed out, PDF") << Sign::out << "compress-pdf" << 10 << 0;
        // With no limit from the account the tool's 100 applies, and the batch is every picture:
        // 40, without the text files.
        QTest::newRow("without batch limits") << Sign::inWithoutBatchLimits << "plain-server" << 100 << 40;
        QTest::newRow("without batch limits, maxFiles 1") << Sign::inWithoutBatchLimits << "single-image" << 1 << 1;
        QTest::newRow("\"*\" takes every file") << Sign::inWithoutBatchLimits << "zip-files" << 100 << 45;
    }

    void limits()
    {
        QFETCH(Sign, sign);
        QFETCH(QString, slug);
        QFETCH(int, limit);
        QFETCH(int, batch);

        // The staged list goes past the picture limit of 30 and mixes in files that image tools do
        // not accept, so cutting and filtering are both tested.
        makeModel(sign);
        QList<QUrl> staged;
        for (int i = 0; i < 40; ++i)
            staged.append(makeFile(QStringLiteral("in%1.jpg").arg(i), 10));
        for (int i = 0; i < 5; ++i)
            staged.append(makeFile(QStringLiteral("notes%1.txt").arg(i), 10));
        m_model->setStaged(staged);
        auto bar = barFor(slug);
        QCOMPARE(bar->limit(), limit);
        QCOMPARE(bar->batch().size(), batch);
    }

    // The files column is what is staged and run is how many of them the job took, so the
    // difference waits. The last column is the text of the third control, or empty when there is
    // none.
    void doneControls_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("run");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("resultName");
        QTest::addColumn<QString>("controls");
        QTest::addColumn<QString>("third");

        QTest::newRow("nothing waiting") << "compress-pdf" << 2 << 2 << false << "out.pdf"
                                         << "reveal open continue"
                                         << "Continue with the results";
        QTest::newRow("nothing waiting, compact") << "compress-pdf" << 2 << 2 << true << "out.pdf"
                                                  << "reveal open continue"
                                                  << "Continue";
        // One file of three is left, and the text then says "the last one" instead of giving a
        // number.
        QTest::newRow("files waiting") << "compress-pdf" << 3 << 2 << false << "out.pdf"
                                       << "reveal open runNext"
                                       << "Run the last one";
        // For the join tool a waiting file does not bring up the next run; the result is offered
        // for continuing as if nothing waited.
        QTest::newRow("join tool with files waiting") << "merge-pdf" << 3 << 2 << false << "out.pdf"
                                                      << "reveal open continue"
                                                      << "Continue with the results";
        // The catalogue's zip-files accepts "*", but a tool that takes anything does not count
        // here, so Continue must be missing.
        QTest::newRow("results no tool takes") << "compress-pdf" << 2 << 2 << false << "out.xyz"
                                               << "reveal open"
                                               << "";
    }

    void doneControls()
    {
        QFETCH(QString, slug);
        QFETCH(int, files);
        QFETCH(int, run);
        QFETCH(bool, compact);
        QFETCH(QString, resultName);
        QFETCH(QString, controls);
        QFETCH(QString, third);

        makeModel(Sign::in);
        const QList<QUrl> staged = stage(QStringLiteral("pdf"), files);
        auto bar = barFor(slug);
        bar->setCompact(compact);
        // Started without results, because showJob() would name them .jpg, and this test depends
        // on the extension of the result.
        const QUuid id = showJob(slug, staged.mid(0, run), JobSpec { .kind = JobSpec::uploading });
        const QUrl result = makeFile(resultName, 10);
        m_runner->update(id, [&result](Runner::Job &job) { job.state = Runner::State::done({ result }); });
        QCOMPARE(bar->controls().join(QLatin1Char(' ')), controls);
        QCOMPARE(bar->revealAsSymbol(), compact);
        // The third place holds either the next run or Continue, so the text is read from
        // whichever is there.
        QCOMPARE(bar->controls().contains(QStringLiteral("runNext")) ? bar->runNextText() : bar->continueText(), third);
    }

    // Three files are staged in each row, and run tells how many of them failed with the job. What
    // matters is whether PDFs are involved, either in the failed run or among those waiting.
    void recoveryTools_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("run");
        QTest::addColumn<QStringList>("offered");

        QTest::newRow("two") << "compress-pdf"
                             << "pdf" << false << 1 << QStringList { "repair-pdf", "unlock-pdf" };
        // The compact bar has room for one offer and keeps the first.
        QTest::newRow("compact, one") << "compress-pdf"
                                      << "pdf" << true << 1 << QStringList { "repair-pdf" };
        // A repair that failed must not offer itself again.
        QTest::newRow("own slug left out") << "repair-pdf"
                                           << "pdf" << false << 1 << QStringList { "unlock-pdf" };
        QTest::newRow("no PDF waiting") << "plain-server"
                                        << "jpg" << false << 1 << QStringList {};
        // An ordinary failure: every file went into the run and none waits.
        QTest::newRow("all PDFs failed") << "compress-pdf"
                                         << "pdf" << false << 3 << QStringList { "repair-pdf", "unlock-pdf" };
        QTest::newRow("all pictures failed") << "plain-server"
                                             << "jpg" << false << 3 << QStringList {};
    }

    void recoveryTools()
    {
        QFETCH(QString, slug);
        QFETCH(QString, extension);
        QFETCH(bool, compact);
        QFETCH(int, run);
        QFETCH(QStringList, offered);

        makeModel(Sign::in);
        const QList<QUrl> staged = stage(extension, 3);
        auto bar = barFor(slug);
        bar->setCompact(compact);
        showJob(slug, staged.mid(0, run), JobSpec { .kind = JobSpec::failed, .message = QStringLiteral("Damaged.") });
        QStringList slugs;
        for (const QVariant &tool : bar->recoveryTools())
            slugs.append(tool.toMap().value(QStringLiteral("slug")).toString());
        QCOMPARE(slugs, offered);
        // The recovery control stands before Try again and appears only when there is a tool to
        // offer.
        const QStringList controls = offered.isEmpty()
            ? QStringList { QStringLiteral("retry") }
            : QStringList { QStringLiteral("recovery"), QStringLiteral("retry") };
        QCOMPARE(bar->controls(), controls);
        if (!offered.isEmpty()) {
            // Picking an offer moves the selection to that tool and lets go of the failed job, so
            // the bar can start afresh.
            bar->pickRecoveryTool(offered.first());
            QCOMPARE(m_model->selected()->slug, offered.first());
            QCOMPARE(m_model->barJob(), std::nullopt);
        }
    }

    // Each tool here lacks exactly one thing the bar needs in order to run it directly; accounts
    // and file types are in order.
    void runRefusals_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<int>("files");
        QTest::newRow("editor") << "edit-image" << 2;
        QTest::newRow("AI") << "ai-tool" << 2;
        QTest::newRow("required option without default") << "watermark-image" << 2;
        QTest::newRow("too few files") << "merge-pdf" << 1;
        QTest::newRow("no file") << "plain-server" << 0;
    }

    // A run the bar cannot start opens the tool's page and leaves the bookkeeping alone.
    void runRefusals()
    {
        QFETCH(QString, slug);
        QFETCH(int, files);

        makeModel(Sign::in);
        const QString extension = m_model->tool(slug)->accept.contains(QStringLiteral(".pdf")) ? "pdf" : "jpg";
        stage(extension, files);
        auto bar = barFor(slug);
        // Counted beforehand, so the later check is only about jobs that this call might have
        // added.
        const qsizetype jobs = m_runner->jobs().size();
        bar->runBatch();
        // Files that were not run must not be counted as sent, or the bar would leave them out of
        // the next batch.
        QCOMPARE(m_model->barSent(), (QMap<QString, qint64> {}));
        QCOMPARE(m_model->barJob(), std::nullopt);
        QCOMPARE(m_runner->jobs().size(), jobs);
        QCOMPARE(m_model->path().size(), 1);
        QCOMPARE(m_model->path().first().slug, slug);
    }

    // Signed out, a tool that only the server runs opens its page too.
    void signedOutRunOpensPage()
    {
        // The engine's list is empty after init(), so no local run can stand in for the server
        // here.
        makeModel(Sign::out);
        stage(QStringLiteral("jpg"), 1);
        auto bar = barFor(QStringLiteral("plain-server"));
        bar->runBatch();
        QCOMPARE(m_model->barJob(), std::nullopt);
        QCOMPARE(m_model->path().size(), 1);
    }

    // Preset chips, the estimate line, picking a preset, and the estimate kept with the
    // job only when the run took every file given.
    void presetsAndEstimate()
    {
        makeModel(Sign::in);
        QList<QUrl> staged;
        for (int i = 0; i < 2; ++i) {
            // Real pictures instead of makeFile()'s filler, because the estimator is expected to
            // give figures for them. The hues 0 and 90 make the two files differ.
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 90, 200, 200));
            const QString path = m_files->filePath(QStringLiteral("photo%1.jpg").arg(i));
            QVERIFY(image.save(path, "JPEG", 100));
            staged.append(QUrl::fromLocalFile(path));
        }
        m_model->setStaged(staged);
        auto bar = barFor(QStringLiteral("compress-image"));
        // Stays active until the test ends, so the changes caused by picking a preset are checked
        // against the model rules too and reported as test failures.
        QAbstractItemModelTester tester(bar->presets(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(bar->presetsShown());
        QVERIFY(bar->customShown());
        QCOMPARE(bar->customText(), QStringLiteral("Custom…"));
        QCOMPARE(bar->selectedPreset(), QStringLiteral("balanced"));
        // The rows are the two items; the custom entry has its own button.
        QCOMPARE(bar->presets()->rowCount(), 2);
        // This index is used again after a preset is picked, which works only as long as the model
        // is not reset in between.
        const QModelIndex smallest = bar->presets()->index(0);
        QCOMPARE(smallest.data(PresetChips::NameRole).toString(), QStringLiteral("Smallest"));
        QCOMPARE(smallest.data(PresetChips::HintRole).toString(), QStringLiteral("For mail"));
        QCOMPARE(bar->presets()->index(1).data(PresetChips::NameRole).toString(), QStringLiteral("Balanced"));
        QVERIFY(bar->presets()->index(1).data(PresetChips::SelectedRole).toBool());

        // Estimates are worked out in the background. The test waits first for the figure and then
        // for the end of the work, so the figure read below cannot change any more.
        QTRY_VERIFY(bar->estimator().figures().contains(QStringLiteral("balanced")));
        QTRY_VERIFY(!bar->estimator().working());
        const SizeFigure figure = bar->estimator().figures().value(QStringLiteral("balanced"));
        QCOMPARE(bar->subtitle(), QStringLiteral("Balanced: %1 (estimate).").arg(figure.longText()));
        QCOMPARE(bar->presets()->index(1).data(PresetChips::EstimateRole).toString(), figure.shortText());
        QCOMPARE(bar->presets()->index(1).data(PresetChips::ToneRole).toInt(), int(PresetChips::OnSelected));

        // Picking a preset stores it and the bar follows, rows in place.
        QSignalSpy reset(bar->presets(), &QAbstractItemModel::modelReset);
        // The spy above must already be listening. Picking should change only the data of the
        // rows, since a reset would make the view build its chips anew.
        bar->pickPreset(QStringLiteral("smallest"));
        QCOMPARE(m_model->prefs(*m_model->tool(QStringLiteral("compress-image"))).value(QStringLiteral("level")),
                 QStringLiteral("smallest"));
        QCOMPARE(bar->selectedPreset(), QStringLiteral("smallest"));
        QVERIFY(smallest.data(PresetChips::SelectedRole).toBool());
        QCOMPARE(reset.size(), 0);
        // The figure for the newly chosen preset may still be on its way, so the subtitle is
        // waited for.
        QTRY_VERIFY(bar->subtitle().startsWith(QStringLiteral("Smallest: ")));

        // All files run: the job keeps the estimate of its preset.
        const SizeFigure chosen = bar->estimator().figures().value(QStringLiteral("smallest"));
        m_engine.listed = { QStringLiteral("compress-image") };
        bar->runBatch();
        QVERIFY(bar->job());
        // The job keeps the figure for the size afterwards, which the done text later sets beside
        // the real size.
        QCOMPARE(bar->job()->estimate, std::optional<qint64>(chosen.after));
        QVERIFY(!bar->presetsShown());
    }

    void estimateNotStoredWhenCut()
    {
        makeModel(Sign::in);
        QList<QUrl> staged;
        // One picture more than the account's limit of 30 is enough for the run to be cut.
        for (int i = 0; i < 31; ++i) {
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 10, 200, 200));
            const QString path = m_files->filePath(QStringLiteral("photo%1.jpg").arg(i));
            QVERIFY(image.save(path, "JPEG", 100));
            staged.append(QUrl::fromLocalFile(path));
        }
        m_model->setStaged(staged);
        auto bar = barFor(QStringLiteral("compress-image"));
        QTRY_VERIFY(bar->estimator().figures().contains(QStringLiteral("balanced")));
        m_engine.listed = { QStringLiteral("compress-image") };
        // Passes all 31 files explicitly. runBatch() would offer only its batch of 30, and the
        // case of a shortened list would not come up.
        bar->run(staged);
        QVERIFY(bar->job());
        QCOMPARE(bar->job()->inputs.size(), 30);
        // An estimate made for more files than were run would be wrong beside the results, so none
        // is kept.
        QCOMPARE(bar->job()->estimate, std::nullopt);
    }

    // Try again runs the failed files again, the files waiting after them stay waiting.
    void tryAgainRunsTheFailedFiles()
    {
        makeModel(Sign::in);
        // The limit for PDFs is 10, so two of the twelve files stay behind.
        const QList<QUrl> staged = stage(QStringLiteral("pdf"), 12);
        m_engine.listed = { QStringLiteral("compress-pdf") };
        auto bar = barFor(QStringLiteral("compress-pdf"));
        bar->runBatch();
        const QUuid first = bar->job()->id;
        QCOMPARE(bar->job()->inputs, staged.mid(0, 10));
        // Sets the failure from outside, as the holding engine would never report one.
        m_runner->update(first, [](Runner::Job &job) { job.state = Runner::State::failed(QStringLiteral("No.")); });
        QCOMPARE(bar->state(), int(RunBarModel::Failed));
        bar->retry();
        QVERIFY(bar->job());
        QVERIFY(bar->job()->id != first);
        QCOMPARE(bar->job()->inputs, staged.mid(0, 10));
        // Still 10 and not 20: the repeated files are not counted twice, so the two waiting files
        // remain next in line.
        QCOMPARE(m_model->barSent().value(QStringLiteral("compress-pdf")), 10);
    }

    // A quick conversion's job is only cleared by Try again.
    void tryAgainClearsAConversion()
    {
        makeModel(Sign::in);
        const QList<QUrl> staged = stage(QStringLiteral("jpg"), 2);
        auto bar = barFor(QStringLiteral("plain-server"));
        // The recorded title is all that marks this job as a quick conversion; the tool and the
        // inputs are those of an ordinary run.
        showJob(
            QStringLiteral("plain-server"), staged,
            JobSpec { .kind = JobSpec::failed, .message = QStringLiteral("No."), .title = QStringLiteral("To PNG") });
        const qsizetype jobs = m_runner->jobs().size();
        bar->retry();
        QCOMPARE(m_model->barJob(), std::nullopt);
        // No new job: running the tool again with its own settings would not repeat the
        // conversion.
        QCOMPARE(m_runner->jobs().size(), jobs);
        QCOMPARE(bar->state(), int(RunBarModel::Ready));
    }

    // Cancel returns to the ready state at once; the job stays cancelled and its files
    // stay counted.
    void cancelLeavesAtOnce()
    {
        makeModel(Sign::in);
        stage(QStringLiteral("jpg"), 3);
        m_engine.listed = { QStringLiteral("plain-server") };
        auto bar = barFor(QStringLiteral("plain-server"));
        bar->runBatch();
        // Taken before cancel(), because afterwards the bar has no job to ask for it.
        const QUuid id = bar->job()->id;
        bar->cancel();
        // Checked without giving the event loop a turn. The engine notices the cancellation only
        // at its next look, and the bar must not wait for that.
        QCOMPARE(m_model->barJob(), std::nullopt);
        QCOMPARE(bar->state(), int(RunBarModel::Ready));
        QCOMPARE(m_runner->job(id)->state.message, QStringLiteral("Cancelled."));
        QVERIFY(m_runner->cancelled().contains(id));
        QCOMPARE(m_model->barSent().value(QStringLiteral("plain-server")), 3);
        // All three files are still staged but counted as sent, so none is left for another run.
        QCOMPARE(bar->batch(), QList<QUrl> {});
    }

    // A bar that leaves keeps what it showed while the model moves on, whether the page
    // sends it away or its own OK or Continue does: the cleared job, the new deck and a
    // sign-out reach no bar on its way out.
    void leavingBarKeepsWhatItShowed_data()
    {
        // The three ways a bar can be sent off. Each must end with the job cleared and the bar
        // marked as leaving exactly once.
        QTest::addColumn<QString>("how");
        QTest::newRow("the selection moved on") << "page";
        QTest::newRow("OK") << "ok";
        QTest::newRow("Continue") << "continue";
    }

    void leavingBarKeepsWhatItShowed()
    {
        QFETCH(QString, how);

        makeModel(Sign::in);
        const QList<QUrl> staged = stage(QStringLiteral("pdf"), 2);
        auto bar = barFor(QStringLiteral("compress-pdf"));
        const QUrl result = makeFile(QStringLiteral("small.pdf"), 10);
        showJob(QStringLiteral("compress-pdf"), staged, JobSpec { .kind = JobSpec::uploading });
        m_runner->update(*m_model->barJob(), [&](Runner::Job &job) { job.state = Runner::State::done({ result }); });
        QCOMPARE(bar->state(), int(RunBarModel::Done));
        // Taken while the job is still shown, for comparison after everything behind the bar has
        // changed.
        const QString title = bar->title();
        const QString subtitle = bar->subtitle();
        const QStringList controls = bar->controls();

        QSignalSpy leaving(bar.get(), &RunBarModel::leavingChanged);
        QSignalSpy view(bar.get(), &RunBarModel::viewChanged);
        if (how == "page") {
            // The page has to mark the bar as leaving before it clears the job; the other way
            // round the bar would first switch to its ready state.
            bar->setLeaving(true);
            m_model->setBarJob(std::nullopt);
            m_model->setSelected(std::nullopt);
        } else if (how == "ok") {
            bar->dismiss();
            QCOMPARE(m_model->selected(), std::nullopt);
        } else {
            bar->continueWithResults();
            // Continue makes the results the new staged files, a change that the bar on its way
            // out must not show either.
            QCOMPARE(m_model->staged(), QList<QUrl> { result });
        }
        QCOMPARE(m_model->barJob(), std::nullopt);
        QVERIFY(bar->leaving());
        QCOMPARE(leaving.size(), 1);
        // Changes the deck and the account after the bar has left, two things a bar in use would
        // react to.
        m_model->setStaged(staged);
        TestCoro::await(m_session->signOut());
        // No change may have been announced since the spies were set up, not even one that ends in
        // the same values.
        QCOMPARE(view.size(), 0);
        QCOMPARE(bar->state(), int(RunBarModel::Done));
        QCOMPARE(bar->title(), title);
        QCOMPARE(bar->subtitle(), subtitle);
        QCOMPARE(bar->controls(), controls);
        // It never comes back.
        bar->setLeaving(false);
        QVERIFY(bar->leaving());
        QCOMPARE(leaving.size(), 1);
    }

    // Show in Finder, Open, OK and Continue.
    void resultActions()
    {
        makeModel(Sign::in);
        const QList<QUrl> staged = stage(QStringLiteral("pdf"), 2);
        auto bar = barFor(QStringLiteral("compress-pdf"));
        const QUrl result = makeFile(QStringLiteral("small.pdf"), 10);
        // A script stands for a result that must not be started: it is shown in its folder while
        // the PDF beside it is opened.
        const QUrl script = makeFile(QStringLiteral("run.sh"), 10);
        showJob(QStringLiteral("compress-pdf"), staged, JobSpec { .kind = JobSpec::uploading });
        m_runner->update(*m_model->barJob(), [&](Runner::Job &job) {
            job.state = Runner::State::done({ result, script });
        });
        // Every result is picked out, in one selection.
        bar->reveal();
        QCOMPARE(m_selections, QList<QList<QUrl>> { (QList<QUrl> { result, script }) });
        // Emptied so that the check further down sees only the second reveal.
        m_selections.clear();
        bar->openResults();
        QCOMPARE(m_opened, QList<QUrl> { result });
        QCOMPARE(m_revealed, QList<QUrl> { script });
        bar->continueWithResults();
        QCOMPARE(m_model->staged(), (QList<QUrl> { result, script }));
        QCOMPARE(m_model->barJob(), std::nullopt);

        // Nothing produced: Show in Finder shows the originals, OK closes the bar.
        m_revealed.clear();
        // Continue replaced the staged files with the results, so the originals and the tool are
        // put back before the second job.
        m_model->setStaged(staged);
        m_model->setSelected(m_model->tool(QStringLiteral("compress-pdf")));
        // Two files kept and no results, so reveal() has only the inputs to select.
        showJob(QStringLiteral("compress-pdf"), staged, JobSpec { .kind = JobSpec::done, .kept = 2 });
        bar->reveal();
        QCOMPARE(m_selections, QList<QList<QUrl>> { staged });
        bar->dismiss();
        QCOMPARE(m_model->barJob(), std::nullopt);
        QCOMPARE(m_model->selected(), std::nullopt);
    }
};

// The test class with Q_OBJECT is defined in this .cpp, so its moc file has to be included here,
// after the class.
LUMARO_GUI_TEST_MAIN(RunBarModelTest)
#include "runbarmodeltest.moc"
