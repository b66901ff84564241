#include "devservice.h"
#include "servicetesting.h"
#include "testenv.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace ServiceTesting;

namespace {

// init registers tokenA for user-a and tokenB for user-b. Several tests spell the header out as
// "Bearer token-a", so the text here and there has to change together.
const QString tokenA = QStringLiteral("token-a");
const QString tokenB = QStringLiteral("token-b");
// A qint64, so that products are computed in 64 bits and the sizes streamed into
// oversizedBody_data match the type of their column.
constexpr qint64 mebibyte = 1024 * 1024;

// Keeps the order of the listing, so comparisons with its result check sorting too. A value that
// is no array gives an empty list, just like an empty listing.
QStringList namesOf(const QJsonValue &list)
{
    QStringList names;
    for (const QJsonValue &item : list.toArray())
        names.append(item.toObject().value(QStringLiteral("name")).toString());
    return names;
}

// Gives 0 when the page has no quota, for instance when it is an error answer.
qint64 usedOf(const QJsonObject &page)
{
    return page.value(QStringLiteral("quota")).toObject().value(QStringLiteral("used")).toInteger();
}

}

// The cloud file store of the stand-in service: what it lists, keeps and refuses.
class DevServiceFilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void uploadListDownload();
    void largeFileRoundTrip();
    void searchFindsNamesBelowFolder();
    void trashHidesFileAndFreesQuota();
    void foldersAndCrumbs();
    void spacesAreSeparate();
    void accountsAreIsolated();
    void filesAreStoredUnderGeneratedIds();
    void storeSurvivesRestart();
    void storeIsTheOwnersOnly();
    void quotaIsEnforced();

    // Qt Test pairs a _data slot with the slot of the same name and runs init and cleanup around
    // each row, so each row meets a new service.
    void badInputChangesNothing_data();
    void badInputChangesNothing();
    void oversizedBody_data();
    void oversizedBody();

private:
    QUrl url(const QString &pathAndQuery) const;
    Reply upload(const QString &name, const QByteArray &bytes, const QString &folder = {}, const QString &space = {},
                 const QString &token = tokenA);
    QJsonObject list(const QString &query, const QString &token = tokenA);
    QString dataFolder() const;
    DevService::Account account(const QString &token, const QString &userId) const;

    // Declared before the service that works in it, so the service is also destroyed first if
    // cleanup did not run.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DevService> m_service;
    // Used by all tests while services come and go, so each request takes its address from the
    // current service.
    QNetworkAccessManager m_network;
};

void DevServiceFilesTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    DevService::Options options;
    options.dataFolder = dataFolder();
    // The catalogue is given the temporary folder itself and not the data folder below it, whose
    // contents the tests walk and compare.
    options.cataloguePath = writePlaceholderCatalogue(m_dir->path());
    m_service = std::make_unique<DevService>(options);
    // When a check in init fails, Qt Test does not run the test function.
    QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
    QVERIFY(m_service->addAccount(account(tokenA, QStringLiteral("user-a"))));
    QVERIFY(m_service->addAccount(account(tokenB, QStringLiteral("user-b"))));
}

void DevServiceFilesTest::cleanup()
{
    // The service goes first, as its data lies in the folder removed next.
    m_service.reset();
    m_dir.reset();
}

// Starts from the sample account and lowers its limits to 1 MB a file and 8 MiB in all, and adds
// the space "team-1". Files belong to the user id and not to the token, which storeSurvivesRestart
// relies on.
DevService::Account DevServiceFilesTest::account(const QString &token, const QString &userId) const
{
    DevService::Account account = DevService::Account::sample(token, userId, QUrl(QStringLiteral("http://127.0.0.1")));
    // This is a copy, so the changed object has to be put back into me, or the new limit would be
    // lost.
    QJsonObject limits = account.me.value(QStringLiteral("limits")).toObject();
    limits.insert(QStringLiteral("maxMb"), 1);
    account.me.insert(QStringLiteral("limits"), limits);
    account.quotaLimit = 8 * mebibyte;
    account.spaces = { QStringLiteral("team-1") };
    return account;
}

// Stays the same for the whole test, which lets storeSurvivesRestart start a second service on the
// same data.
QString DevServiceFilesTest::dataFolder() const
{
    return m_dir->filePath(QStringLiteral("data"));
}

// Asks the service for its address on each call, so it stays right after a restart. Resolving also
// removes dot segments from the path, which is why badInputChangesNothing does not go through
// here.
QUrl DevServiceFilesTest::url(const QString &pathAndQuery) const
{
    return m_service->baseUrl().resolved(QUrl(pathAndQuery));
}

