#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class EngineTarget;
class QQmlEngine;
class Reporter;
class Runner;
struct Tool;

// The parts of the app that run on the web engine: the local engine and the editors'
// windows. They are built as a module of their own, which the app loads once its main
// window is on screen: linking the web engine into the program would make every launch
// wait for its libraries before main() runs.
//
// The module and the program share one copy of the app's libraries, so the process-wide
// instances are the same on both sides.
class WebParts {
public:
    // What the parts need from the app; each reference outlives the parts.
    struct Setup {
        QQmlEngine &qml;
        const Runner &runner;
        Reporter &reporter;
        // The account token of the moment, read at each editor's opening and refresh.
        std::function<std::optional<QString>()> token;
        // The engine's list of tools changed; it became ready.
        std::function<void()> toolsChanged;
        std::function<void()> readyChanged;
    };

    virtual ~WebParts() = default;

    // The engine as the runner sees it.
    virtual EngineTarget &engine() = 0;
    // The engine's tools, in the engine's order.
    virtual QStringList toolList() const = 0;
    // Brings up the engine's pages; does nothing once they run.
    virtual void start() = 0;
    // Opens the tool's editor window, or brings it forward, and hands it the files.
    virtual void openEditor(const Tool &tool, const QList<QUrl> &files) = 0;
};

// The module's one entry point, by this name: registers the engine's schemes, then
// makes the parts. Called once per process, on the interface thread.
using MakeWebParts = WebParts *(*)(const WebParts::Setup &setup);
inline constexpr char makeWebPartsName[] = "lumaroMakeWebParts";
// The module's file name, beside the program or in the app's library folder.
inline constexpr char webPartsFileName[] = "liblumaro-web.so";
