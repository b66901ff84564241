/*
 * Drives the page of a single tool through its life: filling values, taking files, running,
 * showing the result and moving on to the next tool. Each test builds a tool, puts it in the
 * catalogue and opens it with page(), then acts through the page, the app model or the runner and
 * checks what the page shows. Runs go to an engine that the test steps: it waits for the progress
 * function, then sets finish or fail. init() replaces the models and clears the stored choices
 * before each test, while the engine object is shared and is reset there by hand.
 */
#include "toolpagemodel.h"
#include "idlealarm.h"

#include "appmodel.h"
#include "fileopener.h"
#include "pagecounts.h"
#include "secretstore.h"
#include "servicefixture.h"
#include "session.h"
#include "steppedengine.h"
#include "testenv.h"
#include "translator.h"
#include "updater.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

ToolOption option(const QString &key, const QString &type)
{
    ToolOption o;
    o.key = key;
    o.type = type;
    return o;
}

// Both options have a start value of their own: level takes its first choice, "low", and dpi its
// default, 150. A minFiles of 0 makes a tool that takes no files.
Tool makeTool(const QString &slug, qint64 minFiles = 1)
{
    Tool tool;
    tool.slug = slug;
    tool.name = tool.nameFr = QStringLiteral("Compress PDF");
    tool.family = QStringLiteral("pdf");
    tool.mode = QStringLiteral("server");
    tool.accept = { QStringLiteral(".pdf") };
    tool.minFiles = minFiles;
    tool.maxFiles = 20;
    ToolOption level = option(QStringLiteral("level"), QStringLiteral("select"));
    level.choices = QStringList { QStringLiteral("low"), QStringLiteral("high") };
    ToolOption dpi = option(QStringLiteral("dpi"), QStringLiteral("number"));
    dpi.defaultValue = JSONValue::fromNumber(150);
    tool.options = { level, dpi };
    return tool;
}

// Works on its own copy of the tool and returns it, so the caller's tool stays without presets.
// "small" is the default, and "custom" is held apart from the items.
Tool withPresets(Tool tool)
{
    ToolPresets presets;
    presets.key = QStringLiteral("preset");
    presets.defaultValue = QStringLiteral("small");
    ToolPresets::Item small;
    small.id = QStringLiteral("small");
    ToolPresets::Item tiny;
    tiny.id = QStringLiteral("tiny");
    presets.items = { small, tiny };
    ToolPresets::Item custom;
    custom.id = QStringLiteral("custom");
    presets.custom = custom;
    tool.presets = presets;
    return tool;
}

}

class ToolPageModelTest : public QObject {
    Q_OBJECT

    ServiceFixture m_fixture;
    QTemporaryDir m_dir;
    std::unique_ptr<MemorySecretStore> m_secrets;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Runner> m_runner;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<PageCounts> m_pages;
    SteppedEngine m_engine;