Reply DevServiceFilesTest::upload(const QString &name, const QByteArray &bytes, const QString &folder,
                                  const QString &space, const QString &token)
{
    QUrlQuery query;
    // QUrlQuery expects its values already percent-encoded. "HOLIDAY plan.txt" goes in as
    // "HOLIDAY%20plan.txt", and a name with an ampersand would otherwise break the query apart.
    query.addQueryItem(QStringLiteral("name"), QString::fromLatin1(QUrl::toPercentEncoding(name)));
    // An empty folder or space is left out of the query instead of being sent empty. The file then
    // lands at the top level, or in the account's own space.
    if (!folder.isEmpty())
        query.addQueryItem(QStringLiteral("folder"), folder);
    if (!space.isEmpty())
        query.addQueryItem(QStringLiteral("space"), space);
    QUrl target = url(QStringLiteral("/api/files"));
    target.setQuery(query);
    return send(m_network, "POST", target,
                { { "Authorization", "Bearer " + token.toUtf8() }, { "Content-Type", "application/octet-stream" } },
                bytes);
}

// The query is appended as given, so the caller has to encode it. A status other than 200 is only
// warned about and the error's JSON returned. Through namesOf that looks like an empty listing,
// and the warning tells the two apart.
QJsonObject DevServiceFilesTest::list(const QString &query, const QString &token)
{
    const Reply reply = send(m_network, "GET", url(QStringLiteral("/api/files?") + query),
                             { { "Authorization", "Bearer " + token.toUtf8() } });
    if (reply.status != 200)
        qWarning() << "listing answered" << reply.status << reply.body;
    return reply.json();
}

void DevServiceFilesTest::uploadListDownload()
{
    const QByteArray bytes("%PDF-1.7 report");
    // Sent without upload, to give a content type of its own and a name encoded by hand: %20 is a
    // space and %C3%A9 the two UTF-8 bytes of é.
    const Reply uploaded
        = send(m_network, "POST", url(QStringLiteral("/api/files?name=Q3%20report%20%C3%A9t%C3%A9.pdf")),
               { { "Authorization", "Bearer token-a" }, { "Content-Type", "application/pdf" } }, bytes);
    QCOMPARE(uploaded.status, 201);
    const QJsonObject file = uploaded.json();
    const QString id = file.value(QStringLiteral("id")).toString();
    QVERIFY(!id.isEmpty());
    QCOMPARE(file.value(QStringLiteral("name")).toString(), QStringLiteral("Q3 report été.pdf"));
    QCOMPARE(file.value(QStringLiteral("size")).toInteger(), bytes.size());
    QCOMPARE(file.value(QStringLiteral("type")).toString(), QStringLiteral("application/pdf"));
    // The time differs from run to run, so only its form is checked.
    QVERIFY(QDateTime::fromString(file.value(QStringLiteral("createdAt")).toString(), Qt::ISODateWithMs).isValid());

    const QJsonObject page = list(QStringLiteral("view=folder"));
    // Compares whole objects: the listing has to describe the file exactly as the answer to the
    // upload did.
    QCOMPARE(page.value(QStringLiteral("files")).toArray(), QJsonArray { file });
    QCOMPARE(page.value(QStringLiteral("folders")).toArray(), QJsonArray());
    QCOMPARE(page.value(QStringLiteral("path")).toArray(), QJsonArray());
    QCOMPARE(page.value(QStringLiteral("team")), QJsonValue(false));
    const QJsonObject quota = page.value(QStringLiteral("quota")).toObject();
    // The 15 bytes of this one file, out of a limit of 8388608.
    QCOMPARE(quota.value(QStringLiteral("used")).toInteger(), bytes.size());
    QCOMPARE(quota.value(QStringLiteral("limit")).toInteger(), 8 * mebibyte);
    // Without a view the listing is a folder listing.
    QCOMPARE(list(QString()).value(QStringLiteral("files")).toArray(), QJsonArray { file });

    const Reply downloaded
        = send(m_network, "GET", url(QStringLiteral("/api/files/") + id), { { "Authorization", "Bearer token-a" } });
    QCOMPARE(downloaded.status, 200);
    QCOMPARE(downloaded.body, bytes);
    // The type sent with the upload is stored and comes back with the bytes.
    QCOMPARE(downloaded.header("Content-Type"), QByteArray("application/pdf"));
}

