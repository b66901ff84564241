/*
 * Tests the My Files page's model with real transfers and a real session against an in-process
 * service. A test usually scripts the service's next answers, opens a page with openPage, acts on
 * the model and waits for busy or uploading to settle before it looks at rows, messages, saved
 * files and recorded requests. Answers can be held back to catch the page, the folder or the
 * account changing in mid-transfer. The session and the service's store are shared by the tests,
 * while pages and transfers are made anew, so a test that signs out has to sign in again.
 */
#include "api.h"
#include "awaitcoro.h"
#include "externalopener.h"
#include "fileopener.h"
#include "filespagemodel.h"
#include "idlealarm.h"
#include "secretstore.h"
#include "servicefixture.h"
#include "session.h"
#include "sessionview.h"
#include "testenv.h"
#include "texts.h"
#include "workspace.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>

using Answer = DevService::Answer;

namespace {

// What reaches the desktop's file manager, one entry per request.
class RecordingOpener final : public ExternalOpener {
public:
    // The outer list has one entry per request and the inner one its paths, so one request for two
    // files, {{a, b}}, differs from two requests, {{a}, {b}}.
    QList<QStringList> reveals;
    void openURL(const QUrl &) override { }
    void revealFile(const QString &path) override { reveals.append({ path }); }
    void revealFiles(const QStringList &paths) override { reveals.append(paths); }
};

const QString token = QStringLiteral("files-token");

// The browser: where the last sign-in sent the user.
class BrowserPages final : public Workspace {
public:
    QUrl last;
    void openURL(const QUrl &url) override { last = url; }
    void activateApp() override { }
};

// An answer the test holds back until it says so.
struct Held {
    // Empty until the request has reached the service. Tests wait for it to be set before they
    // change anything, which makes sure that the request is really in flight.
    std::function<void(Answer)> send;
    Answer answer;
    // Sends the kept answer; if no request has come yet, it does nothing.
    void release()
    {
        if (send)
            send(answer);
    }
};

// Gives the service an answer that sends nothing by itself: when the request comes, its sender is
// stored in `held`, and release() uses it later. The lambda shares ownership of `held`, so the
// sender has somewhere to go even if the test has already returned.
Answer holdBack(const std::shared_ptr<Held> &held, Answer answer)
{
    held->answer = std::move(answer);
    Answer later;
    later.later = [held](std::function<void(Answer)> send) {
        held->send = std::move(send);
    };
    return later;
}

// The body of a folder listing. `path` holds the folders leading to the one shown, and the page
// takes its title from there; an empty path is the top folder.
QJsonObject listing(const QJsonArray &folders, const QJsonArray &files, const QJsonArray &path = {})
{
    return { { QStringLiteral("folders"), folders },
             { QStringLiteral("files"), files },
             { QStringLiteral("path"), path },
             { QStringLiteral("quota"),
               QJsonObject { { QStringLiteral("used"), 0 }, { QStringLiteral("limit"), 1 } } } };
}

// The model's row id is this id with "f-" in front, so "t1" becomes "f-t1"; folders get "d-". The
// size is always given as 5, whatever a test later sends as content.
QJsonObject cloudFile(const QString &id, const QString &name)
{
    return { { QStringLiteral("id"), id },
             { QStringLiteral("name"), name },
             { QStringLiteral("size"), 5 },
             { QStringLiteral("type"), QStringLiteral("text/plain") } };
}

QStringList rowNames(FilesPageModel &model)
{
    QStringList names;
    for (const FilesView::Row &row : model.rows()->items())
        names.append(row.name());
    return names;
}

QStringList lmCloudFolders()
{
    // Hidden entries are included, so a leftover cannot escape the check by its name. An empty
    // result means that the downloads have removed their temporary folders.
    return QDir::temp().entryList({ QStringLiteral("lm-cloud-*") }, QDir::AllEntries | QDir::Hidden);
}

// Whether a download has arrived whole in its own temporary folder under `name`.
bool arrived(const QString &name)
{
    for (const QString &folder : lmCloudFolders()) {
        if (QFileInfo::exists(QDir::temp().filePath(folder + QLatin1Char('/') + name)))
            return true;
    }
    return false;
}

// The "(missing)" text makes an absent file differ from an empty one when a comparison fails.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

}

// The My Files page's model against the in-process stand-in service.
class FilesPageTest : public QObject {
    Q_OBJECT

private:
    ServiceFixture m_fixture;
    MemorySecretStore m_secrets;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<SessionView> m_view;
    // The application's transfers: they outlive each page.
    std::unique_ptr<FileTransfers> m_transfers;
    std::unique_ptr<FilesPageModel> m_model;
    // Watches the rows of m_model without owning them, so it is reset before the model wherever
    // both go.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    QList<QUrl> m_opened;
    QList<QUrl> m_revealed;

    DevService &service() { return m_fixture.service(); }

    void signIn()
    {
        // The last session goes first: its removal of the stored token must not come
        // after the new one is written.
        m_tester.reset();
        // Taken down from the user to the used: the page, the transfers, the view and then the
        // session they work on.
        m_model.reset();
        m_transfers.reset();
        m_view.reset();
        m_session.reset();
        // Written before the Session is made, which finds the token in the shared store and signs
        // in without a browser.
        m_secrets.write(QStringLiteral("com.lumaro.mac"), QStringLiteral("token"), token.toUtf8());
        m_session = std::make_unique<Session>(new IdleAlarm);
        // Waits also after a failure, when it puts things back for the next test.
        QVERIFY(QTest::qWaitFor([this] { return m_session->state() == Session::State::signedIn; }));
        m_view = std::make_unique<SessionView>(*m_session);
        m_transfers = std::make_unique<FileTransfers>(*m_session);
    }

