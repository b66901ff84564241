#include "editorwindows.h"
#include "appconfig.h"
#include "config.h"
#include "editorweb.h"
#include "externalopener.h"
#include "servicefixture.h"
#include "systemlocale.h"
#include "testenv.h"
#include "userdefaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QQmlEngine>
#include <QQuickWebEngineProfile>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtWebEngineQuick>

#include <memory>

namespace {

// The web engine must be set up before the application object exists.
struct WebApplication {
    WebApplication(int &argc, char **argv)
        : ready((QtWebEngineQuick::initialize(), true))
        , app(argc, argv)
    {
    }
    bool ready;
    QGuiApplication app;
};

class RecordingOpener : public ExternalOpener {
public:
    void openURL(const QUrl &url) override { urls.append(url); }
    void revealFile(const QString &path) override { revealed.append(path); }
    QList<QUrl> urls;
    QStringList revealed;
};

const QString token = QStringLiteral("tok-123.abc_DEF");

Tool toolNamed(const QString &slug)
{
    Tool tool;
    tool.slug = slug;
    tool.name = slug + QStringLiteral(" (en)");
    tool.nameFr = slug + QStringLiteral(" (fr)");
    tool.mode = QStringLiteral("ai");
    tool.editor = true;
    return tool;
}

// Runs a script in the page and waits for its result.
QVariant evaluate(EditorWeb *web, const QString &script)
{
    QVariant result;
    bool done = false;
    QEventLoop loop;
    web->evaluate(script, [&](const QVariant &value) {
        result = value;
        done = true;
        loop.quit();
    });
    // A document that goes away never answers.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    return result;
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QByteArray samplePdf(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(QPointF(200, 400), QStringLiteral("Page %1").arg(i + 1));
    }
    painter.end();
    return bytes;
}

}

class EditorWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> fixture;
    std::unique_ptr<DevService> elsewhere; // another origin on the same host
    QTemporaryDir elsewhereData;
    QQmlEngine *engine = nullptr;
    QQuickWebEngineProfile *profile = nullptr;
    std::unique_ptr<EditorWindows> windows;
    RecordingOpener opener;
    QTemporaryDir files;
    std::optional<QString> currentToken;

    QUrl page(const QString &slug) const
    {
        return fixture->service().baseUrl().resolved(QUrl(QLatin1Char('/') + slug));
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // Opens the tool and waits until its page has loaded and its input has been taken
    // over by the page's script.
    EditorWeb *openLoaded(const QString &slug, const QList<QUrl> &files = {})
    {
        windows->open(toolNamed(slug), files);
        EditorWeb *web = windows->web(slug);
        if (!web)
            return nullptr;
        const bool ready = QTest::qWaitFor(
            [&] {
                return web->currentUrl().path() == web->page().path()
                    && evaluate(
                           web,
                           QStringLiteral("document.readyState === 'complete' && !!document.getElementById('files')"))
                           .toBool();
            },
            15000);
        return ready ? web : nullptr;
    }

    void click(EditorWeb *web, const QString &id)
    {
        evaluate(web, QStringLiteral("document.getElementById('%1').click()").arg(id));
    }

    void closeAll()
    {
        for (const QString &slug : windows->openSlugs()) {
            if (QQuickWindow *window = windows->window(slug))
                window->close();
        }
        QTRY_VERIFY(windows->openSlugs().isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        fixture = std::make_unique<ServiceFixture>();
        QString error;
        QVERIFY2(fixture->start(&error), qPrintable(error));
        QVERIFY(fixture->service().addAccount(
            DevService::Account::sample(token, QStringLiteral("u1"), fixture->service().baseUrl())));
        DevService::Options options;
        options.dataFolder = elsewhereData.filePath(QStringLiteral("data"));
        elsewhere = std::make_unique<DevService>(options);
        QVERIFY(elsewhere->start());
        QVERIFY(elsewhere->addAccount(DevService::Account::sample(token, QStringLiteral("u2"), elsewhere->baseUrl())));
        ExternalOpener::setShared(&opener);
        engine = new QQmlEngine(this);
        profile = EditorWindows::makeProfile(this);
        currentToken = token;
    }

    void init()
    {
        AppConfig::setShared(AppConfig({}, QUrl(QStringLiteral("https://service.example"))));
        fixture->defaults().remove(QStringLiteral("LMEditor"));
        windows = std::make_unique<EditorWindows>(*engine, *profile);
        windows->token = [this] {
            return currentToken;
        };
        windows->findCompanion = [] {
            return std::optional<QString>();
        };
        windows->startCompanion = [](const QString &, const QStringList &) {
            return false;
        };
        opener.urls.clear();
        opener.revealed.clear();
        currentToken = token;
        fixture->service().clearRequests();
        fixture->service().clearScriptedAnswers();
        elsewhere->clearRequests();
    }

    void cleanup()
    {
        closeAll();
        windows.reset();
    }

    void opensOneWindowPerToolAndReusesIt()
    {
        QVERIFY(!windows->refreshTimer());
        EditorWeb *web = openLoaded(QStringLiteral("summarize-pdf"));
        QVERIFY(web);
        QQuickWindow *window = windows->window(QStringLiteral("summarize-pdf"));
        QVERIFY(window->isVisible());
        QCOMPARE(window->title(), QStringLiteral("summarize-pdf (en)"));
        QCOMPARE(web->page(), page(QStringLiteral("summarize-pdf")));
        // Without a saved frame the window is centred.
        // The off-screen platform adds a small frame around the centred content.
        const QPoint offCentre = window->geometry().center() - window->screen()->availableGeometry().center();
        QVERIFY(std::abs(offCentre.x()) <= 4 && std::abs(offCentre.y()) <= 4);

        windows->open(toolNamed(QStringLiteral("summarize-pdf")), {});
        QCOMPARE(windows->openSlugs(), QStringList { QStringLiteral("summarize-pdf") });
        QCOMPARE(windows->web(QStringLiteral("summarize-pdf")), web);
        QCOMPARE(windows->window(QStringLiteral("summarize-pdf")), window);

        QVERIFY(openLoaded(QStringLiteral("ask-many-files")));
        QCOMPARE(windows->openSlugs().size(), 2);

        // The timer started with the first window and outlives every window.
        QVERIFY(windows->refreshTimer());
        QVERIFY(windows->refreshTimer()->isActive());
        QCOMPARE(windows->refreshTimer()->interval(), 600 * 1000);

        window->setGeometry(QRect(40, 30, 900, 700));
        window->close();
        QTRY_COMPARE(windows->openSlugs(), QStringList { QStringLiteral("ask-many-files") });
        QVERIFY(windows->refreshTimer()->isActive());

        // A new window and page, on the frame that the last one left.
        EditorWeb *again = openLoaded(QStringLiteral("summarize-pdf"));
        QVERIFY(again);
        QCOMPARE(windows->window(QStringLiteral("summarize-pdf"))->geometry(), QRect(40, 30, 900, 700));
        QCOMPARE(fixture->defaults().value(QStringLiteral("LMEditor")).toList(), (QVariantList { 40, 30, 900, 700 }));
    }

    void frenchPage()
    {
        SystemLocale::Override french({ QStringLiteral("fr-FR") }, QStringLiteral("FR"));
        EditorWeb *web = openLoaded(QStringLiteral("ask-many-files"));
        QVERIFY(web);
        QCOMPARE(web->page(), page(QStringLiteral("fr/ask-many-files")));
        QCOMPARE(windows->window(QStringLiteral("ask-many-files"))->title(), QStringLiteral("ask-many-files (fr)"));
        QCOMPARE(evaluate(web, QStringLiteral("document.documentElement.lang")).toString(), QStringLiteral("fr"));
    }

    void tokenReachesTheServicePage()
    {
        EditorWeb *web = openLoaded(QStringLiteral("summarize-pdf"));
        QVERIFY(web);
        // Put in by the script that runs before the page's own.
        QCOMPARE(evaluate(web, QStringLiteral("window.__lmTok")).toString(), token);
        click(web, QStringLiteral("check-auth"));
        QTRY_VERIFY(evaluate(web, QStringLiteral("window.auth && window.auth.valid")).toBool());
        bool sent = false;
        for (const DevService::Request &request : fixture->service().requests()) {
            if (request.path == QLatin1String("/api/app/echo-auth"))
                sent = request.header("Authorization") == "Bearer " + token.toUtf8();
        }
        QVERIFY(sent);

        // A request to another origin never carries it.
        evaluate(web,
                 QStringLiteral("fetch('%1api/app/echo-auth').catch(function () {}); true")
                     .arg(elsewhere->baseUrl().toString() + QLatin1Char('/')));
        QTRY_VERIFY(!elsewhere->requests().isEmpty());
        for (const DevService::Request &request : elsewhere->requests())
            QVERIFY(!request.hasHeader("Authorization"));

        // The timer's refresh and a reuse put the newest token in, filtered.
        currentToken = QStringLiteral("new'tok\\en ;x");
        windows->refreshTokens();
        QTRY_COMPARE(evaluate(web, QStringLiteral("window.__lmTok")).toString(), QStringLiteral("newtokenx"));
        currentToken = std::nullopt;
        windows->open(toolNamed(QStringLiteral("summarize-pdf")), {});
        QTRY_VERIFY(evaluate(web, QStringLiteral("window.__lmTok === null")).toBool());

        // A reload starts from the newest token too.
        currentToken = QStringLiteral("third");
        windows->refreshTokens();
        evaluate(web, QStringLiteral("location.reload()"));
        QTRY_VERIFY_WITH_TIMEOUT(
            evaluate(web, QStringLiteral("document.readyState === 'complete' && window.__lmTok === 'third'")).toBool(),
            15000);
    }

    void tokenStaysOnTheServiceOrigin_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("redirect to another origin") << "redirect";
        QTest::newRow("blob document") << "blob";
        QTest::newRow("data document") << "data";
        QTest::newRow("about document") << "about";
    }
    void tokenStaysOnTheServiceOrigin()
    {
        QFETCH(QString, where);
        const QString slug = QStringLiteral("ask-many-files");
        EditorWeb *web = nullptr;
        if (where == QLatin1String("redirect")) {
            // Redirects on the service's host stay in the editor, even to another port.
            DevService::Answer moved;
            moved.status = 302;
            moved.headers
                = { { "Location", elsewhere->baseUrl().resolved(QUrl(QLatin1Char('/') + slug)).toEncoded() } };
            fixture->service().scriptAnswer(QLatin1Char('/') + slug, moved);
            windows->open(toolNamed(slug), {});
            web = windows->web(slug);
            QTRY_COMPARE(web->currentUrl().port(), int(elsewhere->port()));
            QTRY_VERIFY(evaluate(web, QStringLiteral("document.readyState === 'complete'")).toBool());
        } else {
            web = openLoaded(slug);
            QVERIFY(web);
            QCOMPARE(evaluate(web, QStringLiteral("window.__lmTok")).toString(), token);
            if (where == QLatin1String("blob")) {
                // The page opens a window on a document it made: it loads in the editor.
                evaluate(web,
                         QStringLiteral("window.open(URL.createObjectURL(new Blob(['<p>made here</p>'], "
                                        "{ type: 'text/html' }))); true"));
            } else {
                Q_EMIT web->loadRequested(QUrl(where == QLatin1String("data")
                                                   ? QStringLiteral("data:text/html,<p>data</p>")
                                                   : QStringLiteral("about:blank")));
            }
            QTRY_COMPARE(web->currentUrl().scheme(), where);
            QTRY_COMPARE(evaluate(web, QStringLiteral("location.protocol")).toString(), where + QLatin1Char(':'));
        }
        QCOMPARE(evaluate(web, QStringLiteral("typeof window.__lmTok")).toString(), QStringLiteral("undefined"));
        windows->refreshTokens();
        QCOMPARE(evaluate(web, QStringLiteral("typeof window.__lmTok")).toString(), QStringLiteral("undefined"));
        if (where == QLatin1String("redirect")) {
            click(web, QStringLiteral("check-auth"));
            QTRY_VERIFY(evaluate(web, QStringLiteral("!!window.auth")).toBool());
            QCOMPARE(evaluate(web, QStringLiteral("window.auth.authorization")).toBool(), false);
        }
    }
};

LUMARO_TEST_MAIN_ON(WebApplication, EditorWindowsTest)
#include "editorwindowstest.moc"
