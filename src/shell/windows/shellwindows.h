#pragma once

#include "linkprompts.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariantMap>

#include <QQuickWindow>

#include <functional>

class AppShell;
class QMessageBox;
class QQmlEngine;
class UpdatePrompt;

// Runs `run` once, on this thread, when `window` has drawn its first frame, at once when
// there is no window, or after a while when the window never draws (hidden at once).
// What a first frame need not show waits for it.
void afterFirstFrame(QQuickWindow *window, std::function<void()> run);

// The shell's windows, each made from its component in the Lumaro.Main module: the
// main window (closing destroys it; asking for it again makes it anew and runs its
// start-up task again), the Settings and About windows and the tray panel; and the
// questions the main window asks before a link adds files.
class ShellWindows : public QObject {
    Q_OBJECT

public:
    ShellWindows(QQmlEngine &engine, AppShell &shell, QObject *parent = nullptr);
    ~ShellWindows() override;

    QQuickWindow *mainWindow() const { return m_main; }
    // Brings the main window forward, or makes it anew.
    void showMain();
    // Brings the main window there is forward (and the question it asks above it).
    void raiseMain();

    // A link that adds files asks first, one box at a time in the order the links came.
    // The box belongs to the main window: it stays above it and comes forward again
    // whenever the window does, so that it is in front whatever the order of events.
    // `accepted` runs with the files only when the user agrees.
    void confirmLinkFiles(const QList<QUrl> &files, LinkPrompts::Accepted accepted);
    void showSettings();
    void showAbout();
    QQuickWindow *settingsWindow() const { return m_settings; }
    QQuickWindow *aboutWindow() const { return m_about; }

    QQuickWindow *panel() const { return m_panel; }
    // The panel under a tray icon's rectangle, or near `pointer` when the host gives
    // no rectangle; made anew each time, hidden when it loses the focus.
    void showPanel(const QRect &icon, const QPoint &pointer);
    void hidePanel();

    // The update dialog shows `prompt`. It is made the first time the prompt has
    // something to show: a check the user started, or one the app started that found a
    // newer version or a required one.
    void followUpdates(UpdatePrompt *prompt);
    QQuickWindow *updateDialog() const { return m_update; }

    // The first error of a component that would not load, for the smoke test.
    QString lastError() const { return m_lastError; }

signals:
    void mainWindowMade(QQuickWindow *window);

private:
    // The window of `name`.qml in the Lumaro.`module` module, made with `properties`.
    QQuickWindow *make(const QString &name, const QString &module = QStringLiteral("Main"),
                       const QVariantMap &properties = {});

    void showLinkPrompt(const LinkPrompts::Prompt &prompt);
    // The question shown now, above the main window and active.
    void bringPromptForward();

    QQmlEngine &m_engine;
    AppShell &m_shell;
    LinkPrompts m_linkPrompts;
    QPointer<QMessageBox> m_linkPrompt;
    QPointer<QQuickWindow> m_main;
    QPointer<QQuickWindow> m_settings;
    QPointer<QQuickWindow> m_about;
    QPointer<QQuickWindow> m_panel;
    QPointer<QQuickWindow> m_update;
    QString m_lastError;
};
