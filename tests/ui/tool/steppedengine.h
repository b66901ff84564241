#pragma once

#include "apierror.h"
#include "runtargets.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

#include <QCoroTimer>

#include <functional>

// The local engine, run by the test: each run waits until the test reports its
// progress and lets it finish or fail.
class SteppedEngine final : public EngineTarget {
public:
    QSet<QString> listed;
    std::function<void(double)> progress;
    bool finish = false;
    bool fail = false;
    QList<QPair<QString, qint64>> outputs;
    QStringList cancelled;
    // Inputs the page cannot read, by file name: a run with one fails on that file at
    // once, as the engine's page does with a damaged file.
    QStringList damaged;

    QCoro::Task<> waitReady() override { co_return; }
    QSet<QString> tools() const override { return listed; }
    QCoro::Task<QList<QUrl>> run(Tool, QList<QUrl> inputs, OptionValues, QString jobId, std::optional<QString>,
                                 std::function<void(double)> report) override
    {
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            if (damaged.contains(inputs.at(i).fileName()))
                throw InputFailure(APIError::tool(QStringLiteral("damaged"), QStringLiteral("It broke.")), i,
                                   QStringLiteral("This file looks damaged and couldn't be read."));
        }
        progress = report;
        finish = fail = false;
        while (!finish && !fail && !cancelled.contains(jobId))
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        progress = nullptr;
        if (fail || cancelled.contains(jobId))
            throw APIError::tool(QStringLiteral("generic"), QStringLiteral("It broke."));
        const QString folder = QDir::temp().filePath(QStringLiteral("lm-out-") + jobId);
        QDir().mkpath(folder);
        QList<QUrl> urls;
        for (const auto &[name, bytes] : outputs) {
            QFile file(QDir(folder).filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.resize(bytes);
            urls.append(QUrl::fromLocalFile(file.fileName()));
        }
        co_return urls;
    }
    void cancel(QString jobId) override { cancelled.append(jobId); }
};
