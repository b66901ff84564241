/*
 * Builds the shell's windows from QML components and decides when each is shown, raised, reused or
 * thrown away. The windows are held in QPointers, so a destroyed one reads as null and the next
 * request makes it again. Link questions go from confirmLinkFiles() to m_linkPrompts, come back
 * through showLinkPrompt(), and the box's finished signal returns the answer. Paths that show or
 * raise the main window end with bringPromptForward(), which keeps an open question in front.
 */
#include "shellwindows.h"

#include "appshell.h"
#include "tasks.h"
#include "updateprompt.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace {

// The longest a window's first frame is waited for.
constexpr int firstFrameWaitMs = 2000;

}

// The frame signal and a timer race, and the first to arrive empties the shared function for both.
// With a first frame after 40 ms `run` goes then, and the timer at 2000 ms finds nothing left to
// call.
void afterFirstFrame(QQuickWindow *window, std::function<void()> run)
{
    if (!window) {
        run();
        return;
    }
    auto once = std::make_shared<std::function<void()>>(std::move(run));
    auto runOnce = [once] {
        if (*once)
            std::exchange(*once, {})();
    };
    // Frames are swapped on the render thread; `run` belongs on this one.
    QObject::connect(window, &QQuickWindow::frameSwapped, QCoreApplication::instance(), runOnce, Qt::QueuedConnection);
    // The application is the context, not the window, so this fires even after the window is
    // destroyed; `run` must check any window it uses.
    QTimer::singleShot(firstFrameWaitMs, QCoreApplication::instance(), runOnce);
}

