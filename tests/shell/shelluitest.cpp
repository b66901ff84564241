#include "appmodel.h"
#include "appshell.h"
#include "awaitcoro.h"
#include "deckmodel.h"
#include "desktopappearance.h"
#include "idlealarm.h"
#include "keytable.h"
#include "lumaroapp.h"
#include "pagecounts.h"
#include "palette.h"
#include "runner.h"
#include "secretstore.h"
#include "servicefixture.h"
#include "session.h"
#include "shellwindows.h"
#include "testenv.h"
#include "toolgroups.h"
#include "toolstyle.h"
#include "updateprompt.h"
#include "updater.h"
#include "workspace.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <memory>

Q_IMPORT_QML_PLUGIN(Lumaro_AppPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_HomePlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_ToolPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_MainPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_WindowPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_AccountPlugin)

namespace {

class RecordingTray final : public TrayHost {
public:
    QList<bool> shown;
    void setShown(bool on) override { shown.append(on); }
};

class QuietWorkspace final : public Workspace {
public:
    void openURL(const QUrl &) override { }
    void activateApp() override { }
};

}

// The shell's windows in Qt Quick: every QML file of the application loads without a
// warning, the main window is made anew after closing, and the tray panel shows the
// catalogue's tools and takes drops. Pictures of the panel go to the build folder.
class ShellUiTest : public QObject {
    Q_OBJECT

private:
    ServiceFixture m_fixture;
    MemorySecretStore m_secrets;
    QuietWorkspace m_workspace;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Runner> m_runner;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<LumaroApp> m_app;
    std::unique_ptr<AppShell> m_shell;
    std::unique_ptr<DesktopAppearance> m_appearance;
    std::unique_ptr<Color> m_color;
    std::unique_ptr<PageCounts> m_pageCounts;
    std::unique_ptr<ToolStyle> m_toolStyle;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<ShellWindows> m_windows;
    QStringList m_warnings;

    // Items made by a Repeater have no object parent, so the search goes by the
    // visual tree.
    static QQuickItem *findItem(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }

