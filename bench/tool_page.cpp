// What a tool page does while a run reports progress, and how long the Recent page
// takes to build. A page holds 1,000 inputs of a tool of this machine; its job reports
// progress 100 times a second, as a busy engine does. For each report, the work on the
// main thread (the runner's change, the page's derived values, the input rows' and the
// earlier-runs list's change signals, and the rows a view then reads) is timed and
// printed beside one frame of 16.7 ms, with the goal of a tenth of a frame and exactly
// one change signal per list per report. Then the Recent page's list is built over
// 500 finished runs and read as a view reads it, against the goal of one frame.
// Always exits 0: the verdict is for the reader.

#include "appconfig.h"
#include "appmodel.h"
#include "joblistmodel.h"
#include "runner.h"
#include "runtargets.h"
#include "secretstore.h"
#include "session.h"
#include "toolpagemodel.h"
#include "toolpagerules.h"
#include "updater.h"
#include "userdefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <QCoroTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kInputs = 1000;
constexpr int kReports = 100;
constexpr int kRecentJobs = 500;
constexpr double kFrameMs = 1000.0 / 60.0;
// A view reads about this many rows of the input list per change (what fits on screen).
constexpr int kVisibleRows = 12;

// An engine that holds every run until told to fail it.
class HeldEngine final : public EngineTarget {
public:
    QSet<QString> listed;
    bool release = false;