    // A fresh page on the signed-in session, its first listing landed. The files it
    // would show go to m_revealed, or through the shared desktop opener.
    void openPage(bool desktopReveal = false)
    {
        m_model = std::make_unique<FilesPageModel>();
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model->rows(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The hook sits on the transfers and not on the page, so a download that ends after its
        // page has gone still reaches m_opened.
        m_transfers->openFile = [this](const QUrl &file) {
            m_opened.append(file);
        };
        // With desktopReveal the hook stays as FileTransfers set it up, and the files go on to the
        // shared ExternalOpener. init() makes new transfers for each test, so no earlier hook is
        // left on them.
        if (!desktopReveal) {
            m_transfers->revealFiles = [this](const QList<QUrl> &files) {
                m_revealed.append(files);
            };
        }
        m_model->setSession(m_view.get());
        m_model->setTransfers(m_transfers.get());
        // The first listing has landed, well or badly, once busy ends. Tests that script a failing
        // listing rely on this too.
        QTRY_VERIFY(!m_model->busy());
    }

    QUrl makeFile(const QString &name, qint64 size = 5)
    {
        const QString path = m_fixture.folder(name);
        QFile file(path);
        // Ends the whole run, because a test without its input file would fail later for a
        // misleading reason.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(QByteArray(size, 'x'));
        return QUrl::fromLocalFile(path);
    }

    // Puts a file in the store without the page or its transfers, so their counts and messages do
    // not change. It uses the fixed token, whatever the session's state is.
    void uploadDirect(const QString &name, const std::optional<QString> &folder = std::nullopt)
    {
        TestCoro::await(API::upload(makeFile(name), folder, std::nullopt, token));
    }

    QString downloads() const { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }

    // "Download and Open" of two stored files, `prefix`1.txt and `prefix`2.txt, from a
    // fresh page; the first one's answer waits in `held`. What the service received
    // before is forgotten.
    void downloadTwoHoldingTheFirst(const QString &prefix, const std::shared_ptr<Held> &held)
    {
        uploadDirect(prefix + QStringLiteral("1.txt"));
        uploadDirect(prefix + QStringLiteral("2.txt"));
        openPage();
        QStringList ids;
        QString firstId;
        for (const FilesView::Row &row : m_model->rows()->items()) {
            if (row.name().startsWith(prefix))
                ids.append(row.id());
            // Two kinds of id are needed: the model's download takes row ids, while the address
            // scripted below holds the file's own id.
            if (row.name() == prefix + QStringLiteral("1.txt"))
                firstId = row.file.id;
        }
        // Stored files stay in the service from one test to the next, so each caller needs a
        // prefix of its own; a shared one would give more than two rows.
        QCOMPARE(ids.size(), 2);
        // Only the first file is scripted, with "1" as its content. The second is answered from
        // the store.
        service().scriptAnswer(QStringLiteral("/api/files/") + firstId, holdBack(held, Answer { 200, {}, "1", {}, {} }),
                               "GET");
        service().clearRequests();
        m_model->download(ids, true);
        // The second file is not asked for while the first is held, so at this point the service
        // has received one request. If a check in this helper fails, it returns from the helper
        // alone, which is why callers look at currentTestFailed.
        QTRY_VERIFY(held->send);
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        SecretStore::setShared(&m_secrets);
        auto account = DevService::Account::sample(token, QStringLiteral("files-user"), service().baseUrl());
        // toObject gives a copy, so the changed limits have to be inserted into the account again.
        // A limit of 1 MB lets a 2 MB file be refused without sending much data.
        QJsonObject limits = account.me.value(QStringLiteral("limits")).toObject();
        limits.insert(QStringLiteral("maxMb"), 1);
        account.me.insert(QStringLiteral("limits"), limits);
        QVERIFY(service().addAccount(account));
        signIn();
    }

    void init()
    {
        m_opened.clear();
        m_revealed.clear();
        // A test that failed early may have left answers unused, and the next test's requests
        // would get them.
        service().clearScriptedAnswers();
        // Names are chosen by what is already in Downloads: a leftover "twice.txt" would shift the
        // numbers that a later test expects.
        QDir(downloads()).removeRecursively();
        // New transfers carry no hooks, no message and no batch from the test before.
        m_transfers = std::make_unique<FileTransfers>(*m_session);
    }

    void cleanup()
    {
        // Covers a test that returned early on a failure: its opener was a local object and no
        // longer exists.
        ExternalOpener::setShared(nullptr);
        m_tester.reset();
        m_model.reset();
        m_transfers.reset();
    }

    void cleanupTestCase() { SecretStore::setShared(nullptr); }

    void titleAndBack()
    {
        const auto a = service().addFolder(token, QStringLiteral("A"));
        QVERIFY(a);
        // Makes the chain A, B, C, each folder inside the one before.
        const auto b = service().addFolder(token, QStringLiteral("B"), *a);
        const auto c = service().addFolder(token, QStringLiteral("C"), *b);
        QVERIFY(c);
        openPage();
        QCOMPARE(m_model->title(), QStringLiteral("My files"));
        QVERIFY(!m_model->hasFolder());

        m_model->openFolder(*c);
        QTRY_COMPARE(m_model->title(), QStringLiteral("C"));
        // Goes up by the path that came with the listing, not by history: C was opened straight
        // from the top folder, yet going up leads to B.
        m_model->goUp();
        // The folder changes at once, while the title has to wait for the new listing.
        QCOMPARE(m_model->folder(), b);
        QTRY_COMPARE(m_model->title(), QStringLiteral("B"));

        m_model->openFolder(*a);
        QTRY_COMPARE(m_model->title(), QStringLiteral("A"));
        m_model->goUp();
        QCOMPARE(m_model->folder(), std::nullopt);
        QTRY_COMPARE(m_model->title(), QStringLiteral("My files"));
    }

    void errorPanelThenStatusBar()
    {
        service().scriptAnswer(QStringLiteral("/api/files"),
                               Answer::error(500, QStringLiteral("broken"), QStringLiteral("Storage is down.")), "GET");
        openPage();
        // With no listing to show yet, the failure takes the place of the table.
        QCOMPARE(m_model->content(), FilesPageModel::Content::Error);
        QVERIFY(!m_model->error().isEmpty());
        const QString first = m_model->error();

        // The scripted failure was used up by the first listing, so this load is answered from the
        // store.
        m_model->load();
        QTRY_COMPARE(m_model->content(), FilesPageModel::Content::Table);
        QVERIFY(m_model->error().isEmpty());

        service().scriptAnswer(QStringLiteral("/api/files"),
                               Answer::error(500, QStringLiteral("broken"), QStringLiteral("Storage is down.")), "GET");
        const int rows = m_model->rows()->rowCount();
        m_model->load();
        QTRY_COMPARE(m_model->error(), first);
        // Now there is a page to keep: the table and its rows stay, and only the message tells of
        // the failure.
        QCOMPARE(m_model->content(), FilesPageModel::Content::Table);
        QVERIFY(m_model->hasPage());
        QCOMPARE(m_model->rows()->rowCount(), rows);
    }

    void staleAnswerForAnotherFolderIsDropped()
    {
        openPage();
        auto held = std::make_shared<Held>();
        service().scriptAnswer(QStringLiteral("/api/files"),
                               holdBack(held,
                                        Answer::json(200,
                                                     listing({}, { cloudFile("s1", "stale.txt") },
                                                             { QJsonObject { { "id", "fa" }, { "name", "Stale" } } }))),
                               "GET");
        m_model->openFolder(QStringLiteral("fa"));
        QTRY_VERIFY(held->send);
        // The first scripted answer was taken when its request came in, although it is still held,
        // so this one goes to the second request.
        service().scriptAnswer(QStringLiteral("/api/files"),
                               Answer::json(200,
                                            listing({}, { cloudFile("n1", "new.txt") },
                                                    { QJsonObject { { "id", "fb" }, { "name", "Shown" } } })),
                               "GET");
        m_model->openFolder(QStringLiteral("fb"));
        QTRY_COMPARE(m_model->title(), QStringLiteral("Shown"));
        // The second listing has landed but the first is still open, and busy covers both.
        QVERIFY(m_model->busy());
        held->release();
        // Busy ends once the stale answer has been dealt with, so the checks below see its effect,
        // if it had one.
        QTRY_VERIFY(!m_model->busy());
        QCOMPARE(m_model->title(), QStringLiteral("Shown"));
        QCOMPARE(rowNames(*m_model), QStringList { QStringLiteral("new.txt") });
    }

    void answerFromBeforeASignOutIsDropped()
    {
        openPage();
        auto held = std::make_shared<Held>();
        service().scriptAnswer(QStringLiteral("/api/files"),
                               holdBack(held, Answer::json(200, listing({}, { cloudFile("s1", "secret.txt") }))),
                               "GET");
        m_model->load();
        QTRY_VERIFY(held->send);
        m_session->forget();
        // The page turns to its signed-out state during forget itself, before the held listing is
        // answered.
        QCOMPARE(m_model->content(), FilesPageModel::Content::SignedOut);
        QVERIFY(!m_model->hasPage());
        held->release();
        // Waits for the late answer to be dealt with; without this, the checks below could pass
        // before it came.
        QTRY_VERIFY(!m_model->busy());
        QVERIFY(!m_model->hasPage());
        QCOMPARE(m_model->rows()->rowCount(), 0);
        signIn();
    }

    void uploadingFollowsTheBatch()
    {
        openPage();
        // Each change is recorded, because the steps in between would be gone by the time the
        // batch has ended.
        QList<int> seen;
        QStringList errors;
        connect(m_model.get(), &FilesPageModel::uploadingChanged, this, [&] { seen.append(m_model->uploading()); });
        connect(m_model.get(), &FilesPageModel::errorChanged, this, [&] { errors.append(m_model->error()); });
        // The account takes files up to 1 MB: the second is too big.
        const QList<QUrl> files { makeFile(QStringLiteral("c-1.txt")),
                                  makeFile(QStringLiteral("c-2.bin"), 2 * 1024 * 1024),
                                  makeFile(QStringLiteral("c-3.txt")) };
        TestCoro::await(m_model->uploadNow(files));
        QTRY_VERIFY(!m_model->busy());
        // The count starts at the size of the batch and drops by one per file. The refused file
        // counts as well: 3, then 2, 1 and 0.
        QCOMPARE(seen, (QList<int> { 3, 2, 1, 0 }));
        QVERIFY2(!errors.isEmpty() && errors.first().contains(QStringLiteral("1 MB")), qPrintable(errors.join(" / ")));
        QVERIFY(rowNames(*m_model).contains(QStringLiteral("c-1.txt")));
        QVERIFY(rowNames(*m_model).contains(QStringLiteral("c-3.txt")));
        QVERIFY(!rowNames(*m_model).contains(QStringLiteral("c-2.bin")));
        // The batch's reload lands, and the failure's message stays for the user to read.
        QTRY_VERIFY(!m_model->busy());
        QVERIFY2(m_model->error().contains(QStringLiteral("1 MB")), qPrintable(m_model->error()));
    }

    // A full store refuses the file with the service's own sentence, which stays after
    // the batch's reload until the user does something else.
    void aFullStoreShowsTheServicesMessage_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("another upload") << "upload";
        QTest::newRow("another folder") << "open";
        QTest::newRow("a download") << "download";
    }