void DevServiceFilesTest::largeFileRoundTrip()
{
    // Large enough that the body and the answer each pass through many chunks.
    DevService::Account roomy = account(QStringLiteral("token-roomy"), QStringLiteral("user-roomy"));
    // The account from the helper allows 1 MB a file, so this one gets 16 MB a file and 64 MiB in
    // all. The limits object is a copy here too and has to be put back.
    QJsonObject limits = roomy.me.value(QStringLiteral("limits")).toObject();
    limits.insert(QStringLiteral("maxMb"), 16);
    roomy.me.insert(QStringLiteral("limits"), limits);
    roomy.quotaLimit = 64 * mebibyte;
    QVERIFY(m_service->addAccount(roomy));
    // 6291579 bytes. The additional 123 make sure that the size is no multiple of a power-of-two
    // chunk, so the last chunk is a partial one.
    QByteArray bytes(6 * mebibyte + 123, Qt::Uninitialized);
    // Writes each byte, as the array starts out uninitialised. The value depends on the position:
    // 0 for i = 0, then 7919 >> 3 = 989, cut to the byte 221, for i = 1.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) >> 3);

    const Reply uploaded = upload(QStringLiteral("large.bin"), bytes, {}, {}, roomy.token);
    QCOMPARE(uploaded.status, 201);
    QCOMPARE(uploaded.json().value(QStringLiteral("size")).toInteger(), bytes.size());
    const QString id = uploaded.json().value(QStringLiteral("id")).toString();

    const Reply downloaded = send(m_network, "GET", url(QStringLiteral("/api/files/") + id),
                                  { { "Authorization", "Bearer " + roomy.token.toUtf8() } });
    QCOMPARE(downloaded.status, 200);
    QCOMPARE(downloaded.header("Content-Length"), QByteArray::number(bytes.size()));
    QCOMPARE(downloaded.header("Content-Type"), QByteArray("application/octet-stream"));
    // On failure this prints just the expression and not the bytes.
    QVERIFY(downloaded.body == bytes);
}

void DevServiceFilesTest::searchFindsNamesBelowFolder()
{
    // addFolder gives back the id of the new folder, or nothing when it refuses. The result is
    // therefore checked before it is dereferenced.
    const auto photos = m_service->addFolder(tokenA, QStringLiteral("Holiday photos"));
    QVERIFY(photos);
    QCOMPARE(upload(QStringLiteral("HOLIDAY plan.txt"), "a").status, 201);
    // Matches "holiday" despite its capitals, so the search has to ignore case. The next file has
    // no match in its name and must stay out.
    QCOMPARE(upload(QStringLiteral("notes.txt"), "b").status, 201);
    QCOMPARE(upload(QStringLiteral("holiday-2.png"), "c", *photos).status, 201);
    // Lies in the team space, so a search of the account's own space must not find it.
    QCOMPARE(upload(QStringLiteral("holiday.png"), "d", {}, QStringLiteral("team-1")).status, 201);

    // Without a folder the search covers the whole space: one match lies at the top, one inside
    // the folder, and the folder's own name matches as well.
    QJsonObject page = list(QStringLiteral("view=search&q=holiday"));
    QCOMPARE(namesOf(page.value(QStringLiteral("files"))),
             QStringList({ QStringLiteral("HOLIDAY plan.txt"), QStringLiteral("holiday-2.png") }));
    QCOMPARE(namesOf(page.value(QStringLiteral("folders"))), QStringList { QStringLiteral("Holiday photos") });

    // Limited to the folder, the search finds what lies below it. The folder itself is now in the
    // path and no longer among the results, although its name matches.
    page = list(QStringLiteral("view=search&q=holiday&folder=") + *photos);
    QCOMPARE(namesOf(page.value(QStringLiteral("files"))), QStringList { QStringLiteral("holiday-2.png") });
    QCOMPARE(namesOf(page.value(QStringLiteral("folders"))), QStringList());
    QCOMPARE(namesOf(page.value(QStringLiteral("path"))), QStringList { QStringLiteral("Holiday photos") });

    page = list(QStringLiteral("view=search&q=nothing-like-it"));
    QVERIFY(page.value(QStringLiteral("files")).toArray().isEmpty());
}

void DevServiceFilesTest::trashHidesFileAndFreesQuota()
{
    const QString kept = upload(QStringLiteral("kept.txt"), "12345").json().value(QStringLiteral("id")).toString();
    const QString gone = upload(QStringLiteral("gone.txt"), "1234567890").json().value(QStringLiteral("id")).toString();
    // 5 and 10 bytes. Once the second file is in the trash, the use has to fall to 5.
    QCOMPARE(usedOf(list(QStringLiteral("view=folder"))), 15);

    const Headers headers { { "Authorization", "Bearer token-a" }, { "Content-Type", "application/json" } };
    Reply reply = send(m_network, "PATCH", url(QStringLiteral("/api/files/") + gone), headers, R"({"trash":true})");
    QCOMPARE(reply.status, 204);

    const QJsonObject page = list(QStringLiteral("view=folder"));
    QCOMPARE(namesOf(page.value(QStringLiteral("files"))), QStringList { QStringLiteral("kept.txt") });
    QCOMPARE(usedOf(page), 5);
    QVERIFY(namesOf(list(QStringLiteral("view=search&q=gone")).value(QStringLiteral("files"))).isEmpty());

    // A file in the trash answers like one that never existed, both for a download and for a
    // second attempt to trash it.
    reply = send(m_network, "GET", url(QStringLiteral("/api/files/") + gone), headers);
    QCOMPARE(reply.status, 404);
    reply = send(m_network, "PATCH", url(QStringLiteral("/api/files/") + gone), headers, R"({"trash":true})");
    QCOMPARE(reply.status, 404);
    // The file that was kept still has its bytes, so trashing touched only the id that was named.
    reply = send(m_network, "GET", url(QStringLiteral("/api/files/") + kept), headers);
    QCOMPARE(reply.body, QByteArray("12345"));
}

