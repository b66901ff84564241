// How long a large deck takes to land: 10,000 files added at once, then everything
// the window reads after it (the deck queries, several times each as the bindings
// do, and the deck cards' list model). The work is on the main thread, so this is
// the time the window stands still. Printed beside a bare QList<QUrl> append of the
// same URLs, with the ratio, and judged against the goal of 100 ms for the whole.
//
// The files are real (empty files in a temporary folder), so the folder check of
// each dropped file costs what it costs on a disk. The catalogue is the stand-in
// service's, each tool listed four times under other slugs, which is more tools than
// the service offers today. Always exits 0: the verdict is for the reader.

#include "appconfig.h"
#include "appmodel.h"
#include "deckmodel.h"
#include "records.h"
#include "runner.h"
#include "secretstore.h"
#include "session.h"
#include "updater.h"
#include "userdefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kFiles = 10000;
constexpr int kRepetitions = 7;
constexpr double kGoalMs = 100.0;
// The window's bindings read each query about this often per change.
constexpr int kReadsPerChange = 4;

QList<Tool> catalogue()
{
    QList<Tool> tools;
    QFile file(QStringLiteral(LUMARO_CATALOGUE));
    if (!file.open(QIODevice::ReadOnly))
        return tools;
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("tools")).toArray();
    for (int copy = 0; copy < 4; ++copy) {
        for (const QJsonValue &entry : list) {
            Tool tool = Tool::fromJson(entry);
            if (copy > 0)
                tool.slug += QStringLiteral("-%1").arg(copy);
            tools.append(tool);
        }
    }
    std::sort(tools.begin(), tools.end(), [](const Tool &a, const Tool &b) { return a.title() < b.title(); });
    return tools;
}

QList<QUrl> makeFiles(const QDir &folder, const QStringList &extensions)
{
    QList<QUrl> urls;
    urls.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        const QString path = folder.filePath(
            QStringLiteral("scan %1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(extensions.at(i % extensions.size())));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        urls.append(QUrl::fromLocalFile(path));
    }
    return urls;
}

struct Times {
    double best = 0;
    double median = 0;
};

Times measure(const std::function<qint64()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < kRepetitions; ++i)
        ms.push_back(double(run()) / 1e6);
    std::sort(ms.begin(), ms.end());
    return { ms.front(), ms.at(ms.size() / 2) };
}

// What the window reads once the deck changed.
void readAsTheWindowDoes(const AppModel &model)
{
    for (int i = 0; i < kReadsPerChange; ++i) {
        for (const char *name :
             { "deckTools", "deckIsMixed", "picks", "topSuggestions", "deckGroups", "recentToolsForDeck", "deck" })
            model.property(name);
    }
}

struct Scenario {
    const char *name;
    QStringList extensions;
    // The slug of the tool whose page is open while the files arrive; empty for the
    // home page.
    QString openTool;
};

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // Nothing here reaches a service; the origin only has to be one.
    const AppConfig config({}, QUrl(QStringLiteral("http://127.0.0.1:9")));
    AppConfig::setShared(&config);
    MemorySecretStore secrets;
    SecretStore::setShared(&secrets);
    UserDefaults defaults(QDir(home.path()).filePath(QStringLiteral("defaults.json")));
    UserDefaults::setShared(&defaults);

    const QList<Tool> tools = catalogue();
    if (tools.isEmpty()) {
        std::fprintf(stderr, "catalogue not found at %s\n", LUMARO_CATALOGUE);
        return 1;
    }

    const Scenario scenarios[] = {
        { "PDF files onto the home page", { QStringLiteral("pdf") }, {} },
        { "files of four kinds onto the home page",
          { QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("mp4"), QStringLiteral("docx") },
          {} },
        { "PDF files onto a tool page", { QStringLiteral("pdf") }, QStringLiteral("compress-pdf") },
    };

    std::printf("%d files, catalogue of %lld tools, %d runs each (best / median ms)\n", kFiles,
                static_cast<long long>(tools.size()), kRepetitions);
    for (const Scenario &scenario : scenarios) {
        QTemporaryDir folder(QDir(home.path()).filePath(QStringLiteral("files-XXXXXX")));
        const QList<QUrl> urls = makeFiles(QDir(folder.path()), scenario.extensions);
        if (urls.size() != kFiles) {
            std::fprintf(stderr, "could not make the files in %s\n", qPrintable(folder.path()));
            return 1;
        }

        const Times bare = measure([&] {
            QElapsedTimer timer;
            timer.start();
            QList<QUrl> list;
            for (const QUrl &url : urls)
                list.append(url);
            const qint64 elapsed = timer.nsecsElapsed();
            return list.size() == urls.size() ? elapsed : qint64(0);
        });

        const Times deck = measure([&] {
            Session session;
            Runner runner(defaults);
            Updater updater;
            AppModel model(session, runner, updater, defaults);
            model.setTools(tools);
            model.setRecentSlugs({ QStringLiteral("merge-pdf"), QStringLiteral("compress-image") });
            if (!scenario.openTool.isEmpty())
                model.setPath({ *model.tool(scenario.openTool) });
            DeckModel cards;
            QObject::connect(&model, &AppModel::deckChanged, &cards, [&] { cards.setUrls(model.deck()); });
            cards.setUrls(model.deck());

            QElapsedTimer timer;
            timer.start();
            model.addFiles(urls);
            readAsTheWindowDoes(model);
            return timer.nsecsElapsed();
        });

        const double ratio = bare.best > 0 ? deck.best / bare.best : 0;
        std::printf("%s\n", scenario.name);
        std::printf("  bare QList<QUrl> append:        %8.3f / %8.3f\n", bare.best, bare.median);
        std::printf("  add to the deck and read it:    %8.3f / %8.3f\n", deck.best, deck.median);
        std::printf("  ratio %.0fx; goal: under %.0f ms for the whole -> %s\n", ratio, kGoalMs,
                    deck.median < kGoalMs ? "PASS" : "FAIL");
    }
    return 0;
}