    void aFullStoreShowsTheServicesMessage()
    {
        QFETCH(QString, next);
        // The data rows share one store, so `next` in the names keeps each row's folder and file
        // apart.
        const auto folder = service().addFolder(token, QStringLiteral("Full ") + next);
        uploadDirect(QStringLiteral("kept-") + next + QStringLiteral(".txt"));
        openPage();
        QStringList errors;
        connect(m_model.get(), &FilesPageModel::errorChanged, this, [&] { errors.append(m_model->error()); });
        // Scripted for POST alone, so the upload is refused while the listing that reloads the
        // page still works.
        service().scriptAnswer(
            QStringLiteral("/api/files"),
            Answer::error(507, QStringLiteral("quotaExceeded"), QStringLiteral("Your cloud storage is full.")), "POST");
        TestCoro::await(m_model->uploadNow({ makeFile(QStringLiteral("q-1.txt")) }));
        QTRY_VERIFY(!m_model->busy());
        // Exactly one change: had the reload cleared the message and set it again, more entries
        // would be here.
        QCOMPARE(errors, QStringList { QStringLiteral("Your cloud storage is full.") });
        QCOMPARE(m_model->error(), QStringLiteral("Your cloud storage is full."));
        QVERIFY(!rowNames(*m_model).contains(QStringLiteral("q-1.txt")));
        QCOMPARE(m_model->uploading(), 0);

        if (next == QLatin1String("upload")) {
            m_model->upload({ makeFile(QStringLiteral("q-2.txt")) });
        } else if (next == QLatin1String("open")) {
            m_model->openFolder(*folder);
        } else {
            QString id;
            for (const FilesView::Row &row : m_model->rows()->items()) {
                if (row.name() == QStringLiteral("kept-") + next + QStringLiteral(".txt"))
                    id = row.id();
            }
            m_model->download({ id }, false);
        }
        // Checked without waiting, since the old message has to go when the action starts, not
        // when it ends.
        QVERIFY(m_model->error().isEmpty());
        // An upload shows in uploading and the other two actions in busy, so both have to settle.
        QTRY_VERIFY(!m_model->busy() && m_model->uploading() == 0);
        QVERIFY(m_model->error().isEmpty());
    }

