#pragma once

#include "runtargets.h"
#include "webparts.h"

#include <QObject>

#include <functional>
#include <memory>

// The web parts (webparts.h) as the app holds them from launch on: the runner's engine
// before the module is loaded, and the parts once it is. A run that waits for the
// engine meanwhile waits for the loading too; when the module cannot be loaded the
// engine lists no tools, so routing passes it by.
class DeferredWeb
    : public QObject
    , public EngineTarget {
    Q_OBJECT

public:
    // Makes the parts, or returns none when they cannot be had.
    using Load = std::function<std::unique_ptr<WebParts>(const WebParts::Setup &setup)>;

    DeferredWeb(WebParts::Setup setup, Load load, QObject *parent = nullptr);
    ~DeferredWeb() override;

    // Loads the module from beside `program`, or from the app's library folder.
    static std::unique_ptr<WebParts> loadModule(const QString &programFolder, const WebParts::Setup &setup);

    // Loads the parts at the first call, then brings up the engine.
    void start();
    // The tool's editor with the files; loads the parts first when they are not yet.
    // Nothing opens when they cannot be had.
    void openEditor(const Tool &tool, const QList<QUrl> &files);
    // The parts, once loaded.
    WebParts *parts() const { return m_parts.get(); }
    // True once loading was tried, whatever came of it.
    bool settled() const { return m_settled; }
    // Ends the parts before what they use (the QML engine, the runner) goes.
    void close();

    QCoro::Task<> waitReady() override;
    QSet<QString> tools() const override;
    QCoro::Task<QList<QUrl>> run(Tool tool, QList<QUrl> inputs, OptionValues values, QString jobId,
                                 std::optional<QString> token, std::function<void(double)> progress) override;
    void cancel(QString jobId) override;

Q_SIGNALS:
    void loadSettled();

private:
    WebParts::Setup m_setup;
    Load m_load;
    std::unique_ptr<WebParts> m_parts;
    bool m_settled = false;
};
