/*
 * Drives real editor windows against a service in the same process and asks the loaded pages, by
 * script, what they received. Two services run on one host with different ports, so the second
 * stands for another origin. init() builds a fresh EditorWindows before each test or data row on a
 * shared QML engine and web profile, and cleanup() closes its windows before destroying it. Tests
 * usually open a tool with openLoaded, act through click or evaluate, and wait with becomes, since
 * page results arrive later. Whatever would go to the browser or the file manager is recorded in
 * opener instead.
 */
#include "editorwindows.h"
#include "appconfig.h"
#include "config.h"
#include "editorweb.h"
#include "externalopener.h"
#include "servicefixture.h"
#include "systemlocale.h"
#include "testconfig.h"
#include "testenv.h"
#include "userdefaults.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPointer>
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
    // Must stay declared before app: members are initialised in the order of their declaration,
    // whatever the constructor's list says. The comma expression calls initialize() and then
    // yields true, so the value itself tells nothing.
    bool ready;
    QGuiApplication app;
};

// Installed as the shared opener, so no browser or file manager starts during the tests. The lists
// keep the order of the calls, which the download test relies on.
class RecordingOpener : public ExternalOpener {
public:
    void openURL(const QUrl &url) override { urls.append(url); }
    void revealFile(const QString &path) override { revealed.append(path); }
    QList<QUrl> urls;
    QStringList revealed;
};

// Made only of characters that the token filter keeps, so the page must hold exactly this text.
const QString token = QStringLiteral("tok-123.abc_DEF");

// The English and French names differ, so a window's title tells which language was chosen.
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

// Whether a condition in the page turns true in time. (QTRY_ loops count their own
// steps, which a script's wait throws off.)
QVariant evaluate(EditorWeb *web, const QString &script);
bool becomes(EditorWeb *web, const QString &condition, int timeout = 10000)
{
    // The condition is run again and again, so it must not change the page. A probe without an
    // answer counts as false and is repeated. As one probe may itself wait two seconds, the whole
    // can last a little longer than the timeout.
    return QTest::qWaitFor([&] { return evaluate(web, condition).toBool(); }, timeout);
}

// Runs a script in the page and waits for its result.
QVariant evaluate(EditorWeb *web, const QString &script)
{
    struct Answer {
        QVariant result;
        bool done = false;
    };
    // Shared with the callback, which may still run after this function has returned; an answer
    // kept on the stack would be gone by then.
    const auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    const QPointer<QEventLoop> waiting(&loop);
    // An answer that comes after the wait has given up finds no loop to end.
    web->evaluate(script, [answer, waiting](const QVariant &value) {
        answer->result = value;
        answer->done = true;
        if (waiting)
            waiting->quit();
    });
    // A document that goes away never answers.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    // The answer may have come during the call above. Its quit() would then have had no effect on
    // a loop not yet running, and exec() would sit out the full two seconds.
    if (!answer->done)
        loop.exec();
    // An invalid value stands for "no answer in time"; toBool() makes it false and toString()
    // empty.
    return answer->result;
}

// Random content makes a lost, repeated or swapped piece show up in the hash; a regular pattern
// could hide it.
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
        // The writer begins with a page already open, so samplePdf(2) calls newPage() once, before
        // "Page 2".
        if (i > 0)
            writer.newPage();
        painter.drawText(QPointF(200, 400), QStringLiteral("Page %1").arg(i + 1));
    }
    // Completes the document while the buffer is still open. Without it the bytes could be
    // returned before the end of the PDF is written.
    painter.end();
    return bytes;
}

}

class EditorWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> fixture;
    std::unique_ptr<DevService> elsewhere; // another origin on the same host
    QTemporaryDir elsewhereData;
    // Engine and profile are made once and lent by reference to the EditorWindows of each test,
    // which cleanup() destroys while both are still there.
    QQmlEngine *engine = nullptr;
    QQuickWebEngineProfile *profile = nullptr;
    std::unique_ptr<EditorWindows> windows;
    RecordingOpener opener;
    QTemporaryDir files;
    // Read through a callback each time a token is wanted, so a test changes the token by
    // assigning here. No value means that there is none.
    std::optional<QString> currentToken;

    QUrl page(const QString &slug) const
    {
        // The leading slash replaces the whole path of the base address; "fr/ask-many-files"
        // therefore gives the French page.
        return fixture->service().baseUrl().resolved(QUrl(QLatin1Char('/') + slug));
    }

    // An empty path reports failure, as the checking macros cannot be used in a function that
    // returns a value.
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
        // Callers must check the result: it is null when no window came up, as when the tool is
        // handed to another program, and also when the page is not there within 15 seconds.
        windows->open(toolNamed(slug), files);
        EditorWeb *web = windows->web(slug);
        if (!web)
            return nullptr;
        // Both conditions are needed. A view's first blank document can be complete as well, and
        // the address can change before the new document is built. The "files" element shows that
        // the tool's own page is in place.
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

    // A click of the user's mouse, which the page cannot tell from a real one.
    void userClick(EditorWeb *web, QQuickWindow *window, const QString &id)
    {
        // Scrolls the element into view first and then measures its centre. The result is used as
        // a position in the window, so the view has to begin at the window's top left corner and
        // show the page unscaled.
        const QVariantList rect
            = evaluate(web,
                       QStringLiteral("(function () { var e = document.getElementById('%1'); e.scrollIntoView(); "
                                      "var r = e.getBoundingClientRect(); return [r.left + r.width / 2, "
                                      "r.top + r.height / 2]; })()")
                           .arg(id))
                  .toList();
        // A failure here leaves only this helper: it is recorded, but the calling test goes on.
        QVERIFY(rect.size() == 2);
        // A view whose page has only just loaded may drop a press before it takes
        // input: one the page never saw followed no link, and is made again.
        evaluate(web,
                 QStringLiteral("window.pressed = false; document.addEventListener('mousedown', function () { "
                                "window.pressed = true; }, { once: true, capture: true }); true"));
        // The next press is tried only while none has been seen, so a link is not followed twice.
        // The listener captures at the document, ahead of the element's own handlers, and so
        // notices a press even if a handler stops it there.
        for (int attempt = 0; attempt < 5; ++attempt) {
            QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(rect.at(0).toInt(), rect.at(1).toInt()));
            if (becomes(web, QStringLiteral("window.pressed === true"), 1000))
                return;
        }
        QFAIL("the page never saw the click");
    }

    void click(EditorWeb *web, const QString &id)
    {
        // Reaches the element directly, wherever it stands on the page, and does not depend on the
        // view taking mouse input yet.
        evaluate(web, QStringLiteral("document.getElementById('%1').click()").arg(id));
    }

    void closeAll()
    {
        for (const QString &slug : windows->openSlugs()) {
            if (QQuickWindow *window = windows->window(slug))
                window->close();
        }
        // A slug leaves the list some time after close(), so the wait is needed before the owner
        // of the windows can be destroyed.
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
        // A data folder of its own keeps this service's accounts and files apart from the
        // fixture's.
        options.dataFolder = elsewhereData.filePath(QStringLiteral("data"));
        elsewhere = std::make_unique<DevService>(options);
        QVERIFY(elsewhere->start());
        // The same token has an account here too. A missing authorization at this origin then
        // means that the token was not sent, not that it was unknown.
        QVERIFY(elsewhere->addAccount(DevService::Account::sample(token, QStringLiteral("u2"), elsewhere->baseUrl())));
        ExternalOpener::setShared(&opener);
        engine = new QQmlEngine(this);
        profile = EditorWindows::makeProfile(this);
        currentToken = token;
    }

    void init()
    {
        // Some tests put another configuration in place, so each one starts again from this.
        TestEnv::useConfig(AppConfig({}, QUrl(QStringLiteral("https://service.example"))));
        // The last window's frame is stored under this key; with it gone, the first window of a
        // test is centred.
        fixture->defaults().remove(QStringLiteral("LMEditor"));
        windows = std::make_unique<EditorWindows>(*engine, *profile);
        windows->token = [this] {
            return currentToken;
        };
        // What is installed on the machine must not change a result, so by default no companion is
        // found and none starts. A test that needs one replaces both hooks.
        windows->findCompanion = [] {
            return std::optional<QString>();
        };
        windows->startCompanion = [](const QString &, const QStringList &) {
            return false;
        };
        opener.urls.clear();
        opener.revealed.clear();
        currentToken = token;
        // Tests count and search the recorded requests, and earlier ones would be taken for their
        // own.
        fixture->service().clearRequests();
        fixture->service().clearScriptedAnswers();
        elsewhere->clearRequests();
    }

    void cleanup()
    {
        // The windows close while their owner still exists, so the work done on closing, such as
        // storing the frame, can take place.
        closeAll();
        windows.reset();
    }

    void opensOneWindowPerToolAndReusesIt()
    {
        // No timer runs before a tool has been opened; opening the first one starts it.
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

        // The second call must find the open window by its slug. The same pointers below show that
        // neither page nor window was made anew, which would lose the user's work in the page.
        windows->open(toolNamed(QStringLiteral("summarize-pdf")), {});
        QCOMPARE(windows->openSlugs(), QStringList { QStringLiteral("summarize-pdf") });
        QCOMPARE(windows->web(QStringLiteral("summarize-pdf")), web);
        QCOMPARE(windows->window(QStringLiteral("summarize-pdf")), window);

        QVERIFY(openLoaded(QStringLiteral("ask-many-files")));
        QCOMPARE(windows->openSlugs().size(), 2);

        // The timer started with the first window and outlives every window.
        QVERIFY(windows->refreshTimer());
        QVERIFY(windows->refreshTimer()->isActive());
        // In milliseconds: ten minutes.
        QCOMPARE(windows->refreshTimer()->interval(), 600 * 1000);

        // Closing has to store this frame. It is read back twice below, from the next window and
        // from the defaults, as x, y, width and height.
        window->setGeometry(QRect(40, 30, 900, 700));
        window->close();
        // Closing one tool must not disturb the other, whose window keeps its place in the list.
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
        // In force until the end of this test. It has to be set before the tool is opened, since
        // the language decides both the address and the title.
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
        // The window variable shows only that the token is in the page. This button makes the page
        // send a request, and the service's record then shows the header itself.
        click(web, QStringLiteral("check-auth"));
        QVERIFY(becomes(web, QStringLiteral("window.auth && window.auth.valid")));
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
        // The request has to have arrived before its headers can be judged; an empty list would
        // pass the loop below. The page may be refused the answer, which does not matter, so the
        // script drops the error.
        QTRY_VERIFY(!elsewhere->requests().isEmpty());
        for (const DevService::Request &request : elsewhere->requests())
            QVERIFY(!request.hasHeader("Authorization"));

        // The timer's refresh and a reuse put the newest token in, filtered.
        currentToken = QStringLiteral("new'tok\\en ;x");
        // Called directly instead of waiting for the timer. Of new'tok\en ;x the filter removes
        // the quote, the backslash, the space and the semicolon, which leaves newtokenx.
        windows->refreshTokens();
        QVERIFY(becomes(web, QStringLiteral("window.__lmTok === 'newtokenx'")));
        currentToken = std::nullopt;
        // With no token the reused page must get null; leaving the variable alone would keep the
        // old token in use.
        windows->open(toolNamed(QStringLiteral("summarize-pdf")), {});
        QVERIFY(becomes(web, QStringLiteral("window.__lmTok === null")));

        // A reload starts from the newest token too.
        currentToken = QStringLiteral("third");
        // Refreshing before the reload matters: the script that runs at the start of the next
        // document has to carry the newest token already.
        windows->refreshTokens();
        evaluate(web, QStringLiteral("location.reload()"));
        const auto reloaded = [&] {
            return evaluate(web, QStringLiteral("document.readyState === 'complete' && window.__lmTok === 'third'"))
                .toBool();
        };
        QVERIFY(QTest::qWaitFor(reloaded, 15000));
    }

    // A request of the page that the script signs goes to the service only: a
    // redirect to another origin (one that would welcome the header) is not followed.
    void signedRequestsAreNotRedirectedElsewhere()
    {
        EditorWeb *web = openLoaded(QStringLiteral("summarize-pdf"));
        QVERIFY(web);
        const QByteArray target = elsewhere->baseUrl().resolved(QUrl(QStringLiteral("/api/app/echo-auth"))).toEncoded();
        DevService::Answer moved;
        moved.status = 302;
        moved.headers = { { "Location", target } };
        // The service answers this path with a redirect to the other origin, so the page asks its
        // own service and is then pointed elsewhere.
        fixture->service().scriptAnswer(QStringLiteral("/api/app/moved"), moved);
        // A request with an Authorization header to another origin is preceded by an OPTIONS
        // request. Allowing the header, the method and any origin here removes the browser's own
        // barrier, so only the page's script can keep the token back.
        DevService::Answer preflight;
        preflight.status = 204;
        preflight.headers = { { "Access-Control-Allow-Origin", "*" },
                              { "Access-Control-Allow-Headers", "authorization" },
                              { "Access-Control-Allow-Methods", "GET" } };
        elsewhere->scriptAnswer(QStringLiteral("/api/app/echo-auth"), preflight, "OPTIONS");
        // The GET is welcomed as well; a followed redirect would succeed and be recorded with
        // whatever headers it brought.
        DevService::Answer welcome = DevService::Answer::json(200, {});
        welcome.headers.append(qMakePair(QByteArray("Access-Control-Allow-Origin"), QByteArray("*")));
        elsewhere->scriptAnswer(QStringLiteral("/api/app/echo-auth"), welcome, "GET");
        evaluate(web,
                 QStringLiteral("fetch('/api/app/moved').then(function (r) { window.moved = r.type || 'answered'; },"
                                " function () { window.moved = 'refused'; }); true"));
        QVERIFY(becomes(web, QStringLiteral("!!window.moved")));
        // Shows that the first request was signed. Without this, a missing header at the other
        // service would prove nothing.
        bool asked = false;
        for (const DevService::Request &request : fixture->service().requests())
            asked = asked || (request.path == QLatin1String("/api/app/moved") && request.hasHeader("Authorization"));
        QVERIFY(asked);
        for (const DevService::Request &request : elsewhere->requests())
            QVERIFY2(!request.hasHeader("Authorization"), request.path.toUtf8().constData());
        // This is the type fetch() reports when redirects are set to be handled by hand: the
        // answer is seen, but its target is not asked.
        QCOMPARE(evaluate(web, QStringLiteral("window.moved")).toString(), QStringLiteral("opaqueredirect"));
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
        // Except for "redirect", the value is also the scheme that the view's address must end up
        // with, and is compared as such below.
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
            // Not openLoaded: it compares paths only, and the path is the same on both services.
            windows->open(toolNamed(slug), {});
            web = windows->web(slug);
            // Only the port tells that the redirect was followed.
            QTRY_COMPARE(web->currentUrl().port(), int(elsewhere->port()));
            QVERIFY(becomes(web, QStringLiteral("document.readyState === 'complete'")));
        } else {
            web = openLoaded(slug);
            QVERIFY(web);
            // The token is there at first, so its absence later comes from the change of document.
            QCOMPARE(evaluate(web, QStringLiteral("window.__lmTok")).toString(), token);
            if (where == QLatin1String("blob")) {
                // The page opens a window on a document it made: it loads in the editor.
                evaluate(web,
                         QStringLiteral("window.open(URL.createObjectURL(new Blob(['<p>made here</p>'], "
                                        "{ type: 'text/html' }))); true"));
            } else {
                // Browsers refuse to let a page move its own main frame to a data address, so the
                // load is asked for through the view's signal.
                Q_EMIT web->loadRequested(QUrl(where == QLatin1String("data")
                                                   ? QStringLiteral("data:text/html,<p>data</p>")
                                                   : QStringLiteral("about:blank")));
            }
            QTRY_COMPARE(web->currentUrl().scheme(), where);
            QVERIFY(becomes(web, QStringLiteral("location.protocol === '%1:'").arg(where)));
        }
        // Undefined, not null: in this document the variable was never assigned, so not even the
        // line that clears a token has run.
        QCOMPARE(evaluate(web, QStringLiteral("typeof window.__lmTok")).toString(), QStringLiteral("undefined"));
        // A refresh runs in whatever document the window shows, so its script has to check the
        // origin itself.
        windows->refreshTokens();
        QCOMPARE(evaluate(web, QStringLiteral("typeof window.__lmTok")).toString(), QStringLiteral("undefined"));
        if (where == QLatin1String("redirect")) {
            // The other service offers the same page and knows the token, so a leaked token would
            // show in this answer.
            click(web, QStringLiteral("check-auth"));
            QVERIFY(becomes(web, QStringLiteral("!!window.auth")));
            QCOMPARE(evaluate(web, QStringLiteral("window.auth.authorization")).toBool(), false);
        }
    }

    // An AI tool's page sends its files the way a browser's form does, and tells a
    // failure in a sentence, never as the service's bare code.
    void aiToolRunsAndTellsFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("shown");
        QTest::newRow("summary") << QStringLiteral("notes.pdf") << samplePdf(1) << QStringLiteral("Page 1");
        // A PDF with nothing to read: the job fails with a code of its own.
        QTest::newRow("job fails") << QStringLiteral("blank.pdf") << QByteArray()
                                   << QStringLiteral("It didn't work (noText). Try again, or contact support.");
        // A file the tool does not take: the upload is refused with the service's message.
        QTest::newRow("upload refused") << QStringLiteral("notes.txt") << QByteArray("plain text\n") << QString();
    }

    void aiToolRunsAndTellsFailures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, shown);
        // Empty content asks for a PDF made here, with a white rectangle and no text. Leaving the
        // block completes the document before it is written to disk.
        if (content.isEmpty()) {
            QBuffer buffer(&content);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            QPainter painter(&writer);
            painter.fillRect(QRect(0, 0, 100, 100), Qt::white);
        }
        const QString path = writeFile(name, content);
        QVERIFY(!path.isEmpty());
        EditorWeb *web = openLoaded(QStringLiteral("summarize-pdf"), { QUrl::fromLocalFile(path) });
        QVERIFY(web);
        // The tool may run only once the file has arrived; starting it sooner would test an empty
        // form.
        QVERIFY(becomes(web, QStringLiteral("!!window.received && window.received.length === 1"), 15000));
        click(web, QStringLiteral("run"));
        // The field is empty before the run and shows "…" during it; anything else is a result or
        // a failure message.
        QVERIFY(becomes(web, QStringLiteral("['', '…'].indexOf(document.getElementById('result').textContent) < 0"),
                        20000));
        const QString result
            = evaluate(web, QStringLiteral("document.getElementById('result').textContent")).toString();
        // The row for the refused upload leaves this empty: the wording is the service's own, and
        // only its form is checked below.
        if (!shown.isEmpty())
            QVERIFY2(result.contains(shown), qPrintable(result));
        // A sentence, never a code: words with spaces, ending as a sentence does.
        QVERIFY2(result.contains(u' '), qPrintable(result));
        QVERIFY2(!QStringList({ QStringLiteral("badRequest"), QStringLiteral("badFiles"), QStringLiteral("noText"),
                                QStringLiteral("failed") })
                      .contains(result.trimmed()),
                 qPrintable(result));
    }

    void handsTheFilesToThePage()
    {
        const QByteArray small = samplePdf(1);
        // 7,340,037 bytes. The 5 extra bytes leave a short last piece whenever the piece size is a
        // whole number of kilobytes, and the size stays far below the 80,000,000 limit.
        const QByteArray large = randomBytes(7 * 1024 * 1024 + 5); // several pieces
        const QString a = writeFile(QStringLiteral("report.pdf"), small);
        // Accents and both kinds of quotes test that the name is escaped on its way into a script.
        const QString b = writeFile(QStringLiteral("résumé \"final\" 'v2'.txt"), "plain text\n");
        const QString c = writeFile(QStringLiteral("big.bin"), large);
        QVERIFY(!a.isEmpty() && !b.isEmpty() && !c.isEmpty());
        // gone.pdf is never written. It stands second, so skipping it must not stop or reorder the
        // files behind it.
        const QList<QUrl> chosen { QUrl::fromLocalFile(a),
                                   QUrl::fromLocalFile(files.filePath(QStringLiteral("gone.pdf"))),
                                   QUrl::fromLocalFile(b), QUrl::fromLocalFile(c) };
        EditorWeb *web = openLoaded(QStringLiteral("ask-many-files"), chosen);
        QVERIFY(web);
        QVERIFY(becomes(web, QStringLiteral("!!window.received"), 15000));
        // Passed as JSON text, so nested objects and numbers do not depend on how the web engine
        // converts a script's values.
        const QJsonArray received
            = QJsonDocument::fromJson(
                  evaluate(web, QStringLiteral("JSON.stringify(window.received)")).toString().toUtf8())
                  .array();
        // The file that could not be read is left out; the others arrive whole, in order.
        QCOMPARE(received.size(), 3);
        // The page computes the hash from what it received, so a match covers the bytes themselves
        // and not only the length. A failed comparison leaves this lambda, not the test.
        const auto check = [&](int i, const QString &path, const QByteArray &bytes, const QString &type) {
            const QJsonObject file = received.at(i).toObject();
            QCOMPARE(file.value(QStringLiteral("name")).toString(), QFileInfo(path).fileName());
            QCOMPARE(file.value(QStringLiteral("size")).toInteger(), bytes.size());
            QCOMPARE(file.value(QStringLiteral("type")).toString(), type);
            QCOMPARE(file.value(QStringLiteral("sha256")).toString().toLatin1(),
                     QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        };
        check(0, a, small, QStringLiteral("application/pdf"));
        // Index 1 here was index 2 in the chosen list, because the missing file left no gap.
        check(1, b, "plain text\n", QStringLiteral("text/plain"));
        check(2, c, large, QStringLiteral("application/octet-stream"));
        // Nothing remains in the object used for the transfer, so the page does not hold a second
        // copy of large files.
        QCOMPARE(evaluate(web, QStringLiteral("Object.keys(window.__lmHandOver).length")).toInt(), 0);

        // Opening the tool again hands the new files to the same page.
        const QString d = writeFile(QStringLiteral("second.pdf"), small);
        windows->open(toolNamed(QStringLiteral("ask-many-files")), { QUrl::fromLocalFile(d) });
        QCOMPARE(windows->web(QStringLiteral("ask-many-files")), web);
        // The list holds the new file alone: a second hand-over replaces what the page was given
        // before.
        QVERIFY(becomes(
            web, QStringLiteral("window.received.map(function (f) { return f.name; }).join() === 'second.pdf'")));
    }

    // Opened again with more files while its first page still loads: all of them
    // reach the page once it is there.
    void filesGivenWhileThePageLoadsAreKept()
    {
        const QString first = writeFile(QStringLiteral("first.pdf"), samplePdf(1));
        const QString second = writeFile(QStringLiteral("second.pdf"), samplePdf(2));
        windows->open(toolNamed(QStringLiteral("ask-many-files")), { QUrl::fromLocalFile(first) });
        EditorWeb *web = windows->web(QStringLiteral("ask-many-files"));
        QVERIFY(web);
        // Nothing between the two calls waits for the page, so these files arrive while the first
        // are still held back. They must join them, not replace them.
        windows->open(toolNamed(QStringLiteral("ask-many-files")), { QUrl::fromLocalFile(second) });
        QCOMPARE(windows->web(QStringLiteral("ask-many-files")), web);
        QVERIFY(becomes(web, QStringLiteral("!!window.received"), 15000));
        // Both names in one list, in the order given. If the second call had started a delivery of
        // its own, only one of them would remain.
        QCOMPARE(
            evaluate(web, QStringLiteral("window.received.map(function (f) { return f.name; }).join()")).toString(),
            QStringLiteral("first.pdf,second.pdf"));
    }

    void saysWhenFilesAreTooLarge()
    {
        // Sparse files: their size counts, their bytes are never read.
        const QString a = files.filePath(QStringLiteral("half.bin"));
        const QString b = files.filePath(QStringLiteral("other half.bin"));
        // Together 80,000,001 bytes, one over the limit, while each file alone would be accepted.
        // The total decides.
        for (const auto &[path, size] : { std::pair(a, qint64(40'000'000)), std::pair(b, qint64(40'000'001)) }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
        }
        EditorWeb *web
            = openLoaded(QStringLiteral("summarize-pdf"), { QUrl::fromLocalFile(a), QUrl::fromLocalFile(b) });
        QVERIFY(web);
        QTRY_VERIFY(!web->notice().isEmpty());
        QVERIFY(web->notice().contains(QLatin1String("80 MB")));
        // Nothing was handed over, not even the file that would have fitted; the variable for the
        // transfer was never made.
        QCOMPARE(evaluate(web, QStringLiteral("typeof window.__lmHandOver")).toString(), QStringLiteral("undefined"));
        QQuickWindow *window = windows->window(QStringLiteral("summarize-pdf"));
        // A picture for people to look at; its result is not checked. It is taken before the
        // notice is dismissed.
        window->grabWindow().save(QDir::current().filePath(QStringLiteral("editorwindow-notice.png")));
        web->dismissNotice();
        QVERIFY(web->notice().isEmpty());

        // An empty file hands over nothing and says nothing.
        const QString empty = writeFile(QStringLiteral("empty.pdf"), QByteArray());
        // A total of 0 bytes is the "nothing" case of the hand-over rule. The earlier notice was
        // dismissed, so a text here would be new.
        windows->open(toolNamed(QStringLiteral("summarize-pdf")), { QUrl::fromLocalFile(empty) });
        QVERIFY(web->notice().isEmpty());
    }

    void followsTheNavigationRules_data()
    {
        // An action is a kind, a colon and a target: the id of an element for the clicks, an
        // address for the others. %BASE% and %ELSEWHERE% are filled in by the test, as the
        // services' ports are not fixed.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QString>("stayedOn"); // the editor's page afterwards: path and query
        const QString base = QStringLiteral("%BASE%");
        QTest::newRow("outside link") << "click:outside" << QStringList { "https://outside.example/" } << "/edit-pdf";
        QTest::newRow("other path of the site")
            << "click:other-path" << QStringList { base + "/pricing" } << "/edit-pdf";
        QTest::newRow("same path, other query") << "click:same-path" << QStringList() << "/edit-pdf?from=page";
        QTest::newRow("mail link") << "userclick:mail" << QStringList { "mailto:help@lumaro.example" } << "/edit-pdf";
        QTest::newRow("non-web link dropped") << "userclick:non-web" << QStringList() << "/edit-pdf";
        QTest::newRow("non-web link in a frame dropped")
            << "framelink:ftp://files.example/tool.pdf" << QStringList() << "/edit-pdf";
        QTest::newRow("pop-up on the host")
            << "open:" + base + "/edit-pdf?popup=1" << QStringList() << "/edit-pdf?popup=1";
        QTest::newRow("pop-up elsewhere")
            << "open:https://outside.example/x" << QStringList { "https://outside.example/x" } << "/edit-pdf";
        // The pop-up rule sends it outside and the rule for outside addresses refuses it, so
        // neither the editor nor the opener shows anything.
        QTest::newRow("pop-up of a file dropped") << "open:file:///etc/passwd" << QStringList() << "/edit-pdf";
        QTest::newRow("frame on another host") << "frame:%ELSEWHERE%/summarize-pdf" << QStringList() << "/edit-pdf";
    }
    void followsTheNavigationRules()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, opened);
        QFETCH(QString, stayedOn);
        const QString base = fixture->service().baseUrl().toString();
        action.replace(QLatin1String("%BASE%"), base)
            .replace(QLatin1String("%ELSEWHERE%"), elsewhere->baseUrl().toString());
        opened.replaceInStrings(QStringLiteral("%BASE%"), base);
        // With this scheme edit-pdf opens in a window of its own. With the configuration from
        // init() it goes to the companion or the browser, and openLoaded would return null.
        TestEnv::useConfig(AppConfig({ { QStringLiteral("LMURLScheme"), QStringLiteral("lumaropdf") } },
                                     QUrl(QStringLiteral("https://service.example"))));
        EditorWeb *web = openLoaded(QStringLiteral("edit-pdf"));
        QVERIFY(web);
        const QString kind = action.section(QLatin1Char(':'), 0, 0);
        const QString target = action.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("userclick")) {
            userClick(web, windows->window(QStringLiteral("edit-pdf")), target);
        } else if (kind == QLatin1String("click")) {
            click(web, target);
        } else if (kind == QLatin1String("open")) {
            evaluate(web, QStringLiteral("window.open('%1'); true").arg(target));
        } else if (kind == QLatin1String("framelink")) {
            // A frame of the page's own making, with a link the user follows.
            evaluate(web,
                     QStringLiteral("var f = document.createElement('iframe'); f.id = 'inner'; f.style.cssText = "
                                    "'position:fixed;left:0;top:0;width:300px;height:80px;z-index:9'; f.srcdoc = "
                                    "'<a href=\\'%1\\' style=\\'display:block;height:80px\\'>x</a>'; "
                                    "document.body.appendChild(f); true")
                         .arg(target));
            // The frame's document is built after the script has returned; a click before the link
            // exists would hit nothing.
            QVERIFY(
                becomes(web, QStringLiteral("!!document.getElementById('inner').contentDocument.querySelector('a')")));
            // The point (40, 40) lies inside the frame, which is fixed at the top left corner, 300
            // by 80 pixels, and is filled by the link.
            QTest::mouseClick(windows->window(QStringLiteral("edit-pdf")), Qt::LeftButton, {}, QPoint(40, 40));
        } else {
            evaluate(
                web,
                QStringLiteral("var f = document.createElement('iframe'); f.onload = function () { window.framed = "
                               "true; }; f.src = '%1'; document.body.appendChild(f); true")
                    .arg(target));
            // The load event and the recorded request together show that the foreign page really
            // was fetched into the frame.
            QVERIFY(becomes(web, QStringLiteral("window.framed === true")));
            QTRY_VERIFY(!elsewhere->requests().isEmpty());
        }
        const auto here = [web] {
            const QUrl url = web->currentUrl();
            return url.path() + (url.hasQuery() ? QLatin1Char('?') + url.query() : QString());
        };
        // For rows that stay on /edit-pdf this holds at once, so it cannot show that an action has
        // had its effect; the sentinel below covers those.
        QTRY_COMPARE(here(), stayedOn);
        // The document itself has moved, not only the view's address.
        QVERIFY(becomes(web,
                        QStringLiteral("document.readyState === 'complete' && !!document.getElementById('outside') "
                                       "&& location.pathname + location.search === '%1'")
                            .arg(stayedOn)));
        // A sentinel link that surely leaves for the browser: whatever the action sent
        // to the opener has arrived before it.
        click(web, QStringLiteral("outside"));
        // One more than the row expects. The "outside link" row therefore waits for two addresses,
        // both of them the same.
        QTRY_COMPARE(opener.urls.size(), opened.size() + 1);
        // Addresses of other schemes reach the view by another road and may come a little
        // later than the sentinel.
        QTest::qWait(300);
        QStringList urls;
        for (const QUrl &url : std::as_const(opener.urls))
            urls.append(url.toString());
        QStringList expected = opened + QStringList { QStringLiteral("https://outside.example/") };
        // Sorted on both sides, since a mail address may arrive after the sentinel although it was
        // clicked first. Duplicates still count, so an address opened twice fails.
        urls.sort();
        expected.sort();
        QCOMPARE(urls, expected);
        QCOMPARE(here(), stayedOn);
        // here() leaves host and port out, so this shows that the page is still the fixture's and
        // not the other service's.
        QCOMPARE(web->currentUrl().port(), int(fixture->service().port()));
        // A pop-up loads in the existing window or goes outside; it must not create an entry of
        // its own.
        QCOMPARE(windows->openSlugs(), QStringList { QStringLiteral("edit-pdf") });
    }

    void savesDownloadsUnderFreeNames()
    {
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        QVERIFY(downloads.startsWith(QDir::homePath()));
        // Emptied so that report.txt is a free name for the first download. The check above must
        // come first, as it keeps this deletion below the home folder.
        QDir(downloads).removeRecursively();
        EditorWeb *web = openLoaded(QStringLiteral("summarize-pdf"));
        QVERIFY(web);
        click(web, QStringLiteral("sample"));
        // A file is revealed once it has been saved. Waiting for it before the second click means
        // that the first name is taken on disk by then.
        QTRY_COMPARE(opener.revealed.size(), 1);
        click(web, QStringLiteral("sample"));
        QTRY_COMPARE(opener.revealed.size(), 2);
        QCOMPARE(opener.revealed,
                 (QStringList { QDir(downloads).filePath(QStringLiteral("report.txt")),
                                QDir(downloads).filePath(QStringLiteral("report 2.txt")) }));
        for (const QString &path : std::as_const(opener.revealed)) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Read for both files: the second download must be complete and must not have touched
            // the first.
            QCOMPARE(file.readAll(), QByteArray("Sample result of the editor.\n"));
        }
        // No download is under way any more, so no target path may be left.
        QVERIFY(web->savingTo().isEmpty());
        QCOMPARE(opener.urls, QList<QUrl>());
    }

    void editsAPdfInTheEditorPage()
    {
        // As in the navigation test, this scheme makes edit-pdf open here instead of being handed
        // over.
        TestEnv::useConfig(AppConfig({ { QStringLiteral("LMURLScheme"), QStringLiteral("lumaropdf") } },
                                     QUrl(QStringLiteral("https://service.example"))));
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        const QString pdf = writeFile(QStringLiteral("contract.pdf"), samplePdf(2));
        EditorWeb *web = openLoaded(QStringLiteral("edit-pdf"), { QUrl::fromLocalFile(pdf) });
        QVERIFY(web);
        // The page knows the number of pages only after it has taken the file over and read it;
        // typing or saving before that would have no document to work on.
        QVERIFY(becomes(web, QStringLiteral("window.pageCount === 2"), 15000));
        QVERIFY(becomes(web, QStringLiteral("document.querySelectorAll('#pages img').length === 2")));
        QQuickWindow *window = windows->window(QStringLiteral("edit-pdf"));
        window->grabWindow().save(QDir::current().filePath(QStringLiteral("editorwindow-edit-pdf.png")));
        evaluate(web, QStringLiteral("document.getElementById('text').value = 'Approved by Lumaro'; true"));
        click(web, QStringLiteral("save"));
        QTRY_COMPARE_WITH_TIMEOUT(opener.revealed.size(), 1, 15000);
        QCOMPARE(opener.revealed.constFirst(), QDir(downloads).filePath(QStringLiteral("contract-edited.pdf")));
        QPdfDocument edited;
        // Reads the saved file with a PDF reader of its own instead of comparing bytes, which may
        // differ without harm. Both pages must survive, and the typed text must be real text on
        // the first one, index 0.
        QCOMPARE(edited.load(opener.revealed.constFirst()), QPdfDocument::Error::None);
        QCOMPARE(edited.pageCount(), 2);
        QVERIFY(edited.getAllText(0).text().contains(QLatin1String("Approved by Lumaro")));
    }

    void handsThePdfEditorToThePdfEdition_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("withFiles");
        QTest::addColumn<bool>("french");
        QTest::newRow("installed, with files") << true << true << true << false;
        QTest::newRow("installed, no files") << true << true << false << false;
        QTest::newRow("not installed") << false << false << true << false;
        QTest::newRow("not installed, French") << false << false << true << true;
        QTest::newRow("fails to start") << true << false << true << false;
    }
    void handsThePdfEditorToThePdfEdition()
    {
        QFETCH(bool, installed);
        QFETCH(bool, starts);
        QFETCH(bool, withFiles);
        QFETCH(bool, french);
        // Stays empty in the English rows. In the French row the override is built in place and
        // lasts until the end of the test, so it covers the call of open().
        std::optional<SystemLocale::Override> language;
        if (french)
            language.emplace(QStringList { QStringLiteral("fr-FR") }, QStringLiteral("FR"));
        QList<QPair<QString, QStringList>> started;
        windows->findCompanion = [installed] {
            return installed ? std::optional<QString>(QStringLiteral("/opt/lumaro/lumaro-pdf")) : std::nullopt;
        };
        // Keeps what would have been started, without starting anything. The list is captured by
        // reference, so this hook must not be called once the test has returned.
        windows->startCompanion = [&started, starts](const QString &program, const QStringList &arguments) {
            started.append({ program, arguments });
            return starts;
        };
        // A space and a semicolon would split a command line, so each path has to arrive as one
        // argument. The files need not exist, as only their paths are passed on.
        const QStringList paths { files.filePath(QStringLiteral("a b.pdf")),
                                  files.filePath(QStringLiteral("c;d.pdf")) };
        QList<QUrl> chosen;
        if (withFiles) {
            for (const QString &path : paths)
                chosen.append(QUrl::fromLocalFile(path));
        }
        windows->open(toolNamed(QStringLiteral("edit-pdf")), chosen);

        // No editor window may open in any row, not even for a moment before the hand-over;
        // nothing has waited since open().
        QVERIFY(windows->openSlugs().isEmpty());
        // One attempt where a companion is found, also when it fails to start: the browser is
        // next, not a second try.
        QCOMPARE(started.size(), installed ? 1 : 0);
        if (installed) {
            QCOMPARE(started.constFirst().first, QStringLiteral("/opt/lumaro/lumaro-pdf"));
            // The companion is pointed at the service this app works with.
            QStringList arguments { QStringLiteral("-LMBaseURL"), fixture->service().baseUrl().toString() };
            // "--" ends the options, so a path cannot be read as one. With two files the companion
            // gets five arguments; without files just the first two, and no "--".
            if (withFiles)
                arguments += QStringList { QStringLiteral("--") } + paths;
            QCOMPARE(started.constFirst().second, arguments);
        }
        // A companion that is found but does not start counts like a missing one: the user must
        // still end up somewhere, so the browser opens.
        if (installed && starts) {
            QCOMPARE(opener.urls, QList<QUrl>());
        } else {
            const QString path = french ? QStringLiteral("/fr/app/pdf") : QStringLiteral("/app/pdf");
            // The address names the page only; the chosen files are not part of it.
            QCOMPARE(opener.urls, QList<QUrl> { fixture->service().baseUrl().resolved(QUrl(path)) });
        }
    }
};

LUMARO_TEST_MAIN_ON(WebApplication, EditorWindowsTest)
#include "editorwindowstest.moc"
