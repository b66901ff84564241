#include "alarm.h"
#include "appmodel.h"
#include "awaitcoro.h"
#include "deckmodel.h"
#include "desktopappearance.h"
#include "filedialog.h"
#include "pagecounts.h"
#include "palette.h"
#include "runner.h"
#include "secretstore.h"
#include "servicefixture.h"
#include "session.h"
#include "systemlocale.h"
#include "testdrops.h"
#include "testenv.h"
#include "updater.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <chrono>
#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(Lumaro_AppPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_WindowPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_AccountPlugin)

namespace {

class IdleAlarm final : public Alarm {
public:
    void arm(std::chrono::milliseconds) override { }
};

}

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

    ~ModelHost() override { useFrench(false); }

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
    Q_INVOKABLE void useFrench(bool french)
    {
        if (m_translator) {
            QCoreApplication::removeTranslator(m_translator.get());
            m_translator.reset();
        }
        m_locale.reset();
        if (!french)
            return;
        m_locale.emplace(QStringList { QStringLiteral("fr-FR") }, QStringLiteral("FR"));
        m_translator = std::make_unique<QTranslator>();
        if (m_translator->load(QStringLiteral(":/i18n/lumaro_fr.qm")))
            QCoreApplication::installTranslator(m_translator.get());
        else
            qWarning("the French table is missing");
    }

private:
    AppModel &m_model;
    std::chrono::steady_clock::time_point m_now { std::chrono::hours(1) };
    std::optional<SystemLocale::Override> m_locale;
    std::unique_ptr<QTranslator> m_translator;
};

class Setup : public QObject {
    Q_OBJECT

public:
    Setup()
    {
        QString error;
        if (!m_fixture.start(&error))
            qFatal("the stand-in service did not start: %s", qPrintable(error));
        SecretStore::setShared(&m_secrets);
        FileChooser::setShared(&m_chooser);
        m_session = std::make_unique<Session>(new IdleAlarm);
        m_runner = std::make_unique<Runner>(m_fixture.defaults());
        m_updater = std::make_unique<Updater>();
        m_model = std::make_unique<AppModel>(*m_session, *m_runner, *m_updater, m_fixture.defaults());
        AppModel::setShared(m_model.get());
        TestCoro::await(m_model->loadTools());
        if (m_model->tools().isEmpty())
            qFatal("the stand-in's catalogue did not load");
        m_host = std::make_unique<ModelHost>(*m_model);
        m_appearance = std::make_unique<DesktopAppearance>(QDBusConnection(QStringLiteral("none")));
        m_color = std::make_unique<Color>(m_appearance.get());
        Color::setShared(m_color.get());
        PageCounts::setShared(&m_counts);
    }

    ~Setup() override
    {
        FileChooser::setShared(nullptr);
        AppModel::setShared(nullptr);
    }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        WindowModule::install(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testDrops"), &m_drops);
        engine->rootContext()->setContextProperty(QStringLiteral("testChooser"), &m_chooser);
        engine->rootContext()->setContextProperty(QStringLiteral("testModel"), m_host.get());
    }

private:
    ServiceFixture m_fixture;
    MemorySecretStore m_secrets;
    TestChooser m_chooser;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Runner> m_runner;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<ModelHost> m_host;
    std::unique_ptr<DesktopAppearance> m_appearance;
    std::unique_ptr<Color> m_color;
    PageCounts m_counts { nullptr };
    TestDrops m_drops { QStringLiteral(LUMARO_SCREENSHOT_DIR) };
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
