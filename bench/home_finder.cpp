// How long the tool finder keeps the window still: one keystroke in the search (the
// search over the deck's tools and the page rebuilt into its lists) and one change of
// the deck (the deck queries worked out again and the page rebuilt), with a catalogue
// of 2,000 tools and 1,000 files on deck. Each is printed beside one frame at 60 Hz
// (16.7 ms), the goal, with the ratio; a rebuild that changes nothing is also counted
// for the row signals it emits, which must be none. The median of several runs is
// printed. Always exits 0: the verdict is for the reader.

#include "homelists.h"
#include "homemodel.h"
#include "homepage.h"
#include "suggestions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kTools = 2000;
constexpr int kFiles = 1000;
constexpr int kRepetitions = 9;
constexpr double kFrameMs = 1000.0 / 60.0;

const char *const kWords[] = { "compress", "convert", "merge", "split",     "resize", "protect", "trim",
                               "rotate",   "crop",    "sign",  "watermark", "repair", "extract", "summarize" };
const char *const kFamilies[] = { "pdf", "image", "video", "audio", "word", "ai" };
const QStringList kAccepts[] = { { ".pdf" },  { ".jpg", ".jpeg", ".png" }, { ".mp4", ".mov" }, { ".mp3", ".wav" },
                                 { ".docx" }, { ".pdf", ".jpg" } };

QList<Tool> catalogue()
{
    QList<Tool> tools;
    for (int i = 0; i < kTools; ++i) {
        Tool tool;
        const int family = i % 6;
        const QString word = QLatin1String(kWords[i % 14]);
        tool.slug = QStringLiteral("%1-%2-%3").arg(word, QLatin1String(kFamilies[family])).arg(i);
        tool.name = QStringLiteral("%1 %2 %3").arg(word, QLatin1String(kFamilies[family])).arg(i);
        tool.name[0] = tool.name[0].toUpper();
        tool.nameFr = tool.name + QStringLiteral(" (fr)");
        tool.desc = QStringLiteral("Does %1 with your files, quickly and well").arg(word);
        tool.descFr = QStringLiteral("Fait %1 avec vos fichiers").arg(word);
        tool.family = QLatin1String(kFamilies[family]);
        tool.mode = family == 5 ? QStringLiteral("ai") : QStringLiteral("server");
        tool.accept = kAccepts[family];
        tool.minFiles = 1;
        tool.maxFiles = 2000;
        tools.append(tool);
    }
    std::sort(tools.begin(), tools.end(), [](const Tool &a, const Tool &b) { return a.name < b.name; });
    return tools;
}

QList<QUrl> deck(int count, const QString &extension)
{
    QList<QUrl> files;
    for (int i = 0; i < count; ++i)
        files.append(QUrl::fromLocalFile(QStringLiteral("/tmp/deck/file-%1.%2").arg(i).arg(extension)));
    return files;
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// The page's lists as the view holds them, and the row signals they emit.
struct Lists {
    HomeBlockList blocks;
    int rowSignals = 0;

    Lists()
    {
        for (auto signal : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved })
            QObject::connect(&blocks, signal, [this] { ++rowSignals; });
        QObject::connect(&blocks, &QAbstractItemModel::rowsMoved, [this] { ++rowSignals; });
        QObject::connect(&blocks, &QAbstractItemModel::dataChanged, [this] { ++rowSignals; });
    }

    void show(const Home::Page &page)
    {
        blocks.update(HomeModel::blocksFor(page));
        for (int row = 0; row < blocks.rowCount(); ++row) {
            HomeToolList *tools = blocks.toolsAt(row);
            if (!tools->property("counted").toBool()) {
                tools->setProperty("counted", true);
                for (auto signal : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved })
                    QObject::connect(tools, signal, [this] { ++rowSignals; });
                QObject::connect(tools, &QAbstractItemModel::rowsMoved, [this] { ++rowSignals; });
                QObject::connect(tools, &QAbstractItemModel::dataChanged, [this] { ++rowSignals; });
            }
        }
    }
};

void report(const char *what, double ms)
{
    std::printf("%-44s %8.2f ms   one frame %5.1f ms   ratio %5.2f   %s\n", what, ms, kFrameMs, ms / kFrameMs,
                ms < kFrameMs ? "under a frame: goal met" : "over a frame: goal missed");
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QList<Tool> tools = catalogue();
    const QList<QUrl> images = deck(kFiles, QStringLiteral("jpg"));
    const QList<QUrl> pdfs = deck(kFiles, QStringLiteral("pdf"));
    std::printf("%d tools, %d files on deck, median of %d runs\n", int(tools.size()), kFiles, kRepetitions);

    // One keystroke: the query grows by a letter over the deck's tools.
    std::vector<double> keystroke;
    {
        Home::PageInput input;
        input.tools = tools;
        input.staged = images;
        Suggestions::Query query(tools, images, {});
        query.deckTools();
        Lists lists;
        input.search = QStringLiteral("co");
        lists.show(Home::buildPage(input, query));
        for (int i = 0; i < kRepetitions; ++i) {
            input.search = i % 2 ? QStringLiteral("co") : QStringLiteral("com");
            keystroke.push_back(timeMs([&] { lists.show(Home::buildPage(input, query)); }));
        }
    }

    // One deck change: the queries for the new deck and the page.
    std::vector<double> deckChange;
    {
        Home::PageInput input;
        input.tools = tools;
        input.showAllTools = true;
        Lists lists;
        for (int i = 0; i < kRepetitions; ++i) {
            input.staged = i % 2 ? pdfs : images;
            deckChange.push_back(timeMs([&] {
                const Suggestions::Query query(input.tools, input.staged, {});
                lists.show(Home::buildPage(input, query));
            }));
        }
    }

    // The same deck changes, the queries alone: what of the deck change is not the page's.
    std::vector<double> queriesOnly;
    for (int i = 0; i < kRepetitions; ++i) {
        const QList<QUrl> &staged = i % 2 ? pdfs : images;
        queriesOnly.push_back(timeMs([&] {
            const Suggestions::Query query(tools, staged, {});
            query.deckTools();
            query.picks();
            query.topSuggestions();
            query.recentToolsForDeck();
            query.featuredTools();
        }));
    }

    // A rebuild with nothing changed: timed, and its row signals counted.
    std::vector<double> unchanged;
    int unchangedSignals = 0;
    {
        Home::PageInput input;
        input.tools = tools;
        input.staged = images;
        input.showAllTools = true;
        const Suggestions::Query query(tools, images, {});
        Lists lists;
        lists.show(Home::buildPage(input, query));
        lists.rowSignals = 0;
        for (int i = 0; i < kRepetitions; ++i)
            unchanged.push_back(timeMs([&] { lists.show(Home::buildPage(input, query)); }));
        unchangedSignals = lists.rowSignals;
    }

    report("keystroke: search and page rebuild", median(keystroke));
    report("deck change: queries and page rebuild", median(deckChange));
    report("  of which the deck queries", median(queriesOnly));
    report("rebuild with nothing changed", median(unchanged));
    std::printf("row signals of the unchanged rebuilds: %d (goal: 0) %s\n", unchangedSignals,
                unchangedSignals == 0 ? "goal met" : "goal missed");
    return 0;
}
