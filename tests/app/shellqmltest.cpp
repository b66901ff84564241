/*
 * Loads the Lumaro.Shell QML module in a real engine and drives it with key presses. The dialog
 * tests hand an UpdatePrompt to UpdateDialog.qml, change the prompt from C++, wait for the window
 * to follow, then press a key and read the answer back from the prompt and from the list of opened
 * pages. The other tests compile small QML snippets against the module. All of them share one
 * engine, and a QML warning raised during a test fails it in cleanup().
 */
#include "appconfig.h"
#include "testenv.h"
#include "updateprompt.h"
#include "userdefaults.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// The linker may drop a statically linked QML plugin that nothing refers to; this reference keeps
// it, so that importing Lumaro.Shell finds its types.
Q_IMPORT_QML_PLUGIN(Lumaro_ShellPlugin)

// The Lumaro.Shell module in QML. The update dialog follows its prompt, answers
// through it, and leaves a picture of each state in the build folder; views read the
// key table through its singleton.
class ShellQmlTest : public QObject {
    Q_OBJECT
private:
    // The shared config is a pointer to this member, so it has to stay filled while shell code can
    // read it. Members are destroyed in reverse order, so the engine goes before it.
    std::optional<AppConfig> m_config;
    QQmlEngine m_engine;
    // Filled by the engine's warnings signal, emptied before each test or data row, and checked
    // after it.
    QStringList m_warnings;

    // Gives the caller a window it owns, or null after logging the errors when the QML doesn't
    // compile. The prompt is passed as a pointer and must outlive the window; callers declare it
    // first, so the window is destroyed before it.
    std::unique_ptr<QQuickWindow> makeDialog(UpdatePrompt *prompt)
    {
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumaro/Shell/UpdateDialog.qml")));
        if (component.isError()) {
            qWarning() << component.errors();
            return nullptr;
        }
        // Initial properties are set before the bindings are first evaluated, so the dialog
        // doesn't start with a null prompt.
        QObject *object
            = component.createWithInitialProperties({ { QStringLiteral("prompt"), QVariant::fromValue(prompt) } });
        return std::unique_ptr<QQuickWindow>(qobject_cast<QQuickWindow *>(object));
    }