void DevServiceFilesTest::foldersAndCrumbs()
{
    const auto work = m_service->addFolder(tokenA, QStringLiteral("Work"));
    QVERIFY(work);
    // The third argument is the parent folder, which puts "2024" inside "Work".
    const auto year = m_service->addFolder(tokenA, QStringLiteral("2024"), *work);
    QVERIFY(year);
    QVERIFY(m_service->addFolder(tokenA, QStringLiteral("Archive")));
    QCOMPARE(upload(QStringLiteral("deep.txt"), "x", *year).status, 201);

    QJsonObject page = list(QStringLiteral("view=folder"));
    // "Work" was added before "Archive", so the expected order is by name and not by creation.
    // "2024" is absent, because a folder listing shows one level.
    QCOMPARE(namesOf(page.value(QStringLiteral("folders"))),
             QStringList({ QStringLiteral("Archive"), QStringLiteral("Work") }));
    QVERIFY(page.value(QStringLiteral("files")).toArray().isEmpty());

    page = list(QStringLiteral("view=folder&folder=") + *work);
    // Compared as whole objects, so an entry has to hold the id and the name and nothing else.
    const QJsonObject yearFolder { { QStringLiteral("id"), *year },
                                   { QStringLiteral("name"), QStringLiteral("2024") } };
    const QJsonObject workFolder { { QStringLiteral("id"), *work },
                                   { QStringLiteral("name"), QStringLiteral("Work") } };
    QCOMPARE(page.value(QStringLiteral("folders")).toArray(), QJsonArray { yearFolder });
    // The path includes the folder being listed, not just those above it.
    QCOMPARE(page.value(QStringLiteral("path")).toArray(), QJsonArray { workFolder });

    page = list(QStringLiteral("view=folder&folder=") + *year);
    QCOMPARE(namesOf(page.value(QStringLiteral("files"))), QStringList { QStringLiteral("deep.txt") });
    // Runs from the top down, ending with the listed folder.
    QCOMPARE(namesOf(page.value(QStringLiteral("path"))),
             QStringList({ QStringLiteral("Work"), QStringLiteral("2024") }));
    // Files anywhere count towards the quota.
    QCOMPARE(usedOf(page), 1);

    // Each refusal returns an empty optional: an unknown parent, a name of two dots, a name with a
    // slash, and a token without an account.
    QVERIFY(!m_service->addFolder(tokenA, QStringLiteral("x"), QStringLiteral("no-such-folder")));
    QVERIFY(!m_service->addFolder(tokenA, QStringLiteral("..")));
    QVERIFY(!m_service->addFolder(tokenA, QStringLiteral("a/b")));
    QVERIFY(!m_service->addFolder(QStringLiteral("token-c"), QStringLiteral("x")));
}

void DevServiceFilesTest::spacesAreSeparate()
{
    // The empty third argument puts the folder at the top level of the team space.
    const auto teamFolder = m_service->addFolder(tokenA, QStringLiteral("Shared"), {}, QStringLiteral("team-1"));
    QVERIFY(teamFolder);
    QCOMPARE(upload(QStringLiteral("team.txt"), "t", *teamFolder, QStringLiteral("team-1")).status, 201);
    QCOMPARE(upload(QStringLiteral("mine.txt"), "m").status, 201);

    QJsonObject page = list(QStringLiteral("view=folder&space=team-1"));
    QCOMPARE(page.value(QStringLiteral("team")), QJsonValue(true));
    QCOMPARE(namesOf(page.value(QStringLiteral("folders"))), QStringList { QStringLiteral("Shared") });
    // The team's file lies inside "Shared", so the top level shows the folder and no files.
    QVERIFY(page.value(QStringLiteral("files")).toArray().isEmpty());
    page = list(QStringLiteral("view=folder&space=team-1&folder=") + *teamFolder);
    QCOMPARE(namesOf(page.value(QStringLiteral("files"))), QStringList { QStringLiteral("team.txt") });

    // The same request without a space shows the account's own files, and nothing of the team's.
    page = list(QStringLiteral("view=folder"));
    QCOMPARE(namesOf(page.value(QStringLiteral("files"))), QStringList { QStringLiteral("mine.txt") });
    QVERIFY(page.value(QStringLiteral("folders")).toArray().isEmpty());

    // A folder of one space is unknown in another.
    const Reply reply = send(m_network, "GET", url(QStringLiteral("/api/files?view=folder&folder=") + *teamFolder),
                             { { "Authorization", "Bearer token-a" } });
    QCOMPARE(reply.status, 404);
    // The rule holds for writing too: without the space parameter the folder is looked up among
    // the account's own.
    QCOMPARE(upload(QStringLiteral("stray.txt"), "s", *teamFolder).status, 404);
}

