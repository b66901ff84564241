#pragma once

#include "runtargets.h"

class Engine;
class Reporter;
class Runner;

// The local web engine as the runner sees it: the same operations, with the
// engine's own cancellation and file errors turned into the runner's.
class EngineRunTarget final : public EngineTarget {
public:
    explicit EngineRunTarget(Engine &engine);

    QCoro::Task<> waitReady() override;
    QSet<QString> tools() const override;
    QCoro::Task<QList<QUrl>> run(Tool tool, QList<QUrl> inputs, OptionValues values, QString jobId,
                                 std::optional<QString> token, std::function<void(double)> progress) override;
    void cancel(QString jobId) override;

private:
    Engine &m_engine;
};

// The engine words its failures with the runner's sentences (and the tool list's),
// and reports its page's failures through the reporter, which names the engine's
// version. All three must outlive the engine's runs.
void connectEngine(Engine &engine, const Runner &runner, Reporter &reporter);
