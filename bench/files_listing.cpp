// A My Files folder of 10,000 entries from the in-process stand-in service: the
// listing decoded, its rows made, sorted by each column and shown in the table's
// model, beside the bare JSON parse of the same answer.
//
//   bench_files_listing [ENTRIES=10000] [ROUNDS=5]
//
// Goals: each sort (model included, as a click on a column header does it) under one
// frame, 16.7 ms; the whole listing (decode, rows, sort, model) under 5x the bare
// parse.

#include "api.h"
#include "appconfig.h"
#include "devservice.h"
#include "filesrows.h"
#include "filesrowsmodel.h"
#include "userdefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double frameMs = 1000.0 / 60.0;

// Each value follows from the index, so the same count gives the same body. One entry in ten is a
// folder: 10,000 entries make 1,000 folders and 9,000 files, and the two together equal the count
// main checks after the fetch.
QByteArray listingOf(int entries)
{
    QJsonArray folders;
    QJsonArray files;
    for (int i = 0; i < entries; ++i) {
        const QString n = QString::number(i);
        if (i % 10 == 0) {
            folders.append(QJsonObject { { "id", "d" + n }, { "name", "Folder " + n } });
            continue;
        }
        // The size is widened to 64 bits before the multiplication, which would overflow an int
        // from index 271,182 on. The remainder keeps sizes out of index order: file 6314 gives
        // 50,000,566 and wraps to 566, so the size sort has rows to move.
        QJsonObject file { { "id", "f" + n },
                           { "name", (i % 3 ? "Report " : "photo ") + n + (i % 2 ? ".pdf" : ".JPG") },
                           { "size", qint64(i) * 7919 % 50000000 },
                           { "type", i % 2 ? "application/pdf" : "image/jpeg" } };
        // Multiples of seven get no createdAt, so the sort by date also meets rows without one.
        // For the others, index 45 gives 2026-10-18T10:45:00.045Z; days stop at 28 to be valid in
        // any month.
        if (i % 7)
            file.insert("createdAt",
                        QStringLiteral("2026-%1-%2T10:%3:00.%4Z")
                            .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                            .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                            .arg(i % 60, 2, 10, QLatin1Char('0'))
                            .arg(i % 1000, 3, 10, QLatin1Char('0')));
        files.append(file);
    }
    // The limit is 5 GiB, 5,368,709,120 bytes, too large for a 32-bit shift.
    const QJsonObject quota { { "used", 123456789 }, { "limit", qint64(5) << 30 } };
    return QJsonDocument(QJsonObject { { "folders", folders }, { "files", files }, { "quota", quota } })
        .toJson(QJsonDocument::Compact);
}