void DevServiceFilesTest::accountsAreIsolated()
{
    const QString id = upload(QStringLiteral("private.txt"), "secret").json().value(QStringLiteral("id")).toString();
    const Headers asB { { "Authorization", "Bearer token-b" }, { "Content-Type", "application/json" } };

    // The answer is 404 and not a refusal, so another account does not learn that the id exists.
    QCOMPARE(send(m_network, "GET", url(QStringLiteral("/api/files/") + id), asB).status, 404);
    QCOMPARE(send(m_network, "PATCH", url(QStringLiteral("/api/files/") + id), asB, R"({"trash":true})").status, 404);
    QVERIFY(list(QStringLiteral("view=folder"), tokenB).value(QStringLiteral("files")).toArray().isEmpty());
    // The owner still sees the file, so the other account's trash request had no effect.
    QCOMPARE(namesOf(list(QStringLiteral("view=folder")).value(QStringLiteral("files"))),
             QStringList { QStringLiteral("private.txt") });

    const Headers noToken { { "Content-Type", "application/json" } };
    // Without a token the answer is 401 for a download, a listing and an upload alike, even where
    // the id exists.
    QCOMPARE(send(m_network, "GET", url(QStringLiteral("/api/files/") + id), noToken).status, 401);
    QCOMPARE(send(m_network, "GET", url(QStringLiteral("/api/files?view=folder")), noToken).status, 401);
    QCOMPARE(send(m_network, "POST", url(QStringLiteral("/api/files?name=a.txt")), noToken, "a").status, 401);
}

void DevServiceFilesTest::filesAreStoredUnderGeneratedIds()
{
    const QString id
        = upload(QStringLiteral("telltale-name.txt"), "content").json().value(QStringLiteral("id")).toString();
    QVERIFY(!id.isEmpty());
    QStringList blobs;
    // Walks everything below the data folder. Neither the name of the file nor the user id may
    // show up in a path, and exactly one file has to carry the generated id as its name.
    QDirIterator it(dataFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QVERIFY2(!path.contains(QStringLiteral("telltale")), qPrintable(path));
        // The full path is checked, so the location of the temporary folder must not contain these
        // words either.
        QVERIFY2(!path.contains(QStringLiteral("user-a")), qPrintable(path));
        if (it.fileName() == id)
            blobs.append(path);
    }
    QCOMPARE(blobs.size(), 1);
}