    QCoro::Task<> waitReady() override { co_return; }
    QSet<QString> tools() const override { return listed; }
    QCoro::Task<QList<QUrl>> run(Tool, QList<QUrl>, OptionValues, QString, std::optional<QString>,
                                 std::function<void(double)>) override
    {
        while (!release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        throw APIError::tool(QStringLiteral("generic"), QStringLiteral("Stopped."));
    }
    void cancel(QString) override { }
};

Tool pageTool()
{
    Tool tool;
    tool.slug = QStringLiteral("compress-pdf");
    tool.name = tool.nameFr = QStringLiteral("Compress PDF");
    tool.family = QStringLiteral("pdf");
    tool.mode = QStringLiteral("server");
    tool.accept = { QStringLiteral(".pdf") };
    tool.minFiles = 1;
    tool.maxFiles = 5000;
    return tool;
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(share * double(values.size()))));
}

}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    const AppConfig config({}, QUrl(QStringLiteral("http://127.0.0.1:9")));
    AppConfig::setShared(&config);
    MemorySecretStore secrets;
    SecretStore::setShared(&secrets);
    UserDefaults defaults(QDir(home.path()).filePath(QStringLiteral("defaults.json")));
    UserDefaults::setShared(&defaults);

    Session session;
    Runner runner(defaults);
    HeldEngine engine;
    const Tool tool = pageTool();
    engine.listed = { tool.slug };
    runner.setEngine(&engine);
    Updater updater;
    AppModel model(session, runner, updater, defaults);
    model.localSlugs = [&engine] {
        return engine.listed;
    };
    model.setTools({ tool });

    QList<QUrl> files;
    for (int i = 0; i < kInputs; ++i) {
        QFile file(QDir(home.path()).filePath(QStringLiteral("scan %1.pdf").arg(i, 4, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(1000 + i)) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(file.fileName()));
            return 1;
        }
        files.append(QUrl::fromLocalFile(file.fileName()));
    }
    model.setPath({ tool });
    // Straight into the inputs: a drop would hold all but the per-run limit back.
    runner.setInputs(tool.slug, files);

    ToolPageModel page(model, nullptr);
    page.show(tool);
    JobListModel earlier;
    earlier.setSource(&runner);
    earlier.setSlug(tool.slug);
    if (page.inputs()->rowCount() != kInputs) {
        std::fprintf(stderr, "the page holds %d inputs, not %d\n", page.inputs()->rowCount(), kInputs);
        return 1;
    }
    page.run();
    QCoreApplication::processEvents();
    const QUuid id = *page.shownJob();

    int rowChanges = 0;
    int jobChanges = 0;
    QObject::connect(page.inputs(), &QAbstractItemModel::dataChanged, [&] { ++rowChanges; });
    QObject::connect(&earlier, &QAbstractItemModel::dataChanged, [&] { ++jobChanges; });
    std::vector<double> ms;
    bool oneEach = true;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= kReports; ++i) {
        const int rowsBefore = rowChanges;
        const int jobsBefore = jobChanges;
        QElapsedTimer timer;
        timer.start();
        runner.setProgress(id, Runner::State::working(double(i) / (kReports + 1)));
        for (int row = 0; row < kVisibleRows; ++row) {
            const QModelIndex index = page.inputs()->index(row);
            page.inputs()->data(index, InputListModel::ProgressRole);
            page.inputs()->data(index, InputListModel::StatusRole);
        }
        page.progressFraction();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        oneEach = oneEach && rowChanges - rowsBefore == 1 && jobChanges - jobsBefore <= 1;
        // 100 reports a second: the rest of each 10 ms is the event loop's.
        while (clock.elapsed() < i * 10)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    engine.release = true;
    while (runner.job(id) && !runner.job(id)->state.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    const double median = percentile(ms, 0.5);
    const double worst = percentile(ms, 0.99);
    std::printf("A tool page of %d inputs, %d progress reports\n", kInputs, kReports);
    std::printf("  one frame:                        %8.3f ms\n", kFrameMs);
    std::printf("  model work per report, median:    %8.3f ms (%.3f of a frame)\n", median, median / kFrameMs);
    std::printf("  model work per report, 99th pct:  %8.3f ms (%.3f of a frame)\n", worst, worst / kFrameMs);
    std::printf("  change signals: %d of the input rows, %d of the job row, for %d reports\n", rowChanges, jobChanges,
                kReports);
    std::printf("  goal: under a tenth of a frame, one change per report -> %s\n",
                median < kFrameMs / 10 && oneEach ? "PASS" : "FAIL");

    // The Recent page: 500 finished runs, built and read as its list reads them.
    engine.release = true;
    for (int i = 0; i < kRecentJobs; ++i)
        runner.start(tool, { files.at(i % kInputs) }, {}, std::nullopt);
    while (std::any_of(runner.jobs().cbegin(), runner.jobs().cend(),
                       [](const Runner::Job &job) { return !job.state.isFinished(); }))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<double> build;
    std::vector<double> timesOnly;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer times;
        times.start();
        for (const Runner::Job &job : runner.jobs())
            ToolPageRules::startTimeText(job.started, now, QLocale());
        timesOnly.push_back(double(times.nsecsElapsed()) / 1e6);
        QElapsedTimer timer;
        timer.start();
        JobListModel recent;
        recent.setSource(&runner);
        const QHash<int, QByteArray> roles = recent.roleNames();
        for (int row = 0; row < recent.rowCount(); ++row) {
            const QModelIndex index = recent.index(row);
            for (auto role = roles.cbegin(); role != roles.cend(); ++role)
                recent.data(index, role.key());
            ToolPageRules::startTimeText(recent.data(index, Runner::StartedRole).toDateTime(), now, QLocale());
        }
        build.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double recentMedian = percentile(build, 0.5);
    std::printf("The Recent page over %lld runs\n", static_cast<long long>(runner.jobs().size()));
    std::printf("  one frame:                        %8.3f ms\n", kFrameMs);
    std::printf("  built and read, median:           %8.3f ms (%.3f of a frame)\n", recentMedian,
                recentMedian / kFrameMs);
    std::printf("  of which start times alone:       %8.3f ms\n", percentile(timesOnly, 0.5));
    std::printf("  goal: under a frame -> %s\n", recentMedian < kFrameMs ? "PASS" : "FAIL");
    return 0;
}
