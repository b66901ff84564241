/*
 * Builds the web engine, its runner adapter and the editor windows as one object behind the
 * WebParts interface. The exported factory registers the schemes first; the constructor then
 * publishes the shared instances and wires in the app's callbacks.
 */
#include "editorwindows.h"
#include "engine.h"
#include "enginetarget.h"
#include "webparts.h"

#include <QObject>
#include <QQmlEngine>

namespace {

class ModuleWebParts final : public WebParts {
public:
    // The profile lambda captures the QML engine itself, not `setup`, so it does not depend on how
    // long that struct lives.
    explicit ModuleWebParts(const Setup &setup)
        : m_engine(Engine::defaultFolder())
        , m_target(m_engine)
        , m_editors(setup.qml, [&qml = setup.qml] { return EditorWindows::makeProfile(&qml); })
    {
        Engine::setShared(&m_engine);
        EditorWindows::setShared(&m_editors);
        connectEngine(m_engine, setup.runner, setup.reporter);
        m_editors.token = setup.token;
        // An empty std::function would throw when the signal called it.
        if (setup.toolsChanged)
            QObject::connect(&m_engine, &Engine::toolsChanged, &m_engine, setup.toolsChanged);
        if (setup.readyChanged)
            QObject::connect(&m_engine, &Engine::readyChanged, &m_engine, setup.readyChanged);
    }

    EngineTarget &engine() override { return m_target; }
    QStringList toolList() const override { return m_engine.toolList(); }
    void start() override { m_engine.start(); }
    void openEditor(const Tool &tool, const QList<QUrl> &files) override { m_editors.open(tool, files); }

private:
    // Declared first, so it is built before and destroyed after the adapter that refers to it.
    Engine m_engine;
    EngineRunTarget m_target;
    EditorWindows m_editors;
};

}

extern "C" Q_DECL_EXPORT WebParts *lumaroMakeWebParts(const WebParts::Setup &setup)
{
    // The schemes must be known before the first profile, which start() makes.
    Engine::registerSchemes();
    return new ModuleWebParts(setup);
}