// Other people's files: nobody but the stand-in's own user may read them.
void DevServiceFilesTest::storeIsTheOwnersOnly()
{
    // Two accounts store a file each, so the walk covers the data of both.
    QCOMPARE(upload(QStringLiteral("a.txt"), "content").status, 201);
    QCOMPARE(upload(QStringLiteral("b.txt"), "more", {}, {}, tokenB).status, 201);
    // The bits for group and others. What the owner may do is left out and so not checked.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The folder itself is checked separately, as the iterator returns only what lies below it.
    QCOMPARE(QFile::permissions(dataFolder()) & others, QFileDevice::Permissions());
    int files = 0;
    // Hidden entries are included, so that a dot file with wider permissions does not go
    // unnoticed.
    QDirIterator it(dataFolder(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QVERIFY2((QFile::permissions(path) & others) == QFileDevice::Permissions(), qPrintable(path));
        files += it.fileInfo().isFile() ? 1 : 0;
    }
    // Two uploads and at least one further file the store keeps for itself. The lower bound also
    // makes the test fail if the walk finds nothing, as the loop alone would pass then.
    QVERIFY(files >= 3);
}

void DevServiceFilesTest::storeSurvivesRestart()
{
    const QString id
        = upload(QStringLiteral("lasting.txt"), "still here").json().value(QStringLiteral("id")).toString();
    const auto folder = m_service->addFolder(tokenA, QStringLiteral("Kept"));
    QVERIFY(folder);
    // The first service has to be gone before a second one opens the same data folder.
    m_service.reset();

    DevService::Options options;
    options.dataFolder = dataFolder();
    options.cataloguePath = writePlaceholderCatalogue(m_dir->path());
    m_service = std::make_unique<DevService>(options);
    QVERIFY(m_service->start());
    // Same user id under a new token: the files and folders have to come back with the user,
    // whichever token is used.
    QVERIFY(m_service->addAccount(account(QStringLiteral("another-token"), QStringLiteral("user-a"))));

    const QJsonObject page = list(QStringLiteral("view=folder"), QStringLiteral("another-token"));
    QCOMPARE(namesOf(page.value(QStringLiteral("files"))), QStringList { QStringLiteral("lasting.txt") });
    QCOMPARE(namesOf(page.value(QStringLiteral("folders"))), QStringList { QStringLiteral("Kept") });
    // The id handed out before the restart still leads to the same bytes.
    const Reply reply = send(m_network, "GET", url(QStringLiteral("/api/files/") + id),
                             { { "Authorization", "Bearer another-token" } });
    QCOMPARE(reply.body, QByteArray("still here"));
}

void DevServiceFilesTest::quotaIsEnforced()
{
    DevService::Account small = account(QStringLiteral("token-small"), QStringLiteral("user-small"));
    small.quotaLimit = 10;
    QVERIFY(m_service->addAccount(small));
    // Takes 6 of the 10 bytes.
    QCOMPARE(upload(QStringLiteral("a.txt"), "123456", {}, {}, small.token).status, 201);
    const auto before = snapshot(dataFolder());

    // 6 + 5 = 11 is over the limit of 10, so the upload is refused as a whole.
    const Reply reply = upload(QStringLiteral("b.txt"), "12345", {}, {}, small.token);
    QCOMPARE(reply.status, 507);
    QCOMPARE(reply.json().value(QStringLiteral("error")).toString(), QStringLiteral("quotaExceeded"));
    // Nothing of the refused upload may stay on disk, not even a partial file.
    QCOMPARE(snapshot(dataFolder()), before);
    // 6 + 4 = 10 fills the quota exactly, which is still allowed. It also shows that the refused
    // bytes were not counted.
    QCOMPARE(upload(QStringLiteral("c.txt"), "1234", {}, {}, small.token).status, 201);
}

// The status tells the kinds of error apart: 400 for a malformed id, body or view, 404 for a
// well-formed id or path that leads nowhere, 422 for a file name that is not accepted, and 405 for
// a method the path does not offer.
void DevServiceFilesTest::badInputChangesNothing_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target"); // "{file}" stands for the id of a stored file
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    const QByteArray trash = R"({"trash":true})";
    const QString badRequest = QStringLiteral("badRequest");
    const QString notFound = QStringLiteral("notFound");
    const QString badFiles = QStringLiteral("badFiles");

    QTest::newRow("trash body not JSON") << QByteArray("PATCH") << QByteArray("/api/files/{file}")
                                         << QByteArray("{\"trash\":") << 400 << badRequest;
    QTest::newRow("trash body not an object")
        << QByteArray("PATCH") << QByteArray("/api/files/{file}") << QByteArray("[true]") << 400 << badRequest;
    // Only the JSON value true moves a file to the trash. Neither false nor the text "true" in the
    // next row will do.
    QTest::newRow("trash false") << QByteArray("PATCH") << QByteArray("/api/files/{file}")
                                 << QByteArray(R"({"trash":false})") << 400 << badRequest;
    QTest::newRow("trash as text") << QByteArray("PATCH") << QByteArray("/api/files/{file}")
                                   << QByteArray(R"({"trash":"true"})") << 400 << badRequest;
    QTest::newRow("trash unknown id") << QByteArray("PATCH") << QByteArray("/api/files/no-such-file") << trash << 404
                                      << notFound;
    QTest::newRow("download unknown id") << QByteArray("GET") << QByteArray("/api/files/no-such-file") << QByteArray()
                                         << 404 << notFound;
    QTest::newRow("id dot-dot") << QByteArray("GET") << QByteArray("/api/files/..") << QByteArray() << 400
                                << badRequest;
    // The same two dots in encoded form. The answer has to match the row above, so the check must
    // see the decoded id.
    QTest::newRow("id encoded dot-dot") << QByteArray("GET") << QByteArray("/api/files/%2E%2E") << QByteArray() << 400
                                        << badRequest;
    // Decodes to "../index.json". The encoded slash must not split the path into further segments,
    // so this is a bad id and 400, while the real slash in "segment after file id" gives 404.
    QTest::newRow("id with encoded slash")
        << QByteArray("GET") << QByteArray("/api/files/..%2Findex.json") << QByteArray() << 400 << badRequest;
    QTest::newRow("id with backslash") << QByteArray("GET") << QByteArray("/api/files/a%5Cb") << QByteArray() << 400
                                       << badRequest;
    // A valid id with a NUL behind it. It must be refused, not cut at the NUL and matched to the
    // stored file.
    QTest::newRow("id with NUL") << QByteArray("GET") << QByteArray("/api/files/{file}%00") << QByteArray() << 400
                                 << badRequest;
    QTest::newRow("trash traversal id") << QByteArray("PATCH") << QByteArray("/api/files/..%2F..%2Findex.json") << trash
                                        << 400 << badRequest;
    // Two dots as a file name are answered with 422, the same text as an id or a folder with 400.
    QTest::newRow("name dot-dot") << QByteArray("POST") << QByteArray("/api/files?name=..") << QByteArray("x") << 422
                                  << badFiles;
    QTest::newRow("name climbing out") << QByteArray("POST") << QByteArray("/api/files?name=..%2F..%2Fevil.txt")
                                       << QByteArray("x") << 422 << badFiles;
    QTest::newRow("name with slash") << QByteArray("POST") << QByteArray("/api/files?name=a%2Fb.txt") << QByteArray("x")
                                     << 422 << badFiles;
    QTest::newRow("name with backslash") << QByteArray("POST") << QByteArray("/api/files?name=a%5Cb.txt")
                                         << QByteArray("x") << 422 << badFiles;
    QTest::newRow("name with NUL") << QByteArray("POST") << QByteArray("/api/files?name=a%00b.txt") << QByteArray("x")
                                   << 422 << badFiles;
    QTest::newRow("name with newline") << QByteArray("POST") << QByteArray("/api/files?name=a%0Ab.txt")
                                       << QByteArray("x") << 422 << badFiles;
    QTest::newRow("empty name") << QByteArray("POST") << QByteArray("/api/files?name=") << QByteArray("x") << 422
                                << badFiles;
    // Leaving the name out is treated like giving an empty one.
    QTest::newRow("no name") << QByteArray("POST") << QByteArray("/api/files") << QByteArray("x") << 422 << badFiles;
    // The file name is fine here, so the answer can only be about the folder. A plain unknown
    // folder gives 404, one with dots and slashes in the next row gives 400.
    QTest::newRow("upload to unknown folder")
        << QByteArray("POST") << QByteArray("/api/files?name=a.txt&folder=nope") << QByteArray("x") << 404 << notFound;
    QTest::newRow("upload to traversal folder")
        << QByteArray("POST") << QByteArray("/api/files?name=a.txt&folder=..%2F..") << QByteArray("x") << 400
        << badRequest;
    QTest::newRow("upload to unknown space")
        << QByteArray("POST") << QByteArray("/api/files?name=a.txt&space=other") << QByteArray("x") << 404 << notFound;
    QTest::newRow("list unknown folder") << QByteArray("GET") << QByteArray("/api/files?view=folder&folder=nope")
                                         << QByteArray() << 404 << notFound;
    QTest::newRow("list traversal folder")
        << QByteArray("GET") << QByteArray("/api/files?view=folder&folder=..") << QByteArray() << 400 << badRequest;
    QTest::newRow("list unknown view") << QByteArray("GET") << QByteArray("/api/files?view=tree") << QByteArray() << 400
                                       << badRequest;
    QTest::newRow("list unknown space") << QByteArray("GET") << QByteArray("/api/files?view=folder&space=other")
                                        << QByteArray() << 404 << notFound;
    // Device ids follow the same rules as file ids. The device count checked at the end of
    // badInputChangesNothing shows that nobody was signed out.
    QTest::newRow("sign out device dot-dot")
        << QByteArray("DELETE") << QByteArray("/api/app/devices/..") << QByteArray() << 400 << badRequest;
    QTest::newRow("sign out unknown device")
        << QByteArray("DELETE") << QByteArray("/api/app/devices/mac-9") << QByteArray() << 404 << notFound;
    // A refused report must not be kept either, which errorReports has to confirm afterwards.
    QTest::newRow("error report not JSON")
        << QByteArray("POST") << QByteArray("/api/errors") << QByteArray("{") << 400 << badRequest;
    QTest::newRow("error report not an object")
        << QByteArray("POST") << QByteArray("/api/errors") << QByteArray("[]") << 400 << badRequest;
    QTest::newRow("unknown endpoint") << QByteArray("GET") << QByteArray("/api/nothing") << QByteArray() << 404
                                      << notFound;
    QTest::newRow("segment after file id")
        << QByteArray("GET") << QByteArray("/api/files/{file}/raw") << QByteArray() << 404 << notFound;
    // The path exists but does not take this method, hence 405 and not 404. Files go to the trash
    // by PATCH.
    QTest::newRow("delete a file") << QByteArray("DELETE") << QByteArray("/api/files/{file}") << QByteArray() << 405
                                   << QStringLiteral("methodNotAllowed");
}

