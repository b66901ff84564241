#include "appmodel.h"
#include "filedialog.h"
#include "interfacelanguage.h"
#include "runner.h"
#include "testenv.h"
#include "viewtestapp.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <chrono>

Q_IMPORT_QML_PLUGIN(Lumaro_AppPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_WindowPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_AccountPlugin)

// The file chooser answered in the user's place: it keeps what it was asked and hands
// back the files the test chose.
class TestChooser
    : public QObject
    , public FileChooser {
    Q_OBJECT
    Q_PROPERTY(int asked READ asked NOTIFY askedChanged)
    Q_PROPERTY(bool multiple READ multiple NOTIFY askedChanged)
    Q_PROPERTY(QStringList accept READ accept NOTIFY askedChanged)

public:
    QList<QUrl> choose(const Request &request) override
    {
        m_last = request;
        ++m_asked;
        emit askedChanged();
        return m_answer;
    }

    int asked() const { return m_asked; }
    bool multiple() const { return m_last.multiple; }
    QStringList accept() const { return m_last.accept; }

    // The files the next dialogs return; none is a cancelled dialog.
    Q_INVOKABLE void answer(const QList<QUrl> &files) { m_answer = files; }
    Q_INVOKABLE void reset()
    {
        m_asked = 0;
        m_last = {};
        m_answer = {};
        emit askedChanged();
    }

signals:
    void askedChanged();

private:
    int m_asked = 0;
    Request m_last;
    QList<QUrl> m_answer;
};

// The real application model, on the stand-in service's catalogue, as the views' tests
// reach it: what QML cannot call on the model itself, and the interface language.
class ModelHost : public QObject {
    Q_OBJECT

public:
    explicit ModelHost(AppModel &model)
        : m_model(model)
    {
        m_model.setClock([this] { return m_now; });
    }

    // Back to a fresh launch with the catalogue loaded; files that arrive next start a
    // new deck.
    Q_INVOKABLE void reset()
    {
        m_now += std::chrono::hours(1);
        m_model.setPath({});
        for (const Tool &tool : m_model.tools()) {
            m_model.runner().setInputs(tool.slug, {});
            m_model.runner().setWaiting(tool.slug, {});
        }
        m_model.clearDeck();
        m_model.setSection(AppModel::Section::home);
        m_model.setSearch(QString());
        m_model.setGroup(QStringLiteral("all"));
        m_model.setProfileOpen(false);
    }

    // Time passes on the model's clock: files that arrive later than the gathering
    // window after the last ones start a new deck.
    Q_INVOKABLE void advance(int milliseconds) { m_now += std::chrono::milliseconds(milliseconds); }

    Q_INVOKABLE QVariant tool(const QString &slug) const
    {
        const auto found = m_model.tool(slug);
        return found ? QVariant(AppModel::toolForViews(*found)) : QVariant();
    }

    // The tool's runner inputs: the deck while its page is open.
    Q_INVOKABLE QList<QUrl> inputs(const QString &slug) const { return m_model.runner().inputs().value(slug); }

    // The results of a run take the deck's place.
    Q_INVOKABLE void replaceDeck(const QList<QUrl> &files) { m_model.replaceDeck(files); }

    // Texts and tool titles in French (true) or English; views made afterwards read
    // their sentences in that language.
    Q_INVOKABLE void useFrench(bool french) { m_language.use(french); }

private:
    AppModel &m_model;
    std::chrono::steady_clock::time_point m_now { std::chrono::hours(1) };
    InterfaceLanguage m_language;
};

class Setup : public QObject {
    Q_OBJECT

public:
    Setup()
        : m_app({ .screenshotFolder = QStringLiteral(LUMARO_SCREENSHOT_DIR) })
        , m_host(m_app.model())
    {
        FileChooser::setShared(&m_chooser);
    }

    ~Setup() override { FileChooser::setShared(nullptr); }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_app.install(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testChooser"), &m_chooser);
        engine->rootContext()->setContextProperty(QStringLiteral("testModel"), &m_host);
    }

private:
    ViewTestApp m_app;
    TestChooser m_chooser;
    ModelHost m_host;
};

int main(int argc, char *argv[])
{
    TestEnv::isolate("mainwindow");
    // The model loads its catalogue before the first test, so the application object is
    // made here; the test runner takes the one that exists.
    QGuiApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "mainwindow", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "mainwindowtest.moc"