    // Creates a file of exactly the given size, since sizes decide the totals and savings that the
    // tests compare. Using a name again overwrites the earlier file.
    QUrl file(const QString &name, qint64 bytes)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || !f.resize(bytes))
            qFatal("cannot write %s", qPrintable(f.fileName()));
        return QUrl::fromLocalFile(f.fileName());
    }

    void useCatalogue(const QList<Tool> &tools) { m_model->setTools(tools); }

    // The page keeps hold of the app model and must go before it; as a local of the test it is
    // gone before the next init() replaces the model.
    std::unique_ptr<ToolPageModel> page(const Tool &tool)
    {
        auto model = std::make_unique<ToolPageModel>(*m_model, m_pages.get());
        // The deck calls used by the tests take no tool, so the tool is put on the app's path as
        // well as shown on the page.
        m_model->setPath({ tool });
        model->show(tool);
        return model;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The English singulars of the counting sentences.
        QVERIFY(installTranslations(QStringLiteral("en")));
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
    }

    void init()
    {
        // These keys are removed before the app model is built; choices stored by an earlier test
        // would otherwise turn up as start values.
        for (const QString &key :
             { QStringLiteral("toolPrefs"), QStringLiteral("recentRuns"), QStringLiteral("toolPrefsUnsent") })
            m_fixture.defaults().remove(key);
        m_secrets = std::make_unique<MemorySecretStore>();
        // The shared pointer doesn't own the store, so it has to be moved to the new one as soon
        // as the old one has been destroyed.
        SecretStore::setShared(m_secrets.get());
        // Destroyed first because it refers to the session, runner and updater, which are replaced
        // in the next lines.
        m_model.reset();
        m_session = std::make_unique<Session>(new IdleAlarm);
        m_runner = std::make_unique<Runner>(m_fixture.defaults());
        m_runner->setEngine(&m_engine);
        m_updater = std::make_unique<Updater>();
        m_model = std::make_unique<AppModel>(*m_session, *m_runner, *m_updater, m_fixture.defaults());
        // Set again for each test, because one of them empties the list. Tools that are not named
        // here, such as protect-pdf, don't count as local.
        m_engine.listed = { QStringLiteral("compress-pdf"), QStringLiteral("merge-pdf") };
        m_model->localSlugs = [this] {
            return m_engine.listed;
        };
        m_pages = std::make_unique<PageCounts>(nullptr);
        // The engine outlives a single test, so its results and cancelled ids are emptied here.
        // Its finish and fail flags need no reset, as each run clears them when it starts.
        m_engine.outputs = {};
        m_engine.cancelled.clear();
    }

    void cleanup()
    {
        m_runner->cancelAll();
        // Gives a cancelled run time to see the cancel, which the engine looks for every 5 ms, and
        // to end before the next test begins.
        QTest::qWait(20);
    }

    // Showing a page fills its values without storing anything: only the user's
    // choices are stored.
    void startUpFillIsNotStored()
    {
        const Tool tool = withPresets(makeTool(QStringLiteral("compress-pdf")));
        useCatalogue({ tool });
        // The spy is set up before the page opens, so a store made while the page is being shown
        // would be counted.
        QSignalSpy stored(m_model.get(), &AppModel::toolPrefsChanged);
        auto model = page(tool);
        // Three sources meet here: the first choice for level, the option's default for dpi and
        // the presets' default.
        QCOMPARE(model->values(), (OptionValues { { "level", "low" }, { "dpi", "150" }, { "preset", "small" } }));
        QCOMPARE(stored.count(), 0);
        QVERIFY(!m_fixture.defaults().contains(QStringLiteral("toolPrefs")));
    }

    // A page opened before the engine lists its tool follows the list when it comes:
    // signed out, it stops asking to sign in for a tool of this computer.
    void followsTheLocalTools()
    {
        const Tool tool = makeTool(QStringLiteral("rotate-pdf"));
        useCatalogue({ tool });
        m_engine.listed = {};
        // A file is put in place first, so that signing in is the one thing that stands between
        // this page and "ready".
        m_runner->setInputs(tool.slug, { file(QStringLiteral("a.pdf"), 2000) });
        auto model = page(tool);
        QCOMPARE(model->runArea(), ToolPageRules::RunArea::signIn);

        QSignalSpy derived(model.get(), &ToolPageModel::derivedChanged);
        m_engine.listed = { tool.slug };
        // The page can't see that the engine's set has changed; it asks again on this signal,
        // which the test sends itself.
        emit m_model->localSlugsChanged();
        QCOMPARE(model->runArea(), ToolPageRules::RunArea::ready);
        QVERIFY(derived.count() > 0);

        // The way back is tested too: a tool that leaves the list asks for signing in again.
        m_engine.listed = {};
        emit m_model->localSlugsChanged();
        QCOMPARE(model->runArea(), ToolPageRules::RunArea::signIn);
    }

    void startUpFillReadsStoredValues()
    {
        const Tool tool = withPresets(makeTool(QStringLiteral("compress-pdf")));
        useCatalogue({ tool });
        m_model->setPrefs(tool, { { "level", "high" }, { "preset", "tiny" } });
        auto model = page(tool);
        // Stored values replace the start values key by key: dpi was not stored and keeps its
        // default of 150.
        QCOMPARE(model->values(), (OptionValues { { "level", "high" }, { "dpi", "150" }, { "preset", "tiny" } }));
    }

    // A preset pick is stored at once (merged into what is stored); the same pick
    // again stores nothing.
    void presetPickStoredAtOnce()
    {
        const Tool tool = withPresets(makeTool(QStringLiteral("compress-pdf")));
        useCatalogue({ tool });
        m_model->setPrefs(tool, { { "level", "high" } });
        auto model = page(tool);
        QSignalSpy stored(m_model.get(), &AppModel::toolPrefsChanged);
        model->setValue(QStringLiteral("preset"), QStringLiteral("tiny"));
        QCOMPARE(stored.count(), 1);
        // The pick is added to what was stored before. The page's filled-in dpi is not written
        // along with it, so a start value doesn't become a stored choice.
        QCOMPARE(m_model->prefs(tool), (OptionValues { { "level", "high" }, { "preset", "tiny" } }));
        model->setValue(QStringLiteral("preset"), QStringLiteral("tiny"));
        // An ordinary option changes the page but stores nothing at this point, unlike a preset;
        // the count stays at 1.
        model->setValue(QStringLiteral("level"), QStringLiteral("low"));
        QCOMPARE(stored.count(), 1);
    }

    void numberFilterInTheSetter()
    {
        const Tool tool = makeTool(QStringLiteral("compress-pdf"));
        useCatalogue({ tool });
        auto model = page(tool);
        QSignalSpy changed(model.get(), &ToolPageModel::valuesChanged);
        // The setter filters by the option's type: for a number the letter is dropped before the
        // value is held.
        model->setValue(QStringLiteral("dpi"), QStringLiteral("12a"));
        QCOMPARE(model->values().value("dpi"), QStringLiteral("12"));
        // The filtered text equals what is held: nothing changes.
        model->setValue(QStringLiteral("dpi"), QStringLiteral("1x2"));
        QCOMPARE(changed.count(), 1);
        // Other types keep what is typed.
        model->setValue(QStringLiteral("level"), QStringLiteral("12a"));
        QCOMPARE(model->values().value("level"), QStringLiteral("12a"));
    }

    // Rows are keyed by URL: a moved file moves its row.
    void inputRowsFollowTheRunner()
    {
        const Tool tool = makeTool(QStringLiteral("compress-pdf"));
        useCatalogue({ tool });
        auto model = page(tool);
        // The tester follows the model's signals and fails the test when rows change without the
        // matching begin and end calls.
        QAbstractItemModelTester tester(model->inputs(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QUrl a = file("a.pdf", 1000), b = file("b.pdf", 2000), c = file("c.pdf", 3000);
        m_model->addToDeck({ a, b, c });
        QCOMPARE(model->inputs()->files(), (QList<QUrl> { a, b, c }));
        QCOMPARE(model->countText(), QStringLiteral("3 files"));
        // Sizes use decimal units: 1000 + 2000 + 3000 bytes are 6 KB at 1000 bytes each.
        QCOMPARE(model->sizeText(), QStringLiteral("6 KB"));
        QSignalSpy moved(model->inputs(), &QAbstractItemModel::rowsMoved);
        QSignalSpy removed(model->inputs(), &QAbstractItemModel::rowsRemoved);
        // Takes the row at index 2 to index 0, so c comes first and a and b each move down by one.
        m_model->moveInDeck(2, 0);
        QCOMPARE(model->inputs()->files(), (QList<QUrl> { c, a, b }));
        QCOMPARE(moved.count(), 1);
        // The reorder has to arrive as a move. Removing and inserting the row would give the same
        // list, but a view would lose the row's item and state.
        QCOMPARE(removed.count(), 0);
        // The order shown to the user counts from 1, while the model's rows count from 0.
        QCOMPARE(model->inputs()->data(model->inputs()->index(0), InputListModel::OrderRole).toInt(), 1);
        m_runner->remove(a, tool.slug);
        QCOMPARE(model->inputs()->files(), (QList<QUrl> { c, b }));
        QCOMPARE(removed.count(), 1);
    }

    // A run on this machine from start to its done summary, with one row change per
    // progress report.
    void runToDone()
    {
        const Tool tool = makeTool(QStringLiteral("compress-pdf"));
        useCatalogue({ tool });
        auto model = page(tool);
        QAbstractItemModelTester tester(model->inputs(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QUrl a = file("big.pdf", 10000000);
        m_model->addToDeck({ a });
        QCOMPARE(model->runArea(), ToolPageRules::RunArea::ready);
        QCOMPARE(model->runButtonText(), QStringLiteral("Compress 1 file"));
        QVERIFY(!model->runDisabled());
        // The engine writes these files when the run finishes: half of the 10,000,000 bytes that
        // went in, which gives the "50% lighter" below.
        m_engine.outputs = { { QStringLiteral("big.pdf"), 5000000 } };
        model->run();
        QVERIFY(model->shownJob());
        // The page turns to "working" within run() itself, before the engine has reported
        // anything.
        QCOMPARE(model->runArea(), ToolPageRules::RunArea::working);
        QVERIFY(!model->formEnabled());
        QTRY_VERIFY(m_engine.progress);
        // Created once the run is under way, so that it counts the progress report and not the
        // changes made by the start.
        QSignalSpy rows(model->inputs(), &QAbstractItemModel::dataChanged);
        // Calls the function the engine was handed for this run. It is empty before the run starts
        // and after it ends, hence the wait above.
        m_engine.progress(0.4);
        QCOMPARE(rows.count(), 1);
        QCOMPARE(model->progressFraction(), 0.4);
        QCOMPARE(model->statusText(), QString::fromUtf8("Working on this computer…"));
        QCOMPARE(model->inputs()->data(model->inputs()->index(0), InputListModel::ProgressRole).toDouble(), 0.4);
        // Must come after the wait for progress: the engine clears this flag as a run begins, so
        // setting it earlier would be lost and the run would never finish.
        m_engine.finish = true;
        QTRY_COMPARE(model->runArea(), ToolPageRules::RunArea::done);
        QCOMPARE(model->doneTitle(), QStringLiteral("50% lighter"));
        QVERIFY(model->formEnabled());
        QCOMPARE(model->nextStepsHeading(), QStringLiteral("Next, maybe"));
        // A change of option after the run gives the run button back.
        model->setValue(QStringLiteral("level"), QStringLiteral("high"));
        QCOMPARE(model->runArea(), ToolPageRules::RunArea::ready);
        QVERIFY(!model->shownJob());
        // The run's values were stored when it started.
        QCOMPARE(m_model->prefs(tool).value("level"), QStringLiteral("low"));
    }

    // The done summary's Show in Finder picks out every result at once (or every kept
    // original when nothing new was made), Open opens each result, and dragging the
    // card carries the first result.
    void doneSummaryActsOnEveryResult_data()
    {
        QTest::addColumn<QList<qint64>>("made");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("revealed");
        QTest::addColumn<QString>("dragged");
        // A single joined entry means one call that reveals the three files together; three
        // separate calls would leave three entries. Opening is done file by file, so it has three.
        QTest::newRow("three results") << QList<qint64> { 400, 500, 600 }
                                       << QStringList { "a-small.pdf", "b-small.pdf", "c-small.pdf" }
                                       << QStringList { "a-small.pdf+b-small.pdf+c-small.pdf" }
                                       << QStringLiteral("a-small.pdf");
        // Results as large as their 1000-byte originals count as nothing new: none is opened or
        // dragged, and the originals are revealed instead.
        QTest::newRow("all kept") << QList<qint64> { 1000, 1000, 1000 } << QStringList {}
                                  << QStringList { "a.pdf+b.pdf+c.pdf" } << QString();
    }

    void doneSummaryActsOnEveryResult()
    {
        QFETCH(QList<qint64>, made);
        const Tool tool = makeTool(QStringLiteral("compress-pdf"));
        useCatalogue({ tool });
        auto model = page(tool);
        m_model->addToDeck({ file("a.pdf", 1000), file("b.pdf", 1000), file("c.pdf", 1000) });
        const QStringList names { "a-small.pdf", "b-small.pdf", "c-small.pdf" };
        // Names and sizes are matched by position, so a row may hold at most three sizes.
        for (int i = 0; i < made.size(); ++i)
            m_engine.outputs.append({ names.at(i), made.at(i) });

        QStringList opened;
        QStringList revealed;
        const auto joined = [](const QList<QUrl> &files) {
            QStringList list;
            for (const QUrl &url : files)
                list.append(url.fileName());
            // The plus sign keeps the files of one call together in one entry, which lets the test
            // tell one call from several.
            return list.join(QLatin1Char('+'));
        };
        // Takes the place of the desktop: the three functions open a file, reveal one file and
        // reveal several, and here they just note the names.
        FileOpener opener([&](const QUrl &url) { opened.append(url.fileName()); },
                          [&](const QUrl &url) { revealed.append(url.fileName()); },
                          [&](const QList<QUrl> &files) { revealed.append(joined(files)); });
        FileOpener::setShared(&opener);
        // The shared pointer leads to a local object. The guard puts it back even when a failing
        // check leaves the function early, so later tests don't reach a destroyed opener.
        const auto restore = qScopeGuard([] { FileOpener::setShared(nullptr); });

        model->run();
        QTRY_VERIFY(m_engine.progress);
        m_engine.finish = true;
        QTRY_COMPARE(model->runArea(), ToolPageRules::RunArea::done);
        model->openResults();
        model->revealResults();
        // QTEST compares with the column of that name in the current row, without fetching it
        // first.
        QTEST(opened, "opened");
        QTEST(revealed, "revealed");
        QTEST(model->dragFile().fileName(), "dragged");
    }

    void cancelKeepsTheJob()
    {
        const Tool tool = makeTool(QStringLiteral("compress-pdf"));
        useCatalogue({ tool });
        auto model = page(tool);
        m_model->addToDeck({ file("c.pdf", 100) });
        model->run();
        // The id is copied now, because cancelling empties the page's shown job.
        const QUuid id = *model->shownJob();
        // Waits until the engine holds the run, so that the cancel has a running job to reach.
        QTRY_VERIFY(m_engine.progress);
        model->cancelRun();
        QVERIFY(!model->shownJob());
        // The files stay in the deck after a cancel, so the page is ready to run again at once.
        QCOMPARE(model->runArea(), ToolPageRules::RunArea::ready);
        // A cancelled run is kept as a failed one. The runner's separate list of cancelled ids,
        // checked at the end, is what tells the two apart.
        QCOMPARE(m_runner->job(id)->state.kind, Runner::State::Case::failed);
        QCOMPARE(m_engine.cancelled.size(), 1);
        // The engine receives the id as text. It is parsed back so that the comparison doesn't
        // depend on how the text is written.
        QCOMPARE(QUuid::fromString(m_engine.cancelled.constFirst()), id);
        QVERIFY(m_runner->cancelled().contains(id));
    }

    void tryAgainKeepsTheFailedJob()
    {
        const Tool tool = makeTool(QStringLiteral("compress-pdf"));
        useCatalogue({ tool });
        auto model = page(tool);
        m_model->addToDeck({ file("f.pdf", 100) });
        model->run();
        const QUuid failed = *model->shownJob();
        QTRY_VERIFY(m_engine.progress);
        // Set after the engine has begun, as the start of a run clears this flag as well.
        m_engine.fail = true;
        QTRY_COMPARE(model->runArea(), ToolPageRules::RunArea::failed);
        QVERIFY(!model->failureMessage().isEmpty());
        model->tryAgain();
        QVERIFY(model->shownJob());
        // Trying again starts a new job with its own id rather than reviving the old one, so the
        // failed run stays in the history.
        QVERIFY(*model->shownJob() != failed);
        QCOMPARE(model->runArea(), ToolPageRules::RunArea::working);
        QVERIFY(m_runner->job(failed));
        QCOMPARE(m_runner->job(failed)->state.kind, Runner::State::Case::failed);
    }

    // Reopening a tool whose newest run is still going shows it.
    void reopenShowsTheRunUnderWay()
    {
        const Tool tool = makeTool(QStringLiteral("compress-pdf"));
        useCatalogue({ tool });
        auto first = page(tool);
        m_model->addToDeck({ file("r.pdf", 100) });
        first->run();
        const QUuid id = *first->shownJob();
        // The run belongs to the runner, so destroying the page doesn't stop it. The second page
        // has to find it there, having seen nothing of its start.
        first.reset();
        auto again = page(tool);
        QCOMPARE(again->shownJob(), std::optional(id));
        QCOMPARE(again->runArea(), ToolPageRules::RunArea::working);
    }

    // The option rows show without presets, and with presets only while "custom" is
    // chosen; the rows' values follow the page's.
    void optionRowsFollowThePreset()
    {
        Tool tool = withPresets(makeTool(QStringLiteral("compress-pdf")));
        ToolOption quality = option(QStringLiteral("quality"), QStringLiteral("range"));
        quality.min = 0;
        quality.max = 1;
        // Steps of 0.05 between 0 and 1 make the slider's rounding visible further down.
        quality.step = 0.05;
        quality.unit = QStringLiteral("x");
        tool.options.append(quality);
        useCatalogue({ tool });
        auto model = page(tool);
        QAbstractItemModelTester rows(model->optionRows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester cards(model->presetRows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->optionRows()->rowCount(), 0);
        // Two ordinary presets and the custom one, which is listed although it is not among the
        // items.
        QCOMPARE(model->presetRows()->rowCount(), 3);
        QStringList on;
        for (int i = 0; i < 3; ++i)
            on.append(model->presetRows()->data(model->presetRows()->index(i), PresetListModel::OnRole).toBool()
                          ? QStringLiteral("on")
                          : QStringLiteral("off"));
        QCOMPARE(on, (QStringList { "on", "off", "off" }));
        // These presets have no label, so the title is made from the id: "tiny" becomes "Tiny".
        QCOMPARE(model->presetRows()->data(model->presetRows()->index(1), PresetListModel::TitleRole).toString(),
                 QStringLiteral("Tiny"));

        model->setValue(QStringLiteral("preset"), QStringLiteral("custom"));
        // The rows keep the order of the tool's options, with the added one last; the row numbers
        // used below rely on it.
        QCOMPARE(model->optionRows()->keys(), (QStringList { "level", "dpi", "quality" }));
        const auto role = [&model](int row, int r) {
            return model->optionRows()->data(model->optionRows()->index(row), r);
        };
        // Two choices among three options stay within the limits for radio buttons. A fourth
        // option on the tool would turn this row into a menu.
        QCOMPARE(role(0, OptionRowModel::KindRole).toString(), QStringLiteral("radios"));
        QCOMPARE(role(0, OptionRowModel::ShowLabelRole).toBool(), true);
        QCOMPARE(role(1, OptionRowModel::KindRole).toString(), QStringLiteral("number"));
        QCOMPARE(role(2, OptionRowModel::KindRole).toString(), QStringLiteral("range"));
        QCOMPARE(role(2, OptionRowModel::UpperRole).toDouble(), 1.0);

        QSignalSpy changed(model->optionRows(), &QAbstractItemModel::dataChanged);
        // The slider hands over a raw number: 0.3512 / 0.05 is about 7 steps, so "0.35" is what
        // the page holds.
        model->setSliderValue(QStringLiteral("quality"), 0.3512);
        QCOMPARE(model->values().value("quality"), QStringLiteral("0.35"));
        // One change for one row: the other rows are not reported, and the row index of the change
        // is checked next.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 2);
        // The unit belongs to the shown text only; the value held by the page stays "0.35".
        QCOMPARE(role(2, OptionRowModel::ValueTextRole).toString(), QStringLiteral("0.35 x"));
        model->setSliderValue(QStringLiteral("quality"), 0.99);
        QCOMPARE(model->values().value("quality"), QStringLiteral("1"));

        // Picking another preset hides the rows and keeps their values.
        model->setValue(QStringLiteral("preset"), QStringLiteral("tiny"));
        QCOMPARE(model->optionRows()->rowCount(), 0);
        QCOMPARE(model->values().value("quality"), QStringLiteral("1"));
    }

    void colourAndSwitchRows()
    {
        Tool tool = makeTool(QStringLiteral("compress-pdf"));
        tool.options = { option(QStringLiteral("ink"), QStringLiteral("color")),
                         option(QStringLiteral("flat"), QStringLiteral("checkbox")) };
        useCatalogue({ tool });
        auto model = page(tool);
        model->setColorValue(QStringLiteral("ink"), QColor(0x1A, 0x5C, 0xFF));
        // Colours are held as lower-case text with a sign, and the row's colour role reads that
        // text back into a colour.
        QCOMPARE(model->values().value("ink"), QStringLiteral("#1a5cff"));
        QCOMPARE(model->optionRows()->data(model->optionRows()->index(0), OptionRowModel::ColorRole).value<QColor>(),
                 QColor(0x1A, 0x5C, 0xFF));
        model->setValue(QStringLiteral("flat"), QStringLiteral("TRUE"));
        // A switch is on only for exactly "true"; the upper-case text is kept as a value but
        // counts as off.
        QCOMPARE(model->optionRows()->data(model->optionRows()->index(1), OptionRowModel::CheckedRole).toBool(), false);
        model->setChecked(QStringLiteral("flat"), true);
        QCOMPARE(model->values().value("flat"), QStringLiteral("true"));
        QCOMPARE(model->optionRows()->data(model->optionRows()->index(1), OptionRowModel::CheckedRole).toBool(), true);
    }

    // The earlier runs are the tool's runs without the shown one; the next steps turn
    // from the files to what the run made.
    void earlierRunsAndNextSteps()
    {
        const Tool tool = makeTool(QStringLiteral("compress-pdf"));
        const Tool merge = makeTool(QStringLiteral("merge-pdf"));
        const Tool protect = makeTool(QStringLiteral("protect-pdf"));
        useCatalogue({ tool, merge, protect });
        auto model = page(tool);
        QAbstractItemModelTester steps(model->nextStepRows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester jobs(model->toolJobs(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Merge and protect are suggested after compress, in that order, before a file has been
        // added.
        QCOMPARE(model->nextStepRows()->rowCount(), 2);
        QCOMPARE(model->nextStepRows()->data(model->nextStepRows()->index(0), NextStepListModel::SlugRole).toString(),
                 QStringLiteral("merge-pdf"));
        QCOMPARE(model->nextStepRows()->data(model->nextStepRows()->index(1), NextStepListModel::WhyRole).toString(),
                 QStringLiteral("Add a password before sending"));
        QCOMPARE(model->nextStepsHeading(), QStringLiteral("Often done after"));

        m_model->addToDeck({ file("e.pdf", 1000) });
        m_engine.outputs = { { QStringLiteral("e.pdf"), 400 } };
        model->run();
        // The tool's list of jobs includes the run being shown, whereas the count of earlier ones
        // leaves it out: 1 against 0.
        QCOMPARE(model->toolJobs()->count(), 1);
        QCOMPARE(model->earlierCount(), 0);
        QTRY_VERIFY(m_engine.progress);
        m_engine.finish = true;
        QTRY_COMPARE(model->runArea(), ToolPageRules::RunArea::done);
        QCOMPARE(model->nextStepsHeading(), QStringLiteral("Next, maybe"));
        // The one finished run is the shown one, so there is no finished run among the earlier
        // ones yet.
        QCOMPARE(model->earlierHasFinished(), false);
        // Turns the finished run from the shown one into an earlier one, so the count goes from 0
        // to 1 and the heading returns to its wording before the run.
        model->runAgain();
        QCOMPARE(model->nextStepsHeading(), QStringLiteral("Often done after"));
        QCOMPARE(model->earlierCount(), 1);
        QCOMPARE(model->earlierHasFinished(), true);
        QCOMPARE(model->earlierLeadsToRecent(), false);
    }

    // A drop takes only the local files it carries, and only on a page whose tool takes
    // files: a refused drop leaves no hidden inputs for a run to upload.
    void drop_data()
    {
        QTest::addColumn<qint64>("minFiles");
        QTest::addColumn<bool>("withWebLink");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("inputs");
        QTest::newRow("takes files") << qint64(1) << false << true << QStringList { "d.pdf" };
        // A link to the web doesn't spoil the drop: it is left out, and the local file beside it
        // is still taken.
        QTest::newRow("a web link among them") << qint64(1) << true << true << QStringList { "d.pdf" };
        // With a minFiles of 0 the drop is refused as a whole, even though the file itself is
        // fine.
        QTest::newRow("takes no files") << qint64(0) << false << false << QStringList();
        QTest::newRow("takes no files, web link") << qint64(0) << true << false << QStringList();
    }

    void drop()
    {
        QFETCH(qint64, minFiles);
        QFETCH(bool, withWebLink);
        QFETCH(bool, accepted);
        QFETCH(QStringList, inputs);
        Tool tool = makeTool(QStringLiteral("merge-pdf"), minFiles);
        // Accepts any kind of file, so that the outcome depends on minFiles and on whether the
        // file is local, not on its ending.
        tool.accept = { QStringLiteral("*") };
        useCatalogue({ tool });
        auto model = page(tool);
        QList<QUrl> dropped;
        if (withWebLink)
            dropped.append(QUrl(QStringLiteral("https://example.com/files/web.pdf")));
        dropped.append(file("d.pdf", 10));
        QCOMPARE(model->drop(dropped), accepted);
        QStringList names;
        // Reads the runner's inputs rather than the page's list, since these are the files a run
        // would use.
        for (const QUrl &input : m_runner->inputs().value(tool.slug))
            names.append(input.fileName());
        QCOMPARE(names, inputs);
        // A refused drop must leave no trace in the deck either, not just return false.
        if (!accepted)
            QVERIFY(m_model->deck().isEmpty());
    }

    void continueWithTheOutputs()
    {
        const Tool tool = makeTool(QStringLiteral("compress-pdf"));
        Tool next = makeTool(QStringLiteral("protect-pdf"));
        useCatalogue({ tool, next });
        // Files already waiting for the next tool; they must be replaced by the results, not
        // joined to them.
        m_runner->setInputs(next.slug, { file("old.pdf", 5) });
        auto model = page(tool);
        m_model->addToDeck({ file("x.pdf", 1000) });
        // The second result is a text file, which the next tool doesn't accept, so only the first
        // may be carried over.
        m_engine.outputs = { { QStringLiteral("x.pdf"), 500 }, { QStringLiteral("notes.txt"), 10 } };
        model->run();
        QTRY_VERIFY(m_engine.progress);
        m_engine.finish = true;
        QTRY_COMPARE(model->runArea(), ToolPageRules::RunArea::done);
        // Copied before moving on, because the page may show another job or tool afterwards.
        const QList<QUrl> outputs = model->shown()->state.outputs;
        model->continueWith(next.slug);
        // The next tool takes the place of the current one on the path, so there is still one
        // entry rather than two.
        QCOMPARE(m_model->path().size(), 1);
        QCOMPARE(m_model->path().constFirst().slug, next.slug);
        QCOMPARE(m_runner->inputs().value(next.slug), QList<QUrl> { outputs.constFirst() });
    }
};

LUMARO_TEST_MAIN_ON(QGuiApplication, ToolPageModelTest)
#include "toolpagemodeltest.moc"