    // Browsing on while a batch runs: the rest of it still goes where it was dropped.
    void aBatchLandsInTheFolderItWasDroppedOn()
    {
        const auto a = service().addFolder(token, QStringLiteral("Dropped on"));
        const auto b = service().addFolder(token, QStringLiteral("Browsed to"));
        QVERIFY(a && b);
        openPage();
        m_model->openFolder(*a);
        QTRY_VERIFY(!m_model->busy());
        auto held = std::make_shared<Held>();
        // The scripted answer says that w-1.txt was accepted, but the service stores nothing for
        // it. That is why only w-2.txt and w-3.txt are expected in the folder below.
        service().scriptAnswer(QStringLiteral("/api/files"), holdBack(held, Answer::json(200, QJsonObject())), "POST");
        service().clearRequests();
        m_model->upload({ makeFile(QStringLiteral("w-1.txt")), makeFile(QStringLiteral("w-2.txt")),
                          makeFile(QStringLiteral("w-3.txt")) });
        QTRY_VERIFY(held->send);
        // The page moves on while the first file is in flight and two are still to be sent.
        m_model->openFolder(*b);
        held->release();
        QTRY_COMPARE(m_model->uploading(), 0);
        QTRY_VERIFY(!m_model->busy());
        QStringList inA;
        // Asks the service directly, because the page now shows the other folder.
        for (const CloudFile &file : TestCoro::await(API::files(*a, std::nullopt, std::nullopt, token)).files)
            inA.append(file.name);
        QCOMPARE(inA, (QStringList { QStringLiteral("w-2.txt"), QStringLiteral("w-3.txt") }));
        QVERIFY(TestCoro::await(API::files(*b, std::nullopt, std::nullopt, token)).files.isEmpty());
        // The page shows the folder browsed to, which has to stay empty after the batch's reload.
        QCOMPARE(rowNames(*m_model), QStringList());
    }

    // Leaving the page mid-way: the upload batch runs to its end, and a page opened
    // again shows how far it is.
    void anUploadGoesOnWhenThePageGoes()
    {
        openPage();
        auto held = std::make_shared<Held>();
        service().scriptAnswer(QStringLiteral("/api/files"), holdBack(held, Answer::json(200, QJsonObject())), "POST");
        m_model->upload({ makeFile(QStringLiteral("l-1.txt")), makeFile(QStringLiteral("l-2.txt")),
                          makeFile(QStringLiteral("l-3.txt")) });
        QTRY_VERIFY(held->send);
        // The page is destroyed while the first upload is held; m_transfers stays and owns the
        // batch.
        m_tester.reset();
        m_model.reset();
        openPage();
        // No file has ended yet, so a new page finds the full count of 3 in the transfers it is
        // given.
        QCOMPARE(m_model->uploading(), 3);
        QCOMPARE(m_model->uploadingText(), QStringLiteral("Uploading 3…"));
        held->release();
        QTRY_COMPARE(m_model->uploading(), 0);
        // The last file sent shows that the page reloaded after the batch. l-1.txt is not looked
        // for, as its scripted answer stored nothing.
        QTRY_VERIFY(rowNames(*m_model).contains(QStringLiteral("l-3.txt")));
        QVERIFY(rowNames(*m_model).contains(QStringLiteral("l-2.txt")));
    }

    // "Download and Open" on two files, the page left while the first comes: both are
    // saved and opened.
    void aDownloadGoesOnWhenThePageGoes()
    {
        auto held = std::make_shared<Held>();
        downloadTwoHoldingTheFirst(QStringLiteral("away-"), held);
        // A failed check in the helper returned only from the helper, so the test has to stop here
        // itself.
        if (QTest::currentTestFailed())
            return;
        m_tester.reset();
        m_model.reset();
        held->release();
        QTRY_COMPARE(m_opened.size(), 2);
        // The files are opened in the order they were picked, the held one first.
        QCOMPARE(QFileInfo(m_opened.at(0).toLocalFile()).fileName(), QStringLiteral("away-1.txt"));
        QCOMPARE(QFileInfo(m_opened.at(1).toLocalFile()).fileName(), QStringLiteral("away-2.txt"));
        QVERIFY(QFileInfo(m_opened.at(1).toLocalFile()).isFile());
        QCOMPARE(lmCloudFolders(), QStringList());
    }

    // A listing that does not read is told in the user's words, not the reader's.
    void anUnreadableListingIsToldInWords()
    {
        // "folders" is a number where a list belongs: the JSON is valid and the status is 200, so
        // it is the reading of it that fails.
        service().scriptAnswer(QStringLiteral("/api/files"),
                               Answer::json(200, QJsonObject { { QStringLiteral("folders"), 5 } }), "GET");
        openPage();
        QCOMPARE(m_model->content(), FilesPageModel::Content::Error);
        QCOMPARE(m_model->error(), Texts::tr("The service's answer couldn't be read."));
    }

    // Signing in again after a failed first listing: no old message while the new one comes.
    void aNewSignInStartsClean()
    {
        BrowserPages browser;
        // `browser` is a local object, so the shared pointer to it is cleared before the test
        // ends.
        Workspace::setShared(&browser);
        service().scriptAnswer(QStringLiteral("/api/files"),
                               Answer::error(500, QStringLiteral("broken"), QStringLiteral("Storage is down.")), "GET");
        openPage();
        QCOMPARE(m_model->content(), FilesPageModel::Content::Error);
        m_session->forget();
        QCOMPARE(m_model->content(), FilesPageModel::Content::SignedOut);

        auto held = std::make_shared<Held>();
        // Holding the new account's first listing keeps the page in its loading state long enough
        // to look at it.
        service().scriptAnswer(QStringLiteral("/api/files"), holdBack(held, Answer::json(200, listing({}, {}))), "GET");
        // Collects the states passed through, so that even a short return of the error panel would
        // be noticed.
        QList<FilesPageModel::Content> seen;
        connect(m_model.get(), &FilesPageModel::contentChanged, this, [&] { seen.append(m_model->content()); });
        m_session->signIn();
        const std::optional<QString> callback = m_fixture.allowSignIn(browser.last);
        QVERIFY(callback);
        TestCoro::await(m_session->handleCallback(*callback));
        QTRY_COMPARE(m_session->state(), Session::State::signedIn);
        QTRY_VERIFY(held->send);
        // No listing has come yet, and the page already shows its table rather than the earlier
        // failure.
        QCOMPARE(m_model->content(), FilesPageModel::Content::Table);
        QVERIFY(m_model->error().isEmpty());
        held->release();
        QTRY_VERIFY(m_model->hasPage());
        QVERIFY(!seen.contains(FilesPageModel::Content::Error));
        Workspace::setShared(nullptr);
        // The browser sign-in replaced the session's token, so the usual account is put back for
        // the tests that follow.
        signIn();
    }