void DevServiceFilesTest::badInputChangesNothing()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, error);

    // Gives the request something to damage, and the placeholder in the target an id that exists.
    const QString id
        = upload(QStringLiteral("stored.txt"), "stored bytes").json().value(QStringLiteral("id")).toString();
    QVERIFY(!id.isEmpty());
    // Taken after the upload, so any difference later on comes from the bad request.
    const auto before = snapshot(dataFolder());

    // Changes nothing in the rows without the placeholder.
    target.replace("{file}", id.toUtf8());
    // Sent as raw bytes, because the target has to arrive exactly as written. Going through url
    // would resolve the ".." segments before the service saw them.
    const Reply reply
        = sendRaw(m_service->port(), rawRequest(method, target, { { "Authorization", "Bearer token-a" } }, body));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().value(QStringLiteral("error")).toString(), error);

    // The status alone would not show a change made before the refusal, so files, reports, devices
    // and the stored bytes are each checked.
    QCOMPARE(snapshot(dataFolder()), before);
    QVERIFY(m_service->errorReports().isEmpty());
    // The account from the helper starts out with two devices.
    QCOMPARE(m_service->account(tokenA)->devices.size(), 2);
    const Reply stored
        = send(m_network, "GET", url(QStringLiteral("/api/files/") + id), { { "Authorization", "Bearer token-a" } });
    QCOMPARE(stored.body, QByteArray("stored bytes"));
}