    void save(QQuickWindow &window, const QString &name)
    {
        QDir().mkpath(QStringLiteral(LUMARO_SCREENSHOT_FOLDER));
        QTest::qWait(50);
        const QImage image = window.grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QStringLiteral(LUMARO_SCREENSHOT_FOLDER "/") + name));
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        SecretStore::setShared(&m_secrets);
        Workspace::setShared(&m_workspace);
        m_session = std::make_unique<Session>(new IdleAlarm);
        m_runner = std::make_unique<Runner>(m_fixture.defaults());
        m_updater = std::make_unique<Updater>();
        m_model = std::make_unique<AppModel>(*m_session, *m_runner, *m_updater, m_fixture.defaults());
        AppModel::setShared(m_model.get());
        m_app = std::make_unique<LumaroApp>(*m_model, m_fixture.defaults());
        LumaroApp::setShared(m_app.get());
        m_shell = std::make_unique<AppShell>(*m_model, nullptr);
        m_appearance = std::make_unique<DesktopAppearance>();
        m_color = std::make_unique<Color>(m_appearance.get());
        Color::setShared(m_color.get());
        m_pageCounts = std::make_unique<PageCounts>(nullptr);
        PageCounts::setShared(m_pageCounts.get());
        // As the application does: its own object, which it keeps current.
        m_toolStyle = std::make_unique<ToolStyle>(nullptr);
        ToolStyle::setShared(m_toolStyle.get());
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        WindowModule::install(m_engine.get());
        connect(m_engine.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &warnings) {
            for (const QQmlError &warning : warnings)
                m_warnings.append(warning.toString());
        });
        m_windows = std::make_unique<ShellWindows>(*m_engine, *m_shell);
        m_model->showWindow = [this] {
            m_windows->showMain();
        };
        // As the application's start-up wires them.
        m_model->activate = [this] {
            m_windows->raiseMain();
        };
        m_model->confirmLinkFiles
            = [this](const QList<QUrl> &files, std::function<void(const QList<QUrl> &)> accepted) {
                  m_windows->confirmLinkFiles(files, std::move(accepted));
              };
    }

    void cleanupTestCase()
    {
        m_windows.reset();
        m_engine.reset();
        ToolStyle::setShared(nullptr);
        LumaroApp::setShared(nullptr);
        AppModel::setShared(nullptr);
    }

    void init() { m_warnings.clear(); }

    void cleanup() { QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(QLatin1Char('\n')))); }

    // Every QML file of the application's own modules, found by looking, so that the
    // files of later views are covered without a change here.
    void everyQmlFileLoads()
    {
        QStringList files;
        QDirIterator it(QStringLiteral(":/qt/qml/Lumaro"), { QStringLiteral("*.qml") }, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        // Each view area's module is linked in, or its files would be missed quietly.
        for (const char *view : { "/Window/ContentView.qml", "/Home/HomeView.qml", "/Tool/ToolView.qml",
                                  "/Account/FilesView.qml", "/Main/MainWindow.qml" }) {
            QVERIFY2(std::any_of(files.cbegin(), files.cend(),
                                 [view](const QString &file) { return file.endsWith(QLatin1String(view)); }),
                     view);
        }
        for (const QString &file : files) {
            QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc") + file));
            QVERIFY2(component.isReady(), qPrintable(file + QLatin1Char(' ') + component.errorString()));
            // A file that needs properties from its caller is compiled, not made: its
            // callers' tests make it with them.
            QFile source(file);
            QVERIFY(source.open(QIODevice::ReadOnly));
            if (source.readAll().contains("required property"))
                continue;
            std::unique_ptr<QObject> made(component.create());
            QVERIFY2(made, qPrintable(file + QLatin1Char(' ') + component.errorString()));
            QCoreApplication::processEvents();
        }
    }

    void mainWindowIsMadeAnewAfterClosing()
    {
        int startUps = 0;
        m_shell->beforeLoad = [&startUps] {
            ++startUps;
        };
        m_model->showMainWindow();
        QPointer<QQuickWindow> first = m_windows->mainWindow();
        QVERIFY(first);
        QCOMPARE(first->title(), QStringLiteral("Lumaro"));
        QCOMPARE(startUps, 1);
        m_model->showMainWindow();
        QCOMPARE(m_windows->mainWindow(), first.data());
        QCOMPARE(startUps, 1);

        first->close();
        QTRY_VERIFY(!first);
        QVERIFY(!m_windows->mainWindow());
        m_model->showMainWindow();
        QVERIFY(m_windows->mainWindow());
        QCOMPARE(startUps, 2);
        m_shell->beforeLoad = nullptr;
        QTRY_VERIFY(!m_model->tools().isEmpty());
    }

    // The first frame shows the menus' titles; their items, with the shortcuts, come
    // once it is drawn: one per command of the table, a separator before each divider,
    // each showing its key as the desktop writes it.
    void mainWindowMenusFollowTheTable()
    {
        m_model->showMainWindow();
        QQuickWindow *window = m_windows->mainWindow();
        QVERIFY(window);
        QTRY_VERIFY(window->property("menusFilled").toBool());
        auto *bar = window->property("menuBar").value<QObject *>();
        QVERIFY(bar);
        const QVariantList menus = m_app->menus();
        const QQmlListReference barMenus(bar, "menus");
        QCOMPARE(barMenus.count(), menus.size());
        for (int i = 0; i < menus.size(); ++i) {
            const QVariantMap entry = menus.at(i).toMap();
            QObject *menu = barMenus.at(i);
            QVERIFY(menu);
            QCOMPARE(menu->property("title").toString(), entry.value("title").toString());
            QStringList expected;
            QStringList expectedKeys;
            for (const QVariant &command : entry.value("commands").toList()) {
                const QVariantMap map = command.toMap();
                if (map.value("divider").toBool())
                    expected.append(QStringLiteral("---"));
                expected.append(map.value("title").toString());
                expectedKeys.append(KeyTable::nativeText(map.value("name").toString()));
            }
            QStringList items;
            QStringList keys;
            // Open, so that what shows can be told from what is hidden.
            QVERIFY(QMetaObject::invokeMethod(menu, "open"));
            QTRY_VERIFY(menu->property("opened").toBool());
            const int count = menu->property("count").toInt();
            for (int k = 0; k < count; ++k) {
                QQuickItem *item = nullptr;
                QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, k)));
                if (item->inherits("QQuickMenuSeparator")) {
                    items.append(QStringLiteral("---"));
                    continue;
                }
                items.append(item->property("text").toString());
                const QQuickItem *key = findItem(item, QStringLiteral("menuKey"));
                QVERIFY(key);
                keys.append(key->isVisible() ? key->property("text").toString() : QString());
            }
            QVERIFY(QMetaObject::invokeMethod(menu, "close"));
            QTRY_VERIFY(!menu->property("visible").toBool());
            QCOMPARE(items, expected);
            QCOMPARE(keys, expectedKeys);
        }
    }

    // Escape closes a menu opened under the pointer, and its title is then drawn as the
    // others are. The bar is out of its menu mode: moving to the next title opens
    // nothing, and one click opens the menu again.
    void escapeLeavesTheMenuBar()
    {
        m_model->showMainWindow();
        QQuickWindow *window = m_windows->mainWindow();
        QVERIFY(window);
        QTRY_VERIFY(window->property("menusFilled").toBool());
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *bar = window->property("menuBar").value<QQuickItem *>();
        QVERIFY(bar);
        const auto title = [bar](int index) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
            return item;
        };
        const auto centre = [](QQuickItem *item) {
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        };
        const auto drawnHighlighted = [](QQuickItem *item) {
            const auto *background = item->property("background").value<QQuickItem *>();
            return background && background->isVisible() && background->property("color").value<QColor>().alpha() > 0;
        };
        QQuickItem *file = title(1);
        QQuickItem *go = title(2);
        QVERIFY(file && go);
        auto *fileMenu = file->property("menu").value<QObject *>();
        auto *goMenu = go->property("menu").value<QObject *>();
        QVERIFY(fileMenu && goMenu);
        // As on a desktop with a pointer; the offscreen platform asks for no hover.
        for (QQuickItem *item : { file, go })
            item->setProperty("hoverEnabled", true);

        QTest::mouseMove(window, centre(file));
        QTRY_VERIFY(file->property("hovered").toBool());
        QTest::mouseClick(window, Qt::LeftButton, {}, centre(file));
        QTRY_VERIFY(fileMenu->property("opened").toBool());
        QVERIFY(drawnHighlighted(file));
        save(*window, QStringLiteral("menu-file.png"));

        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!fileMenu->property("visible").toBool());
        QVERIFY2(!drawnHighlighted(file), "the title of the closed menu is still highlighted");

        QTest::mouseMove(window, centre(go));
        QTest::qWait(100);
        QVERIFY2(!goMenu->property("visible").toBool(), "passing over the bar opened a menu");
        QTest::mouseMove(window, centre(file));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre(file));
        QTRY_VERIFY(fileMenu->property("opened").toBool());
        QVERIFY(drawnHighlighted(file));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!fileMenu->property("visible").toBool());
        QTest::mouseMove(window, QPoint(window->width() / 2, window->height() / 2));
    }

    // The update dialog comes the first time the prompt has something to show, also for
    // a check the app started (a scheduled one that found a version), and is made once.
    void updateDialogFollowsThePrompt()
    {
        UpdatePrompt owned([](const QUrl &) {});
        UpdatePrompt *prompt = &owned;
        m_windows->followUpdates(prompt);
        QVERIFY(!m_windows->updateDialog());
        prompt->showFound(QStringLiteral("2.0"), QUrl(QStringLiteral("https://lumaro.example/app/mac")));
        QPointer<QQuickWindow> dialog = m_windows->updateDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        prompt->dismiss();
        QTRY_VERIFY(!dialog->isVisible());
        prompt->showUpToDate();
        QCOMPARE(m_windows->updateDialog(), dialog.data());
        QTRY_VERIFY(dialog->isVisible());
        prompt->dismiss();
        QTRY_VERIFY(!dialog->isVisible());
        delete dialog.data();
    }

    void panel()
    {
        // Before the catalogue: the drop zone and the two links only.
        const QList<Tool> tools = m_model->tools();
        QVERIFY(!tools.isEmpty());
        m_model->setTools({});
        m_windows->showPanel(QRect(), QPoint(400, 10));
        QPointer<QQuickWindow> panel = m_windows->panel();
        QVERIFY(panel);
        QCOMPARE(panel->width(), 280);
        QVERIFY(m_app->panelTools().isEmpty());
        save(*panel, QStringLiteral("panel-empty.png"));
        const int emptyHeight = panel->height();

        m_model->setTools(tools);
        QCOMPARE(m_app->panelHeader(), QStringLiteral("Popular"));
        QVERIFY(!m_app->panelTools().isEmpty());
        QVERIFY(m_app->panelTools().size() <= LumaroApp::panelRows);

        QStringList nine;
        for (const Tool &tool : tools.mid(0, 9))
            nine.append(tool.slug);
        m_model->setRecentSlugs(nine);
        QCOMPARE(m_app->panelHeader(), QStringLiteral("Recent"));
        QCOMPARE(m_app->panelTools().size(), 6);
        QCOMPARE(m_app->panelTools().first().toMap().value("slug").toString(), nine.first());
        QTRY_VERIFY(panel->height() > emptyHeight);
        save(*panel, QStringLiteral("panel-recent.png"));

        panel->setProperty("dropping", true);
        save(*panel, QStringLiteral("panel-dropping.png"));

        // A drop closes the panel, brings the main window up and stages the files.
        m_windows->mainWindow()->close();
        QTRY_VERIFY(!m_windows->mainWindow());
        const QList<QUrl> files { QUrl::fromLocalFile("/home/ann/a.pdf"), QUrl::fromLocalFile("/home/ann/b.jpg") };
        m_app->dismissPanel = [this] {
            m_windows->hidePanel();
        };
        m_app->panelDrop({ files.at(0), QUrl(QStringLiteral("https://x.example/")), files.at(1) });
        QTRY_VERIFY(!panel);
        QVERIFY(m_windows->mainWindow());
        QCOMPARE(m_model->staged(), files);
    }

    // Each row shows its own tool's icon, in that tool's family colour: the rows carry
    // the whole tool, not only its name.
    void panelRowsShowTheToolsIcons()
    {
        const QList<Tool> tools = m_model->tools();
        QVERIFY(!tools.isEmpty());
        QStringList slugs;
        QSet<QString> families;
        for (const Tool &tool : tools) {
            if (families.contains(tool.family))
                continue;
            families.insert(tool.family);
            slugs.append(tool.slug);
        }
        QVERIFY2(slugs.size() >= 2, "the catalogue needs tools of two families");
        slugs = slugs.mid(0, LumaroApp::panelRows);
        m_model->setRecentSlugs(slugs);
        m_windows->showPanel(QRect(), QPoint(400, 10));
        QPointer<QQuickWindow> panel = m_windows->panel();
        QVERIFY(panel);
        for (int i = 0; i < slugs.size(); ++i) {
            QQuickItem *row = findItem(panel->contentItem(), QStringLiteral("panelRow%1").arg(i));
            QVERIFY(row);
            QQuickItem *icon = findItem(row, QStringLiteral("panelIcon"));
            QVERIFY(icon);
            const Tool tool = *m_model->tool(slugs.at(i));
            QCOMPARE(icon->property("tool").toMap().value("slug").toString(), tool.slug);
            QCOMPARE(icon->width(), 20.0);
            QCOMPARE(icon->property("toolColor").value<QColor>(), ToolLooks::colors(tool));
        }
        m_windows->hidePanel();
        QTRY_VERIFY(!panel);
    }

    void panelZoneLightsUpWhileFilesHover_data()
    {
        QTest::addColumn<bool>("files");
        QTest::newRow("files") << true;
        QTest::newRow("text") << false;
    }

    void panelZoneLightsUpWhileFilesHover()
    {
        QFETCH(bool, files);
        m_windows->showPanel(QRect(), QPoint(400, 10));
        QPointer<QQuickWindow> panel = m_windows->panel();
        QVERIFY(panel);
        QQuickItem *zone = findItem(panel->contentItem(), QStringLiteral("dropZone"));
        QVERIFY(zone);
        QQuickItem *symbol = findItem(zone, QStringLiteral("dropSymbol"));
        QVERIFY(symbol);
        const QColor idle = m_color->desktop()->inkSecondary();
        QCOMPARE(symbol->property("color").value<QColor>(), idle);

        QMimeData mime;
        if (files)
            mime.setUrls({ QUrl::fromLocalFile(QStringLiteral("/home/ann/a.pdf")) });
        else
            mime.setText(QStringLiteral("a.pdf"));
        const QPoint centre = zone->mapToScene(QPointF(zone->width() / 2, zone->height() / 2)).toPoint();
        QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &enter);
        QCOMPARE(panel->property("dropping").toBool(), files);
        QCOMPARE(symbol->property("color").value<QColor>(), files ? m_color->desktop()->brand() : idle);

        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(panel, &leave);
        QVERIFY(!panel->property("dropping").toBool());
        QCOMPARE(symbol->property("color").value<QColor>(), idle);
        m_windows->hidePanel();
        QTRY_VERIFY(!panel);
    }

    // Like a menu, the panel goes away as soon as another window takes the focus.
    void panelHidesWhenItLosesTheFocus()
    {
        m_windows->showPanel(QRect(), QPoint(400, 10));
        QPointer<QQuickWindow> panel = m_windows->panel();
        QVERIFY(panel);
        QTRY_VERIFY(panel->isActive());
        QCoreApplication::processEvents();
        QVERIFY(panel && panel->isVisible());

        QWindow other;
        other.resize(100, 100);
        other.show();
        other.requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), &other);
        QTRY_VERIFY(!panel);
        QVERIFY(!m_windows->panel());
    }

    // The lists the application keeps on its look reach the views: once the engine
    // lists a tool, the main window draws it as a tool of this computer, and its run bar
    // offers to run it signed out.
    void localToolIsDrawnAsLocalAndRunsSignedOut()
    {
        QCOMPARE(m_session->state(), Session::State::signedOut);
        m_model->showMainWindow();
        QPointer<QQuickWindow> window = m_windows->mainWindow();
        QVERIFY(window);
        QTRY_VERIFY(!m_model->tools().isEmpty());
        const std::optional<Tool> rotate = m_model->tool(QStringLiteral("rotate-pdf"));
        QVERIFY(rotate);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile pdf(folder.filePath(QStringLiteral("a.pdf")));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n%%EOF\n");
        pdf.close();

        m_model->setStaged({ QUrl::fromLocalFile(pdf.fileName()) });
        m_model->setSearch(QStringLiteral("rotate"));
        // The page makes its cells anew as it changes: each look finds the cell again.
        const auto cellShows = [&window](const char *property) {
            QQuickItem *cell = findItem(window->contentItem(), QStringLiteral("toolCell-rotate-pdf"));
            QQuickItem *badge = cell ? findItem(cell, QStringLiteral("modeBadge")) : nullptr;
            if (!badge)
                return QVariant();
            return QByteArray(property) == "badge" ? QVariant(badge->isVisible()) : cell->property(property);
        };
        QTRY_COMPARE(cellShows("badge"), QVariant(true));
        // The engine's list comes after the window is up.
        m_toolStyle->setEngineTools({ rotate->slug });
        QTRY_COMPARE(cellShows("mode"), QVariant(int(ToolStyle::Mac)));
        QCOMPARE(cellShows("badge"), QVariant(false));

        m_model->setSelected(rotate);
        QQuickItem *bar = nullptr;
        QTRY_VERIFY((bar = findItem(window->contentItem(), QStringLiteral("runBar"))));
        QTRY_VERIFY(findItem(bar, QStringLiteral("bar-run")));
        QVERIFY(!findItem(bar, QStringLiteral("bar-signIn")));
        QQuickItem *subtitle = findItem(bar, QStringLiteral("barSubtitle"));
        QVERIFY(subtitle);
        QVERIFY2(!subtitle->property("text").toString().contains(QLatin1String("sign in")),
                 qPrintable(subtitle->property("text").toString()));
        save(*window, QStringLiteral("shell-local-tool.png"));

        m_model->setSelected(std::nullopt);
        m_model->setSearch(QString());
        m_model->setStaged({});
        m_toolStyle->setEngineTools({});
    }

    // Links that name files, as a later launch hands them over: each question comes up
    // over the main window and is the active window once the window has been brought
    // forward 0.3 s later; OK adds the file. The second link's question waits for the
    // first answer and then comes up in front in the same way.
    void linkPromptsAreInFrontOfTheMainWindow()
    {
        m_model->showMainWindow();
        QTRY_VERIFY(!m_model->tools().isEmpty());
        const std::optional<Tool> merge = m_model->tool(QStringLiteral("merge-pdf"));
        QVERIFY(merge);
        m_model->runner().setInputs(merge->slug, {});
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QStringList paths;
        for (const char *name : { "first.pdf", "second.pdf" }) {
            QFile pdf(folder.filePath(QString::fromLatin1(name)));
            QVERIFY(pdf.open(QIODevice::WriteOnly));
            pdf.write("%PDF-1.4\n%%EOF\n");
            paths.append(pdf.fileName());
        }
        const auto link = [](const QString &path) {
            QUrl url(QStringLiteral("lumaro://tool/merge-pdf"));
            url.setQuery(QStringLiteral("path=") + QString::fromLatin1(QUrl::toPercentEncoding(path)));
            return url.toString(QUrl::FullyEncoded);
        };
        // Whatever happens, no question is left for the next tests.
        const auto tidy = qScopeGuard([this, merge] {
            while (QWidget *box = QApplication::activeModalWidget())
                delete box;
            m_model->runner().setInputs(merge->slug, {});
            m_model->setPath({});
        });
        m_shell->open({ QStringLiteral("--"), link(paths.at(0)) }, folder.path());
        m_shell->open({ QStringLiteral("--"), link(paths.at(1)) }, folder.path());

        for (const QString &path : std::as_const(paths)) {
            QMessageBox *box = nullptr;
            QTRY_VERIFY((box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())));
            QVERIFY2(box->informativeText() == path, qPrintable(box->informativeText()));
            QVERIFY(box->windowHandle());
            // Past the window's own coming forward, the question is the one in front.
            QTest::qWait(AppShell::showDelayMs + 200);
            QVERIFY(box->isVisible());
            QCOMPARE(QGuiApplication::focusWindow(), box->windowHandle());
            QCOMPARE(box->windowHandle()->transientParent(), m_windows->mainWindow());
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            QTRY_VERIFY(m_model->runner().inputs().value(merge->slug).contains(QUrl::fromLocalFile(path)));
        }
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // In the main window, Tab reaches the tool grid from the search field, and the
    // arrows then move the selection.
    void tabReachesTheToolGrid()
    {
        m_model->showMainWindow();
        QPointer<QQuickWindow> window = m_windows->mainWindow();
        QVERIFY(window);
        QTRY_VERIFY(!m_model->tools().isEmpty());
        window->requestActivate();
        QQuickItem *field = nullptr;
        QQuickItem *grid = nullptr;
        QTRY_VERIFY((field = findItem(window->contentItem(), QStringLiteral("searchField"))));
        QTRY_VERIFY((grid = findItem(window->contentItem(), QStringLiteral("homeList"))));
        // As a first launch shows it: a newer version on offer, and a search typed.
        m_updater->setAvailable(QStringLiteral("2.0"));
        field->forceActiveFocus();
        QVERIFY(field->hasActiveFocus());
        for (const char key : { 'p', 'd', 'f' })
            QTest::keyClick(window.data(), key);
        QCOMPARE(m_model->search(), QStringLiteral("pdf"));
        for (int i = 0; i < 40 && !grid->hasActiveFocus(); ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY2(
            grid->hasActiveFocus(),
            qPrintable(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QStringLiteral("none")));
        QVERIFY(!m_model->selected());
        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY(m_model->selected());
        m_model->setSelected(std::nullopt);
        m_model->setSearch(QString());
        m_updater->setAvailable(QString());
    }

    // Escape and Ctrl+W close the Settings and About windows, as this desktop's
    // secondary windows close; a dialog open over Settings takes Escape for itself.
    void auxiliaryWindowsCloseFromTheKeyboard_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");

        QTest::newRow("Settings, Escape") << true << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Settings, Ctrl+W") << true << int(Qt::Key_W) << int(Qt::ControlModifier);
        QTest::newRow("About, Escape") << false << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("About, Ctrl+W") << false << int(Qt::Key_W) << int(Qt::ControlModifier);
    }

    void auxiliaryWindowsCloseFromTheKeyboard()
    {
        QFETCH(bool, settings);
        QFETCH(int, key);
        QFETCH(int, modifiers);

        if (settings)
            m_windows->showSettings();
        else
            m_windows->showAbout();
        QQuickWindow *window = settings ? m_windows->settingsWindow() : m_windows->aboutWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        if (settings && key == Qt::Key_Escape) {
            auto *help = window->findChild<QObject *>(QStringLiteral("servicesHelp"));
            QVERIFY(help);
            QVERIFY(QMetaObject::invokeMethod(help, "open"));
            QTRY_VERIFY(help->property("opened").toBool());
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY(!help->property("visible").toBool());
            QVERIFY2(window->isVisible(), "Escape closed the window under its dialog");
        }
        QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(!window->isVisible());
    }

    void trayFollowsTheSetting()
    {
        RecordingTray tray;
        m_app->setMenuBarIcon(true);
        m_app->setTray(&tray);
        m_app->setMenuBarIcon(false);
        QCOMPARE(m_fixture.defaults().value("menuBarIcon").toBool(), false);
        m_app->setMenuBarIcon(true);
        QCOMPARE(tray.shown, (QList<bool> { true, false, true }));
        m_app->setTray(nullptr);
    }
};

// The app itself runs on QApplication, and with Qt Widgets linked the key helpers of
// QtTest take the application object for one.
LUMARO_TEST_MAIN_ON(QApplication, ShellUiTest)
#include "shelluitest.moc"