    void overlappingBatchesAdd()
    {
        openPage();
        auto held = std::make_shared<Held>();
        service().scriptAnswer(QStringLiteral("/api/files"), holdBack(held, Answer::json(200, QJsonObject())), "POST");
        m_model->upload({ makeFile(QStringLiteral("o-1.txt")), makeFile(QStringLiteral("o-2.txt")) });
        QTRY_VERIFY(held->send);
        QCOMPARE(m_model->uploading(), 2);
        m_model->upload({ makeFile(QStringLiteral("o-3.txt")) });
        // The batches add up: 2 files still under way and 1 more make 3. The held answer keeps the
        // first batch from moving on in between.
        QCOMPARE(m_model->uploading(), 3);
        held->release();
        QTRY_COMPARE(m_model->uploading(), 0);
    }

    // An upload batch belongs to the account that started it: once the session is
    // another account's, the file in flight is abandoned, the rest are not sent, and
    // the page says the batch stopped.
    void anUploadBatchStopsWithItsAccount_data()
    {
        QTest::addColumn<bool>("signOutFirst");
        QTest::newRow("signed out, then another account") << true;
        QTest::newRow("another account signs in over it") << false;
    }

    void anUploadBatchStopsWithItsAccount()
    {
        QFETCH(bool, signOutFirst);
        BrowserPages browser;
        Workspace::setShared(&browser);
        // Runs on each way out, including a failed check. It is declared after `browser`, so it
        // clears the shared pointer while that object still exists.
        const auto restore = qScopeGuard([this] {
            Workspace::setShared(nullptr);
            signIn();
        });
        openPage();
        auto held = std::make_shared<Held>();
        service().scriptAnswer(QStringLiteral("/api/files"), holdBack(held, Answer::json(200, QJsonObject())), "POST");
        service().clearRequests();
        m_model->upload({ makeFile(QStringLiteral("mine-1.txt")), makeFile(QStringLiteral("mine-2.txt")),
                          makeFile(QStringLiteral("mine-3.txt")) });
        QTRY_VERIFY(held->send);

        const QString stopped = Texts::tr("The transfer stopped because you signed out of its account.");
        // What the signed-out page shows, checked once the batch has had every chance to go on.
        int uploadingWhenSignedOut = 0;
        QString signedOutNotice;
        if (signOutFirst) {
            // The sign-out comes while mine-1.txt is in flight and two files wait behind it.
            m_session->forget();
            QCOMPARE(m_model->content(), FilesPageModel::Content::SignedOut);
            // The result of the wait is not used: if it times out, the count kept on the next line
            // is not 0 and the check further down fails. The held upload is not released before
            // this, so the batch has to stop without its answer.
            QTest::qWaitFor([this] { return m_model->uploading() == 0; }, 2000);
            uploadingWhenSignedOut = m_model->uploading();
            signedOutNotice = m_model->error();
        }
        m_session->signIn();
        const std::optional<QString> callback = m_fixture.allowSignIn(browser.last);
        QVERIFY(callback);
        TestCoro::await(m_session->handleCallback(*callback));
        QTRY_COMPARE(m_session->state(), Session::State::signedIn);
        const std::optional<QString> other = m_session->bearer();
        // Guards the premise: with the same token again, the checks below could not tell one
        // account from the other.
        QVERIFY(other && *other != token);
        // The first file's answer comes too late for a batch that stopped.
        held->release();
        QTRY_COMPARE(m_model->uploading(), 0);
        QTRY_VERIFY(!m_model->busy());

        // Uploads may have gone out before the stop, but each of them must carry the first
        // account's token, never the second's.
        for (const DevService::Request &request : service().requests()) {
            if (request.method == "POST" && request.path == QLatin1String("/api/files"))
                QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
        }
        // Both stores are searched. The first file's scripted answer stored nothing and the other
        // two must not have been sent, so neither account may have a "mine-" file.
        const CloudPage theirs = TestCoro::await(API::files(std::nullopt, std::nullopt, std::nullopt, other));
        for (const CloudFile &file : theirs.files)
            QVERIFY2(!file.name.startsWith(QLatin1String("mine-")), qPrintable(file.name));
        const CloudPage mine = TestCoro::await(API::files(std::nullopt, std::nullopt, std::nullopt, token));
        for (const CloudFile &file : mine.files)
            QVERIFY2(!file.name.startsWith(QLatin1String("mine-")), qPrintable(file.name));

        // Told where the user was when it stopped: the signed-out page (a new sign-in
        // starts clean), or the other account's page.
        if (signOutFirst) {
            QCOMPARE(uploadingWhenSignedOut, 0);
            QCOMPARE(signedOutNotice, stopped);
        }
        // In the first case the new sign-in has already cleared the notice. In the second there
        // was no signed-out page, so the notice stands on the other account's page.
        QCOMPARE(m_model->error(), signOutFirst ? QString() : stopped);
        // The user acts again: the notice goes.
        m_model->goUp();
        QVERIFY(m_model->error().isEmpty());
    }

    // A download batch stops at a sign-out: the file in flight is not saved or opened,
    // nothing of it stays, and the next file is not tried (which would fail for want
    // of a sign-in).
    void aDownloadBatchStopsAtSignOut()
    {
        // Signs in again on each way out, as the test leaves the session signed out.
        const auto restore = qScopeGuard([this] { signIn(); });
        auto held = std::make_shared<Held>();
        downloadTwoHoldingTheFirst(QStringLiteral("stop-"), held);
        if (QTest::currentTestFailed())
            return;
        m_session->forget();
        // The first file's content arrives only now, after the account has gone.
        held->release();
        QTRY_VERIFY(!m_model->busy());
        // A little more time for a wrongly started second download or a late save to show.
        QTest::qWait(100);
        QCOMPARE(m_opened, QList<QUrl>());
        QCOMPARE(QDir(downloads()).entryList(QDir::Files), QStringList());
        QCOMPARE(lmCloudFolders(), QStringList());
        // The helper cleared the record just before the download, so this one request is the held
        // file's; a second would mean that the batch went on.
        QCOMPARE(service().requests().size(), 1);
        QCOMPARE(m_model->error(), Texts::tr("The transfer stopped because you signed out of its account."));
    }

