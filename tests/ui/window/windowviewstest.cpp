/*
 * Runs the Qt Quick test cases found in the source folder against the window's module, with shared
 * objects set up in C++. main() isolates the environment, then builds Setup, whose constructor
 * registers configuration, defaults, colours, page counts and opener. Qt Quick Test then hands
 * each engine to qmlEngineAvailable() before the QML is loaded, so the views find everything in
 * place.
 */
#include "appconfig.h"
#include "deckmodel.h"
#include "desktopappearance.h"
#include "externalopener.h"
#include "pagecounts.h"
#include "palette.h"
#include "testdrops.h"
#include "testenv.h"
#include "userdefaults.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// What the views hand to the desktop, kept for the tests to read.
class RecordingOpener final
    : public QObject
    , public ExternalOpener {
    Q_OBJECT
    Q_PROPERTY(QStringList opened MEMBER m_opened)

public:
    // A URL that allows() refuses leaves no trace, so a test can tell a blocked link by the list
    // staying unchanged. Revealed paths go into the same list unfiltered.
    void openURL(const QUrl &url) override
    {
        if (allows(url))
            m_opened.append(url.toString());
    }
    void revealFile(const QString &path) override { m_opened.append(path); }
    Q_INVOKABLE void clear() { m_opened.clear(); }

private:
    QStringList m_opened;
};

class Setup : public QObject {
    Q_OBJECT

public:
    Setup()
        : m_config(QVariantMap { { QStringLiteral("LMURLScheme"), QStringLiteral("lumaro") } },
                   QUrl(QStringLiteral("https://lumaro.example")))
    {
        AppConfig::setShared(&m_config);
        UserDefaults::setShared(&m_defaults);
        m_appearance = std::make_unique<DesktopAppearance>(QDBusConnection(QStringLiteral("none")));
        m_color = std::make_unique<Color>(m_appearance.get());
        Color::setShared(m_color.get());
        PageCounts::setShared(&m_counts);
        ExternalOpener::setShared(&m_opener);
    }
    // The opener is a member, so the shared pointer is dropped before it is destroyed.
    ~Setup() override { ExternalOpener::setShared(nullptr); }

public slots:
    // Qt Quick Test finds this slot by its name through the meta-object; renamed, it would
    // silently not be called.
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        WindowModule::install(engine);
        engine->addImportPath(QStringLiteral(LUMARO_STAND_IN_IMPORTS));
        engine->rootContext()->setContextProperty(QStringLiteral("testDrops"), &m_drops);
        engine->rootContext()->setContextProperty(QStringLiteral("desktop"), &m_opener);
    }

private:
    AppConfig m_config;
    UserDefaults m_defaults { QDir::temp().filePath(QStringLiteral("defaults.json")), {} };
    std::unique_ptr<DesktopAppearance> m_appearance;
    // Holds a pointer to the appearance, so it is declared after it and destroyed before it.
    std::unique_ptr<Color> m_color;
    PageCounts m_counts { nullptr };
    RecordingOpener m_opener;
    TestDrops m_drops { QStringLiteral(LUMARO_SCREENSHOT_DIR) };
};

int main(int argc, char *argv[])
{
    // Comes before Setup, whose members already work out a path in the temporary folder while
    // being constructed.
    TestEnv::isolate("windowviews");
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "windowviews", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "windowviewstest.moc"