void DevServiceFilesTest::oversizedBody_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("status");
    // The limit the error answer has to name. The row that succeeds has 0 here, and it is not
    // read.
    QTest::addColumn<qint64>("maxMb");

    // The fixture's accounts may upload files of up to 1 MB.
    QTest::newRow("upload at the limit") << QByteArray("POST") << QByteArray("/api/files?name=big.bin") << mebibyte
                                         << 201 << qint64(0);
    QTest::newRow("upload one byte over")
        << QByteArray("POST") << QByteArray("/api/files?name=big.bin") << mebibyte + 1 << 413 << qint64(1);
    QTest::newRow("upload far over") << QByteArray("POST") << QByteArray("/api/files?name=big.bin") << 3 * mebibyte
                                     << 413 << qint64(1);
    // The limit covers request bodies in general, not just uploads: a trash request and an error
    // report of this size get the same answer.
    QTest::newRow("trash body over") << QByteArray("PATCH") << QByteArray("/api/files/{file}") << mebibyte + 1 << 413
                                     << qint64(1);
    QTest::newRow("error report over") << QByteArray("POST") << QByteArray("/api/errors") << mebibyte + 1 << 413
                                       << qint64(1);
}

void DevServiceFilesTest::oversizedBody()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(qint64, size);
    QFETCH(int, status);
    QFETCH(qint64, maxMb);

    const QString id = upload(QStringLiteral("stored.txt"), "stored").json().value(QStringLiteral("id")).toString();
    const auto before = snapshot(dataFolder());
    target.replace("{file}", id.toUtf8());
    // A JSON body padded with spaces, so that only its size is wrong.
    QByteArray body = R"({"trash":true})";
    // The JSON text has 14 bytes, so a row of 1048576 gets 1048562 spaces. Spaces after the value
    // keep the JSON valid. The size of a row must not be below 14.
    body.append(QByteArray(size - body.size(), ' '));

    const Reply reply = send(m_network, method, url(QString::fromUtf8(target)),
                             { { "Authorization", "Bearer token-a" }, { "Content-Type", "application/json" } }, body);
    QCOMPARE(reply.status, status);
    if (status == 413) {
        // Compares the whole object, so the answer may hold nothing besides the error and the
        // limit.
        QCOMPARE(
            reply.json(),
            QJsonObject({ { QStringLiteral("error"), QStringLiteral("tooBig") }, { QStringLiteral("maxMb"), maxMb } }));
        // Nothing of the refused body may have been stored, and no report kept.
        QCOMPARE(snapshot(dataFolder()), before);
        QVERIFY(m_service->errorReports().isEmpty());
        QCOMPARE(namesOf(list(QStringLiteral("view=folder")).value(QStringLiteral("files"))),
                 QStringList { QStringLiteral("stored.txt") });
    } else {
        // The upload at the limit was stored in full, padding included.
        QCOMPARE(reply.json().value(QStringLiteral("size")).toInteger(), size);
    }
}

LUMARO_TEST_MAIN(DevServiceFilesTest)
#include "devservicefilestest.moc"