    // A download saved just as its account goes is taken back from Downloads, and only
    // that file: one saved under its name meanwhile (an editor's save, a new file renamed
    // over it) stays.
    void aDownloadSavedAsItsAccountGoesIsTakenBack_data()
    {
        QTest::addColumn<bool>("savedOver");
        QTest::newRow("unchanged") << false;
        QTest::newRow("saved over meanwhile") << true;
    }

    void aDownloadSavedAsItsAccountGoesIsTakenBack()
    {
        QFETCH(bool, savedOver);
        const auto restore = qScopeGuard([this] { signIn(); });
        // The file exists only in scripted answers: one lists it here, and another gives its four
        // bytes, "late", when it is downloaded.
        service().scriptAnswer(QStringLiteral("/api/files"),
                               Answer::json(200, listing({}, { cloudFile("late", "late.txt") })), "GET");
        openPage();
        service().scriptAnswer(QStringLiteral("/api/files/late"), Answer { 200, {}, "late", {}, {} }, "GET");

        // The saving waits behind the pool's one worker, which the test holds until the
        // account has gone.
        QThreadPool &pool = *QThreadPool::globalInstance();
        const int threads = pool.maxThreadCount();
        // With a single worker, the task below keeps other work in the pool waiting. The old limit
        // is put back by the guard.
        pool.setMaxThreadCount(1);
        QSemaphore holding;
        QSemaphore go;
        // Occupies the worker: it reports through `holding` that it is running, then sleeps until
        // `go` is released.
        pool.start([&holding, &go] {
            holding.release();
            go.acquire();
        });
        // Returns once the blocking task really runs; before that, the download's saving could
        // have taken the worker first.
        holding.acquire();
        // If a check fails early, the worker would sleep on a semaphore that is about to be
        // destroyed. This guard is declared after the semaphores and so runs before they go. After
        // a normal run its release is a second one, which only raises the count.
        const auto unblock = qScopeGuard([&] {
            go.release();
            pool.waitForDone();
            pool.setMaxThreadCount(threads);
        });

        m_model->download({ QStringLiteral("f-late") }, false);
        // Whole under its name in its own folder: its saving is on its way.
        QTRY_VERIFY(arrived(QStringLiteral("late.txt")));
        // The account goes while the saving is queued, and only then may the worker run: the file
        // is written for an account that has already left.
        m_session->forget();
        go.release();
        // Saved, and the download not told yet: nothing runs here meanwhile.
        pool.waitForDone();
        const QString saved = QDir(downloads()).filePath(QStringLiteral("late.txt"));
        // The file is really in Downloads at this point, so its absence later means that it was
        // taken back and not that it was never saved.
        QCOMPARE(contents(saved), QByteArray("late"));
        if (savedOver) {
            // Writes the new content, 10 bytes, under a temporary name first, the way many editors
            // save.
            QFile edited(saved + QStringLiteral(".saving"));
            QVERIFY(edited.open(QIODevice::WriteOnly) && edited.write("the user's") == 10);
            edited.close();
            // std::rename replaces the file already there, which QFile::rename refuses to do. The
            // name stays the same, but it now belongs to another file.
            QCOMPARE(
                std::rename(QFile::encodeName(edited.fileName()).constData(), QFile::encodeName(saved).constData()), 0);
        }
        // The event loop runs again here, so the download learns that its file was saved and takes
        // it back if it is still the same one.
        QTRY_VERIFY(!m_model->busy());
        QCOMPARE(QDir(downloads()).entryList(QDir::Files),
                 savedOver ? QStringList { QStringLiteral("late.txt") } : QStringList());
        if (savedOver)
            QCOMPARE(contents(saved), QByteArray("the user's"));
        QCOMPARE(m_revealed, QList<QUrl>());
        QCOMPARE(lmCloudFolders(), QStringList());
        QCOMPARE(m_model->error(), Texts::tr("The transfer stopped because you signed out of its account."));
    }

    void uploadSkipsFoldersAndNeedsASignIn()
    {
        openPage();
        QDir(m_fixture.folder(QString())).mkpath(QStringLiteral("a-folder"));
        QSignalSpy counts(m_model.get(), &FilesPageModel::uploadingChanged);
        service().clearRequests();
        TestCoro::await(m_model->uploadNow({ QUrl::fromLocalFile(m_fixture.folder(QStringLiteral("a-folder"))) }));
        // A folder is no file to send, so no batch starts and the count does not change at all.
        QCOMPARE(counts.size(), 0);

        const QUrl file = makeFile(QStringLiteral("f-1.txt"));
        TestCoro::await(
            m_model->uploadNow({ QUrl::fromLocalFile(m_fixture.folder(QStringLiteral("a-folder"))), file }));
        // The folder is left out before counting: the batch is one file, and the count goes to 1
        // and back to 0.
        QCOMPARE(counts.size(), 2);
        int posts = 0;
        for (const auto &request : service().requests())
            posts += request.method == "POST";
        QCOMPARE(posts, 1);

        m_session->forget();
        service().clearRequests();
        TestCoro::await(m_model->uploadNow({ file }));
        // Without a sign-in the upload is dropped before it reaches the service, and no message is
        // shown for it.
        QCOMPARE(service().requests().size(), 0);
        QVERIFY(m_model->error().isEmpty());
        signIn();
    }