// Keeps the fastest round, the one least disturbed by other load on the machine. What the work
// destroys before it returns is timed too. With no rounds the result stays at 1e300.
template<typename Work> double bestMs(int rounds, Work work)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // toInt gives 0 for text that is not a number.
    const int entries = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 5;

    // Declared before the defaults and the service, so the folder is removed after both are
    // destroyed.
    QTemporaryDir work;
    const AppConfig config(QVariantMap(), QUrl(QStringLiteral("https://service.example")));
    AppConfig::setShared(&config);
    UserDefaults defaults(work.filePath(QStringLiteral("defaults.json")));
    UserDefaults::setShared(&defaults);
    DevService::Options options;
    options.dataFolder = work.filePath(QStringLiteral("service"));
    options.recordRequests = false;
    DevService service(options);
    if (!service.start()) {
        std::fprintf(stderr, "the stand-in service did not start: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    // The address comes from the started service, and is stored before the API call that fetches
    // the listing.
    defaults.setValue(QStringLiteral("LMBaseURL"), service.baseUrl().toString());
    QNetworkAccessManager network;
    API::setNetwork(&network);
    const QString token = QStringLiteral("bench-token");
    service.addAccount(DevService::Account::sample(token, QStringLiteral("bench"), service.baseUrl()));

    const QByteArray body = listingOf(entries);
    CloudPage fetched;
    // A single round whose time includes parsing the body to script the answer. It is printed for
    // information and does not count towards the goals.
    const double fetchMs = bestMs(1, [&] {
        service.scriptAnswer(QStringLiteral("/api/files"),
                             DevService::Answer::json(200, QJsonDocument::fromJson(body).object()), "GET");
        // waitFor runs an event loop until the coroutine ends, so main need not be a coroutine
        // itself.
        fetched = QCoro::waitFor(API::files(std::nullopt, std::nullopt, std::nullopt, token));
    });
    // A short answer would make the later timings cover fewer rows than the count printed, so the
    // run stops here.
    if (fetched.folders.size() + fetched.files.size() != entries) {
        std::fprintf(stderr, "the stand-in answered %lld entries, not %d\n",
                     qlonglong(fetched.folders.size() + fetched.files.size()), entries);
        return 1;
    }

    // Writes to a volatile must be carried out, which keeps the optimiser from dropping work whose
    // result is otherwise unused.
    volatile qsizetype sink = 0;
    const double parseMs = bestMs(rounds, [&] { sink = QJsonDocument::fromJson(body).object().size(); });
    // Starts from the raw bytes, so the parse is part of this time. With a parse of 8 ms the whole
    // must stay under 40 ms, which leaves 32 ms for everything after it.
    const double listingMs = bestMs(rounds, [&] {
        const CloudPage page = CloudPage::fromJson(QJsonDocument::fromJson(body).object());
        QList<FilesView::Row> rows = FilesView::rowsOf(page);
        FilesView::sort(rows, FilesView::Column::name, Qt::AscendingOrder);
        FilesRowsModel table;
        table.setRows(std::move(rows));
        sink = table.rowCount();
    });

    // Parsed outside the timer, so that the next figure holds the decoding alone.
    const QJsonObject parsed = QJsonDocument::fromJson(body).object();
    const double decodeMs = bestMs(rounds, [&] { sink = CloudPage::fromJson(parsed).files.size(); });
    const double rowsMs = bestMs(rounds, [&] { sink = FilesView::rowsOf(fetched).size(); });

    // Filled once and untimed: the loop below measures sorting and showing, not the making of
    // rows.
    FilesRowsModel table;
    table.setRows(FilesView::rowsOf(fetched));
    std::printf("files listing: %d entries (fetch from the stand-in %.1f ms)\n", entries, fetchMs);
    bool met = true;
    const struct {
        const char *name;
        FilesView::Column column;
    } columns[] = { { "name", FilesView::Column::name },
                    { "size", FilesView::Column::size },
                    { "added", FilesView::Column::added } };
    for (const auto &column : columns) {
        for (const Qt::SortOrder order : { Qt::AscendingOrder, Qt::DescendingOrder }) {
            // As a click on a column header does it: the rows shown, sorted again and
            // shown.
            const double ms = bestMs(rounds, [&] {
                QList<FilesView::Row> rows = table.items();
                FilesView::sort(rows, column.column, order);
                table.setRows(std::move(rows));
            });
            // One sort that takes a frame or longer makes the final verdict a miss, whatever the
            // others do.
            met = met && ms < frameMs;
            std::printf("  sort by %-5s %s: %7.2f ms  (goal < %.1f ms, one frame)\n", column.name,
                        order == Qt::AscendingOrder ? "up  " : "down", ms, frameMs);
        }
    }
    const double ratio = listingMs / parseMs;
    met = met && ratio < 5;
    std::printf("  of which: records from the parsed JSON %.2f ms, rows with their sort keys %.2f ms\n", decodeMs,
                rowsMs);
    std::printf("  bare JSON parse: %7.2f ms\n  whole listing (decode, rows, sort, model): %7.2f ms\n"
                "  listing / parse = %.2f  (goal < 5)\n%s\n",
                parseMs, listingMs, ratio, met ? "goals met" : "GOALS NOT MET");
    Q_UNUSED(sink);
    // Missed goals are reported in the text alone; the exit code is 1 when the service does not
    // start or answers the wrong number of entries.
    return 0;
}