    // QVERIFY returns from this function only: after a failed picture the test is marked as
    // failed, but the caller runs on.
    void save(QQuickWindow &window, const QString &name)
    {
        QDir().mkpath(QStringLiteral(LUMARO_SCREENSHOT_FOLDER));
        const QImage image = window.grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QStringLiteral(LUMARO_SCREENSHOT_FOLDER "/") + name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The config is in place before the first QML is loaded, so no binding is evaluated
        // without it.
        m_config.emplace(QVariantMap { { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.4") } },
                         QUrl(QStringLiteral("https://service.example")));
        AppConfig::setShared(&*m_config);
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        connect(&m_engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &warnings) {
            for (const QQmlError &warning : warnings)
                m_warnings.append(warning.toString());
        });
    }

    void init() { m_warnings.clear(); }

    void cleanup() { QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(QLatin1Char('\n')))); }

    void followsThePrompt_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("screenshot");

        // The kind travels as an int, which a test column takes without further registration, and
        // is cast back in the test.
        QTest::newRow("found") << int(UpdatePrompt::Kind::found) << "update-dialog-found.png";
        QTest::newRow("up to date") << int(UpdatePrompt::Kind::upToDate) << "update-dialog-up-to-date.png";
        QTest::newRow("failed") << int(UpdatePrompt::Kind::failed) << "update-dialog-failed.png";
    }

    void followsThePrompt()
    {
        QFETCH(int, kind);
        QFETCH(QString, screenshot);
        // Collects pages in place of a browser. The prompt's callback holds a reference to it, so
        // it is declared before the prompt.
        QList<QUrl> opened;
        UpdatePrompt prompt([&opened](const QUrl &url) { opened.append(url); });
        auto window = makeDialog(&prompt);
        QVERIFY(window);
        // A new prompt has nothing to show, so creating the dialog must not open it.
        QVERIFY(!window->isVisible());

        const QUrl page(QStringLiteral("https://service.example/app/mac"));
        switch (UpdatePrompt::Kind(kind)) {
        case UpdatePrompt::Kind::found:
            prompt.showFound(QStringLiteral("2.0"), page);
            break;
        case UpdatePrompt::Kind::upToDate:
            prompt.showUpToDate();
            break;
        // The rows give three kinds, so this branch is the failed one.
        default:
            prompt.showFailed(
                QStringLiteral("The update service can't be reached. Check your internet connection and try again."));
            break;
        }
        // The window follows through bindings, so the test polls for it. Exposure is awaited as
        // well, because the picture and the key press need a window that is on screen.
        QTRY_VERIFY(window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->title(), prompt.title());
        // Taken before the key press, which hides the dialog.
        save(*window, screenshot);

        // Return answers the dialog: the found version's page opens, the others close.
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(prompt.kind(), UpdatePrompt::Kind::hidden);
        // Comparing the whole list also catches a page opened twice, or one opened for a kind that
        // has none.
        QCOMPARE(opened, kind == int(UpdatePrompt::Kind::found) ? QList<QUrl> { page } : QList<QUrl> {});
    }

    void shortcutsReachViews()
    {
        QQmlComponent component(&m_engine);
        // Each property is bound to one call on the singleton, so creating the object already
        // makes all three calls, and the checks below only read the results.
        component.setData("import QtQml\nimport Lumaro.Shell\nQtObject {\n"
                          "    property string sequence: Shortcuts.sequence(\"allTools\")\n"
                          "    property string hint: Shortcuts.nativeText(\"run\")\n"
                          "    property string title: Shortcuts.title(\"checkForUpdates\")\n}\n",
                          QUrl(QStringLiteral("qrc:/shortcuts.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));

        QCOMPARE(object->property("sequence").toString(), QStringLiteral("Ctrl+Shift+H"));
        // Worked out by Qt because native key text depends on the platform; the other two answers
        // are fixed.
        QCOMPARE(object->property("hint").toString(),
                 QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText));
        QCOMPARE(object->property("title").toString(), QStringLiteral("Check for Updates…"));
    }

    // A view that imports the shell's module after QtQuick still has QtQuick's attached
    // Keys: the key reaches its handler.
    void viewsKeepQtQuicksKeys()
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Lumaro.Shell\nItem {\n"
                          "    property int pressed: 0\n"
                          "    focus: true\n"
                          "    Keys.onPressed: event => { pressed = event.key; event.accepted = true }\n}\n",
                          QUrl(QStringLiteral("qrc:/keys.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(object.get());
        QVERIFY(item);
        QQuickWindow window;
        // This sets the visual parent only; the unique_ptr still owns the item.
        item->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A window sends keys to its active focus item, so the item has to hold focus before the
        // click.
        item->forceActiveFocus();
        QTest::keyClick(&window, Qt::Key_K);
        // The property starts at 0, so a handler that didn't run can't pass for Key_K.
        QCOMPARE(item->property("pressed").toInt(), int(Qt::Key_K));
        // The window was declared after the item and is destroyed first, so the item is taken out
        // of it beforehand.
        item->setParentItem(nullptr);
    }

    void escapeDismissesWithoutOpening()
    {
        QList<QUrl> opened;
        UpdatePrompt prompt([&opened](const QUrl &url) { opened.append(url); });
        auto window = makeDialog(&prompt);
        QVERIFY(window);
        prompt.showFound(QStringLiteral("2.0"), QUrl(QStringLiteral("https://service.example/app/mac")));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        QTest::keyClick(window.get(), Qt::Key_Escape);

        QTRY_VERIFY(!window->isVisible());
        // The prompt holds a page at this point, so an empty list shows that Escape took the
        // closing path and not the one Return takes.
        QCOMPARE(opened, QList<QUrl> {});
    }
};

LUMARO_GUI_TEST_MAIN(ShellQmlTest)
#include "shellqmltest.moc"