    void downloadsTakeFreeNamesAndLeaveNoTemporaryFolder()
    {
        uploadDirect(QStringLiteral("twice.txt"));
        openPage();
        QStringList ids;
        for (const FilesView::Row &row : m_model->rows()->items()) {
            if (row.name() == QLatin1String("twice.txt"))
                ids = { row.id() };
        }
        QCOMPARE(ids.size(), 1);
        // Each download is awaited before the next starts, so it finds the names taken so far:
        // "twice.txt", then "twice 2.txt", then "twice 3.txt".
        for (int i = 0; i < 3; ++i)
            TestCoro::await(m_model->downloadNow(
                FilesView::filesOf(FilesView::picked(m_model->rows()->items(), { ids.first() })), false));
        QVERIFY(QFileInfo::exists(QDir(downloads()).filePath(QStringLiteral("twice.txt"))));
        QVERIFY(QFileInfo::exists(QDir(downloads()).filePath(QStringLiteral("twice 2.txt"))));
        QVERIFY(QFileInfo::exists(QDir(downloads()).filePath(QStringLiteral("twice 3.txt"))));
        QCOMPARE(m_revealed.size(), 3);
        QCOMPARE(lmCloudFolders(), QStringList());
        QVERIFY(!m_model->busy());
    }

    // Files downloaded together are shown together: one file manager window with the
    // whole batch selected, not one per file.
    void aBatchIsRevealedAsOneSelection()
    {
        const QJsonArray files { cloudFile("one", "one.txt"), cloudFile("two", "two.txt") };
        service().scriptAnswer(QStringLiteral("/api/files"), Answer::json(200, listing({}, files)), "GET");
        RecordingOpener desktop;
        ExternalOpener::setShared(&desktop);
        // Leaves the reveal hook unset, so the request takes the real way to `desktop`; the usual
        // hook would stop it before that.
        openPage(true);
        service().scriptAnswer(QStringLiteral("/api/files/one"), Answer { 200, {}, "1", {}, {} }, "GET");
        service().scriptAnswer(QStringLiteral("/api/files/two"), Answer { 200, {}, "2", {}, {} }, "GET");
        m_model->download({ QStringLiteral("f-one"), QStringLiteral("f-two") }, false);
        QTRY_VERIFY(!m_model->busy());
        // Done before the comparison, which returns at once if it fails.
        ExternalOpener::setShared(nullptr);
        const QDir saved(downloads());
        // One request holding both paths in the order of the batch; two requests with one path
        // each would not match.
        QCOMPARE(desktop.reveals,
                 (QList<QStringList> {
                     { saved.filePath(QStringLiteral("one.txt")), saved.filePath(QStringLiteral("two.txt")) } }));
    }

    void theSecondOfTwoDownloadsFails()
    {
        const QJsonArray files { cloudFile("ok1", "first.txt"), cloudFile("bad2", "second.txt") };
        service().scriptAnswer(QStringLiteral("/api/files"), Answer::json(200, listing({}, files)), "GET");
        openPage();
        service().scriptAnswer(QStringLiteral("/api/files/ok1"), Answer { 200, {}, "hello", {}, {} }, "GET");
        service().scriptAnswer(QStringLiteral("/api/files/bad2"),
                               Answer::error(500, QStringLiteral("broken"), QStringLiteral("That file is gone.")),
                               "GET");
        m_model->download({ QStringLiteral("f-ok1"), QStringLiteral("f-bad2") }, false);
        QTRY_VERIFY(!m_model->busy());
        // The failure does not undo what came before it: the first file is kept and shown, and the
        // message tells of the second.
        QCOMPARE(m_revealed,
                 (QList<QUrl> { QUrl::fromLocalFile(QDir(downloads()).filePath(QStringLiteral("first.txt"))) }));
        QVERIFY(!m_model->error().isEmpty());
        QCOMPARE(m_opened, QList<QUrl>());
        QCOMPARE(lmCloudFolders(), QStringList());
    }