ShellWindows::ShellWindows(QQmlEngine &engine, AppShell &shell, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_shell(shell)
    , m_linkPrompts([this](const LinkPrompts::Prompt &prompt) { showLinkPrompt(prompt); })
{
}

ShellWindows::~ShellWindows()
{
    delete m_linkPrompt;
    for (QQuickWindow *window : { m_main.data(), m_settings.data(), m_about.data(), m_panel.data(), m_update.data() })
        delete window;
}

QQuickWindow *ShellWindows::make(const QString &name, const QString &module, const QVariantMap &properties)
{
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumaro/%1/%2.qml").arg(module, name)));
    QObject *made = component.createWithInitialProperties(properties);
    // The cast gives null both when creation failed and when the root object is not a window; in
    // the second case the object still has to be deleted.
    auto *window = qobject_cast<QQuickWindow *>(made);
    if (!window) {
        m_lastError = component.errorString();
        qWarning("The %s window could not be made: %s", qPrintable(name), qPrintable(component.errorString()));
        delete made;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    return window;
}

void ShellWindows::showMain()
{
    if (m_main) {
        if (m_main->windowState() & Qt::WindowMinimized)
            m_main->showNormal();
        else
            m_main->show();
        m_main->raise();
        m_main->requestActivate();
        bringPromptForward();
        return;
    }
    m_main = make(QStringLiteral("MainWindow"));
    if (!m_main)
        return;
    // A closed main window is gone; the next request makes a new one.
    QQuickWindow *window = m_main;
    // deleteLater() lets the closing handlers finish first; m_main turns null once the event loop
    // deletes the window. The string form is matched at run time, so the signature must be spelled
    // exactly as Qt declares it.
    connect(window, SIGNAL(closing(QQuickCloseEvent *)), window, SLOT(deleteLater()));
    window->show();
    window->requestActivate();
    // The window can be closed before its first frame or the timeout, hence the guarded pointer.
    afterFirstFrame(window, [window = QPointer<QQuickWindow>(window)] {
        if (window)
            QMetaObject::invokeMethod(window, "fillMenus");
    });
    emit mainWindowMade(window);
    Tasks::start(m_shell.startUp(), "start up the main window");
    bringPromptForward();
}

void ShellWindows::raiseMain()
{
    if (!m_main)
        return;
    m_main->raise();
    m_main->requestActivate();
    bringPromptForward();
}

void ShellWindows::confirmLinkFiles(const QList<QUrl> &files, LinkPrompts::Accepted accepted)
{
    m_linkPrompts.ask(files, std::move(accepted));
}

void ShellWindows::showLinkPrompt(const LinkPrompts::Prompt &prompt)
{
    // The box starts on "Cancel": a web page may raise it while the user is typing, and
    // Return must not agree.
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Lumaro"), prompt.text,
                                QMessageBox::Ok | QMessageBox::Cancel);
    box->setInformativeText(prompt.details);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The pointer is cleared before answer(), so that a next box put up from inside answer() keeps
    // its place in m_linkPrompt. Whatever ends the box other than OK counts as a refusal.
    connect(box, &QMessageBox::finished, this, [this, box] {
        if (m_linkPrompt == box)
            m_linkPrompt = nullptr;
        m_linkPrompts.answer(box->clickedButton() == box->button(QMessageBox::Ok));
    });
    m_linkPrompt = box;
    // Its own native window, made now, so that the desktop learns whose it is before it
    // is shown: a window shown later over it leaves it in front.
    box->winId();
    if (m_main)
        box->windowHandle()->setTransientParent(m_main);
    box->open();
    bringPromptForward();
}

void ShellWindows::bringPromptForward()
{
    if (!m_linkPrompt)
        return;
    QWindow *handle = m_linkPrompt->windowHandle();
    // A main window made anew after the box came up takes it over.
    if (handle && m_main && handle->transientParent() != m_main)
        handle->setTransientParent(m_main);
    if (!m_linkPrompt->isVisible())
        return;
    m_linkPrompt->raise();
    m_linkPrompt->activateWindow();
}

void ShellWindows::followUpdates(UpdatePrompt *prompt)
{
    if (!prompt)
        return;
    // Runs on each change of the prompt but makes a dialog only while none exists, so a failed
    // make() is tried again at the next change. The direct call below covers a prompt that already
    // had something to show before the connection.
    auto makeWhenShown = [this, prompt] {
        if (m_update || !prompt->shown())
            return;
        m_update = make(QStringLiteral("UpdateDialog"), QStringLiteral("Shell"),
                        { { QStringLiteral("prompt"), QVariant::fromValue(prompt) } });
    };
    connect(prompt, &UpdatePrompt::changed, this, makeWhenShown);
    makeWhenShown();
}

void ShellWindows::showSettings()
{
    // Nothing here destroys this window when it closes, so a later call shows the same one again,
    // unlike the main window.
    if (!m_settings)
        m_settings = make(QStringLiteral("SettingsWindow"));
    if (!m_settings)
        return;
    m_settings->show();
    m_settings->raise();
    m_settings->requestActivate();
}

void ShellWindows::showAbout()
{
    if (!m_about)
        m_about = make(QStringLiteral("AboutWindow"));
    if (!m_about)
        return;
    m_about->show();
    m_about->raise();
    m_about->requestActivate();
}

void ShellWindows::showPanel(const QRect &icon, const QPoint &pointer)
{
    // The panel is made anew each time it opens, so that its drop state starts clear.
    delete m_panel;
    m_panel = make(QStringLiteral("TrayPanel"));
    if (!m_panel)
        return;
    QQuickWindow *panel = m_panel;
    const QSize size = panel->size();
    const QPoint anchor = icon.isValid() ? QPoint(icon.center().x(), icon.bottom()) : pointer;
    QRect frame(QPoint(anchor.x() - size.width() / 2, anchor.y()), size);
    if (const QScreen *screen = QGuiApplication::screenAt(anchor)) {
        // With an icon from y 1050 to 1073, a panel 400 high and an area ending at 1049, the frame
        // would end at 1472. It is moved to end at 1049, so its top is 650, and the clamp below
        // then makes that 649.
        const QRect area = screen->availableGeometry();
        // Under a bottom panel the window opens above the icon instead.
        if (frame.bottom() > area.bottom())
            frame.moveBottom((icon.isValid() ? icon.top() : anchor.y()) - 1);
        // std::clamp needs its lower bound not above its upper one. For a panel wider than the
        // area the inner std::max makes both bounds the left edge, so the panel starts there.
        frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - size.width())));
        frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    }
    panel->setPosition(frame.topLeft());
    connect(panel, &QWindow::activeChanged, this, [this, panel] {
        if (!panel->isActive() && m_panel == panel)
            hidePanel();
    });
    panel->show();
    panel->requestActivate();
}

void ShellWindows::hidePanel()
{
    // This can run inside the panel's own activeChanged signal, so the panel is hidden now and
    // deleted later, from the event loop.
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
    }
}