    void hostileNamesStayInDownloads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("dot dot") << "..";
        QTest::newRow("slash") << "a/b.txt";
        // The name holds a bell, 0x07, and a line feed, 0x0A, both below the 0x20 checked in the
        // test.
        QTest::newRow("control characters") << QStringLiteral("bell\a\nline.txt");
        QTest::newRow("leading slash") << "/etc/passwd";
    }

    void hostileNamesStayInDownloads()
    {
        QFETCH(QString, name);
        service().scriptAnswer(QStringLiteral("/api/files"), Answer::json(200, listing({}, { cloudFile("h1", name) })),
                               "GET");
        openPage();
        service().scriptAnswer(QStringLiteral("/api/files/h1"), Answer { 200, {}, "bytes", {}, {} }, "GET");
        m_model->download({ QStringLiteral("f-h1") }, true);
        QTRY_VERIFY(!m_model->busy());
        QCOMPARE(m_opened.size(), 1);
        const QFileInfo saved(m_opened.first().toLocalFile());
        // The folder that holds the file has to be Downloads itself, neither a parent reached by
        // ".." nor a subfolder made from "a/b.txt".
        QCOMPARE(saved.absolutePath(), QFileInfo(downloads()).absoluteFilePath());
        QVERIFY(saved.isFile());
        // The exact replacement name is left open; what counts is that it has no slash and no
        // control character.
        for (const QChar c : saved.fileName())
            QVERIFY2(c.unicode() >= 0x20 && c != QLatin1Char('/'), qPrintable(saved.fileName()));
        QCOMPARE(lmCloudFolders(), QStringList());
    }

    // What would run is shown in the file manager, never opened, whatever its name says.
    void executableLikeDownloadIsRevealed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("opened");

        // The second and third rows have the same content under different names: "notes2.txt"
        // looks like text, but its "#!" line makes it a script, so it must not be opened either.
        QTest::newRow("text") << "notes.txt" << QByteArray("plain words") << true;
        QTest::newRow("script") << "run.sh" << QByteArray("#!/bin/sh\nrm -rf ~\n") << false;
        QTest::newRow("script named as text") << "notes2.txt" << QByteArray("#!/bin/sh\nrm -rf ~\n") << false;
        QTest::newRow("desktop entry") << "app.desktop" << QByteArray("[Desktop Entry]\nExec=xterm\n") << false;
    }

    void executableLikeDownloadIsRevealed()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, opened);
        QList<QUrl> open;
        QList<QUrl> shown;
        // Records the decision of the real FileOpener: the first function gets what is opened, the
        // second what is only shown.
        FileOpener opener([&](const QUrl &file) { open.append(file); }, [&](const QUrl &file) { shown.append(file); });
        FileOpener::setShared(&opener);
        service().scriptAnswer(QStringLiteral("/api/files"), Answer::json(200, listing({}, { cloudFile("x1", name) })),
                               "GET");
        // Built by hand because openPage sets an openFile hook, which would take the file before
        // the shared FileOpener could judge it.
        m_model = std::make_unique<FilesPageModel>();
        m_model->setSession(m_view.get());
        m_model->setTransfers(m_transfers.get());
        QTRY_VERIFY(!m_model->busy());
        service().scriptAnswer(QStringLiteral("/api/files/x1"), Answer { 200, {}, content, {}, {} }, "GET");
        m_model->openSelection({ QStringLiteral("f-x1") });
        QTRY_VERIFY(!m_model->busy());
        FileOpener::setShared(nullptr);
        // The file must end up in exactly one of the two lists.
        QCOMPARE(open.size(), opened ? 1 : 0);
        QCOMPARE(shown.size(), opened ? 0 : 1);
    }

    void doubleClickOnTwoFoldersDownloadsNothing()
    {
        const QJsonArray folders { QJsonObject { { "id", "d1" }, { "name", "one" } },
                                   QJsonObject { { "id", "d2" }, { "name", "two" } } };
        service().scriptAnswer(QStringLiteral("/api/files"), Answer::json(200, listing(folders, {})), "GET");
        openPage();
        QSignalSpy busy(m_model.get(), &FilesPageModel::busyChanged);
        service().clearRequests();
        m_model->openSelection({ QStringLiteral("d-d1"), QStringLiteral("d-d2") });
        // Busy goes on and off once, two changes, although there is nothing to fetch; waiting for
        // both shows that the action has ended.
        QTRY_COMPARE(busy.size(), 2);
        QVERIFY(!m_model->busy());
        QCOMPARE(service().requests().size(), 0);
        QVERIFY(m_opened.isEmpty() && m_revealed.isEmpty());
    }

    void trashEmptiesTheSelectionAndReloadsEvenWhenAllFail()
    {
        const QJsonArray files { cloudFile("t1", "one.txt"), cloudFile("t2", "two.txt") };
        service().scriptAnswer(QStringLiteral("/api/files"), Answer::json(200, listing({}, files)), "GET");
        openPage();
        m_model->select(QStringLiteral("f-t1"), false, false);
        // The second argument stands for Control: it adds this row to the selection rather than
        // replacing it.
        m_model->select(QStringLiteral("f-t2"), true, false);
        QCOMPARE(m_model->selection().size(), 2);
        // Both changes are refused, so the checks below show what happens when nothing could be
        // moved.
        service().scriptAnswer(QStringLiteral("/api/files/t1"), Answer::error(500, QStringLiteral("no")), "PATCH");
        service().scriptAnswer(QStringLiteral("/api/files/t2"), Answer::error(500, QStringLiteral("no")), "PATCH");
        service().clearRequests();
        TestCoro::await(m_model->trashNow(FilesView::filesOf(m_model->rows()->items())));
        QCOMPARE(m_model->selection(), QStringList());
        QTRY_VERIFY(!m_model->busy());
        const auto requests = service().requests();
        // Two PATCH requests, one per file, and then the listing that reloads the page.
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests.last().method, QByteArray("GET"));
        QVERIFY(m_model->error().isEmpty());
    }

    // The keyboard's moves: each arrow selects the row it lands on, Shift stretches the
    // selection from the row last picked alone, and the ends hold.
    void arrowsSelectAndShiftExtends()
    {
        const QJsonArray files { cloudFile("k1", "a.txt"), cloudFile("k2", "b.txt"), cloudFile("k3", "c.txt"),
                                 cloudFile("k4", "d.txt") };
        service().scriptAnswer(QStringLiteral("/api/files"), Answer::json(200, listing({}, files)), "GET");
        openPage();
        // No row is current before the first move, so a step of 1 lands on row 0.
        QCOMPARE(m_model->currentRow(), -1);
        struct Move {
            int by;
            bool shift;
            QStringList selection;
            int current;
        };
        // The moves build on each other. After two plain steps row 1 is the fixed end; Shift and 1
        // give rows 1 to 2, and Shift and 5 stop at the last row, 3. Shift and -3 then lead to row
        // 0, and the selection turns round row 1 to cover rows 0 and 1. The last step is already
        // at the top and stays there.
        const QList<Move> moves {
            { 1, false, { "f-k1" }, 0 },         { 1, false, { "f-k2" }, 1 },
            { 1, true, { "f-k2", "f-k3" }, 2 },  { 5, true, { "f-k2", "f-k3", "f-k4" }, 3 },
            { -3, true, { "f-k1", "f-k2" }, 0 }, { -1, false, { "f-k1" }, 0 },
        };
        for (const Move &move : moves) {
            m_model->step(move.by, move.shift);
            QCOMPARE(m_model->selection(), move.selection);
            QCOMPARE(m_model->currentRow(), move.current);
        }
        // A click moves the keyboard too.
        m_model->select(QStringLiteral("f-k3"), false, false);
        // Starts from the clicked row, 2, and lands on row 3; from the row the arrows had reached,
        // it would have been row 1.
        m_model->step(1, false);
        QCOMPARE(m_model->selection(), QStringList { "f-k4" });
    }

    void selectionWithControlAndShift()
    {
        const QJsonArray files { cloudFile("s1", "a.txt"), cloudFile("s2", "b.txt"), cloudFile("s3", "c.txt"),
                                 cloudFile("s4", "d.txt") };
        service().scriptAnswer(QStringLiteral("/api/files"), Answer::json(200, listing({}, files)), "GET");
        openPage();
        m_model->select(QStringLiteral("f-s2"), false, false);
        // Shift selects from the row picked alone to this one, both ends and s3 between them
        // included.
        m_model->select(QStringLiteral("f-s4"), false, true);
        QCOMPARE(m_model->selection(), (QStringList { "f-s2", "f-s3", "f-s4" }));
        // Control on a row already selected takes out that row and leaves the others.
        m_model->select(QStringLiteral("f-s3"), true, false);
        QCOMPARE(m_model->selection(), (QStringList { "f-s2", "f-s4" }));
        m_model->select(QStringLiteral("f-s1"), false, false);
        QCOMPARE(m_model->selection(), QStringList { "f-s1" });
        // The row asked for is outside the selection, so it is picked alone and s1 is not taken
        // along.
        QCOMPARE(m_model->pickFor(QStringLiteral("f-s3")), QStringList { "f-s3" });
        QCOMPARE(m_model->pickFor(QStringLiteral("f-s1")), QStringList { "f-s1" });
    }
};

LUMARO_GUI_TEST_MAIN(FilesPageTest)
#include "filespagetest.moc"
