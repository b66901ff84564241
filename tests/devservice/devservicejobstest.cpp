/*
 * Runs a DevService on a temporary data folder and talks to it over HTTP as a client would:
 * hand-built multipart uploads go to the jobs address, and the tests check the JSON reply, the
 * fetched results and the job folders on disk. One service, started in initTestCase with two
 * accounts, serves nearly all tests, so jobs left by one test are still there for the next. Qt
 * Test runs the slots in the order they are declared, and refused() relies on that: it expects no
 * job folder at all, so it has to stay ahead of the tests that leave results. Methods ending in
 * _data fill the rows for the test of the same name.
 */
#include "devservice.h"
#include "jobs.h"
#include "mediafixtures.h"
#include "servicetesting.h"
#include "testenv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace ServiceTesting;

namespace {

const QString tokenA = QStringLiteral("token-a");
const QString tokenB = QStringLiteral("token-b");
// Must not occur inside any uploaded content, since the bytes "--lm-TEST" mark where a part ends.
const QByteArray boundary = "lm-TEST";

// The head comes without its last line break: the first CRLF after it ends the header line and the
// second makes the empty line that separates headers from content. The CRLF after the content
// belongs to the next delimiter and is not part of the uploaded bytes.
QByteArray part(const QByteArray &head, const QByteArray &content)
{
    return "--" + boundary + "\r\n" + head + "\r\n\r\n" + content + "\r\n";
}

// The name goes between the quotes as it is, without escaping. That lets a test send "../a.png"
// unchanged, but a name with a quote in it would break the header.
QByteArray filePart(const QByteArray &name, const QByteArray &content)
{
    return part("Content-Disposition: form-data; name=\"files\"; filename=\"" + name
                    + "\"\r\nContent-Type: application/octet-stream",
                content);
}

// The order matters: tool, then options, then files. The service refuses a form that puts the
// options first, as a row of refused_data checks. Each entry of files is a complete part, headers
// included, so callers can pass odd ones.
QByteArray jobBody(const QByteArray &tool, const QList<QByteArray> &files, const QByteArray &options = "{}")
{
    QByteArray body = part("Content-Disposition: form-data; name=\"tool\"", tool)
        + part("Content-Disposition: form-data; name=\"options\"", options);
    for (const QByteArray &file : files)
        body += file;
    // The closing delimiter is 13 bytes long: two dashes, the 7 of the boundary, two dashes and
    // CRLF. The "cut off" row counts on this.
    return body + "--" + boundary + "--\r\n";
}

// A picture whose every row differs, so that a lost part cannot pass for the real one.
QImage gradient(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // The green value alone tells the rows apart: y * 5 modulo 256 does not repeat within 256
        // rows, so the 240 rows used below are all different.
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    }
    return image;
}

// The 90 is the quality for a lossy format such as JPEG. PNG stays lossless whatever the number,
// which the alpha test needs for its input.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// The permission bits that others than the owner would see; "user" bits mirror the owner's.
QFileDevice::Permissions modeOf(const QString &path)
{
    const QFileDevice::Permissions relevant = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Without the mask the flags for the current user would be in the value too, and comparing it
    // for equality with the two constants below would fail.
    return QFile::permissions(path) & relevant;
}

// Mode 0700 in Unix terms. A folder needs the execute bit for its owner to enter it.
const QFileDevice::Permissions ownerOnlyFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// Mode 0600: the same without the execute bit.
const QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Hidden entries count as well, so a leftover dot file would show. A folder that does not exist
// gives an empty list, just as an empty one does.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// One opaque colour throughout, for tests that care about the size or the fate of a job rather
// than the pixels.
QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}

// The stand-in's jobs: what an upload must look like, who may see a job and its
// results, and how a job advances.
class DevServiceJobsTest : public QObject {
    Q_OBJECT
private:
    // Declared before the service so that it is destroyed after it: the service can still clear
    // its data folder while the folder exists.
    QTemporaryDir m_dir;
    std::unique_ptr<DevService> m_service;
    QNetworkAccessManager m_network;

    // An empty token leaves the Authorization header out, which makes the request anonymous. That
    // differs from sending an unknown token, which is answered with 401. With the default wait the
    // tests read the finished job straight from this reply; wait=0 gives them one that is still
    // queued or running.
    Reply post(const QByteArray &body, const QString &token = tokenA, const QString &query = QStringLiteral("wait=25"),
               const QByteArray &contentType = "multipart/form-data; boundary=" + boundary)
    {
        Headers headers { { "Content-Type", contentType } };
        if (!token.isEmpty())
            headers.append({ "Authorization", "Bearer " + token.toUtf8() });
        // The path starts with a slash, so it replaces whatever path the base address has. The
        // query is set afterwards, on the resolved address.
        QUrl url = m_service->baseUrl().resolved(QUrl(QStringLiteral("/api/app/jobs")));
        url.setQuery(query);
        return send(m_network, "POST", url, headers, body);
    }

    // A file that cannot be opened reads as empty, so the failure shows up later, in the checks on
    // the job made from it.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Any count other than one gives an empty object. Its fields then read as empty texts, so the
    // caller's comparison fails and no separate count check is needed.
    static QJsonObject onlyFile(const QJsonObject &job)
    {
        const QJsonArray files = job.value(QStringLiteral("files")).toArray();
        return files.size() == 1 ? files.first().toObject() : QJsonObject();
    }

    // The result's bytes, as its owner fetches them, in a file of the test's folder.
    QString download(const QJsonObject &file, const QString &name)
    {
        // Fetches as user-b, so the job must have been posted with tokenB; a job of another owner
        // would give 404 and an empty path.
        const Reply reply = get(file.value(QStringLiteral("path")).toString(), tokenB);
        const QString path = m_dir.filePath(name);
        QFile out(path);
        // The status is tested first, so an error reply never creates a file. A short write counts
        // as failure too. On success the file is closed when `out` goes out of scope, before the
        // caller opens the path.
        if (reply.status != 200 || !out.open(QIODevice::WriteOnly) || out.write(reply.body) != reply.body.size())
            return QString();
        return path;
    }

    // The path is one the service handed out or one built from a job's id, and is resolved against
    // the service's address. As in post(), an empty token means no Authorization header.
    Reply get(const QString &path, const QString &token)
    {
        Headers headers;
        if (!token.isEmpty())
            headers.append({ "Authorization", "Bearer " + token.toUtf8() });
        return send(m_network, "GET", m_service->baseUrl().resolved(QUrl(path)), headers);
    }

private Q_SLOTS:
    // Qt Test calls this once, before the first test. The service is started before its address is
    // used, because the sample accounts are built with that address.
    void initTestCase()
    {
        DevService::Options options;
        options.dataFolder = m_dir.filePath(QStringLiteral("data"));
        m_service = std::make_unique<DevService>(options);
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        DevService::Account a = DevService::Account::sample(tokenA, QStringLiteral("user-a"), m_service->baseUrl());
        // Qt's JSON objects are values: changing the copy taken out of `me` has no effect on it
        // until the copy is put back, hence the two inserts.
        QJsonObject limits = a.me.value(QStringLiteral("limits")).toObject();
        // A small limit keeps the oversized upload of refused_data just above 1 MB. User-b keeps
        // the sample's limits, so tests with larger media can post as that account.
        limits.insert(QStringLiteral("maxMb"), 1);
        a.me.insert(QStringLiteral("limits"), limits);
        QVERIFY(m_service->addAccount(a));
        QVERIFY(
            m_service->addAccount(DevService::Account::sample(tokenB, QStringLiteral("user-b"), m_service->baseUrl())));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const QByteArray form = "multipart/form-data; boundary=" + boundary;
        // The content "x" is no picture, but that does not matter here: content is judged when the
        // job runs, as failureCodes shows, and these uploads are to be refused before that. Most
        // rows below differ from this request in one point.
        const QByteArray good = jobBody("resize-image", { filePart("a.png", "x") });
        QTest::newRow("no boundary") << good << QByteArray("multipart/form-data") << 400 << "badRequest";
        QTest::newRow("not multipart") << good << QByteArray("application/json") << 400 << "badRequest";
        // The multipart standard lets text stand ahead of the first delimiter, and after the last
        // one as in the next row. The service is expected to take neither.
        QTest::newRow("preamble") << "junk\r\n" + good << form << 400 << "badRequest";
        QTest::newRow("trailing bytes") << good + "more" << form << 400 << "badRequest";
        // Taking 12 of the closing delimiter's 13 bytes leaves a single dash after the last part,
        // so the form never ends properly.
        QTest::newRow("cut off") << good.left(good.size() - 12) << form << 400 << "badRequest";
        // Put together by hand, since jobBody() cannot produce this order. There are no files
        // either, but too few files would give 422, so the 400 shows that the order was the
        // reason.
        QTest::newRow("options first") << part("Content-Disposition: form-data; name=\"options\"", "{}")
                + part("Content-Disposition: form-data; name=\"tool\"", "resize-image") + "--" + boundary + "--\r\n"
                                       << form << 400 << "badRequest";
        // A file part may carry its disposition and its media type; a third header is refused even
        // though the rest of the part is in order.
        QTest::newRow("extra header") << jobBody(
            "resize-image",
            { part("Content-Disposition: form-data; name=\"files\"; filename=\"a.png\"\r\n"
                   "X-Injected: 1\r\nContent-Type: application/octet-stream",
                   "x") }) << form << 400
                                      << "badRequest";
        QTest::newRow("two media types") << jobBody(
            "resize-image",
            { part("Content-Disposition: form-data; name=\"files\"; filename=\"a.png\"\r\n"
                   "Content-Type: image/png\r\nContent-Type: application/octet-stream",
                   "x") }) << form << 400 << "badRequest";
        // A media type needs a type and a subtype with a slash between them, as in image/png.
        QTest::newRow("not a media type")
            << jobBody("resize-image",
                       { part("Content-Disposition: form-data; name=\"files\"; filename=\"a.png\"\r\n"
                              "Content-Type: png",
                              "x") })
            << form << 400 << "badRequest";
        // Option values must be texts, which is why the other tests write "percent":"50" with
        // quotes around the number. No files are sent, yet the answer is 400 and not 422.
        QTest::newRow("options not texts") << jobBody("resize-image", {}, "{\"a\":1}") << form << 400 << "badRequest";
        QTest::newRow("unknown tool") << jobBody("no-such-tool", { filePart("a.png", "x") }) << form << 400
                                      << "badRequest";
        // From here on the form itself is well made and the files are at fault, so the status is
        // 422, or 413 for size.
        QTest::newRow("name climbs out") << jobBody("resize-image", { filePart("../a.png", "x") }) << form << 422
                                         << "badFiles";
        QTest::newRow("not taken") << jobBody("resize-image", { filePart("a.pdf", "x") }) << form << 422 << "badFiles";
        QTest::newRow("too few files") << jobBody("resize-image", {}) << form << 422 << "badFiles";
        // One byte past the limit set in initTestCase: 1024 * 1024 + 1 = 1048577 bytes.
        QTest::newRow("over the account's size")
            << jobBody("resize-image", { filePart("a.png", QByteArray(1024 * 1024 + 1, 'x')) }) << form << 413
            << "tooBig";
    }

    void refused()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(int, status);
        QFETCH(QString, code);
        // The content type is passed explicitly because some rows are wrong in that header alone,
        // with a good body.
        const Reply reply = post(body, tokenA, QStringLiteral("wait=25"), contentType);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.json().value(QStringLiteral("error")).toString(), code);
        // Nothing of a refused upload stays on disk.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("data/jobs"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
                 0);
    }

    // What a browser's form sends: each file part with the file's own media type, and a
    // boundary of the browser's making.
    void browserForms_data()
    {
        QTest::addColumn<QByteArray>("fileHead");
        QTest::addColumn<QByteArray>("formBoundary");
        const QByteArray disposition = "Content-Disposition: form-data; name=\"files\"; filename=\"a.png\"\r\n";
        QTest::newRow("picture type") << disposition + "Content-Type: image/png" << boundary;
        // Header names are not case-sensitive in HTTP or MIME, so this must be read like the row
        // above.
        QTest::newRow("lower-case header") << disposition + "content-type: image/png" << boundary;
        QTest::newRow("type with a parameter") << disposition + "Content-Type: image/png; charset=binary" << boundary;
        // The boundary starts with dashes of its own, so the delimiter lines start with six: two
        // from the format and four from the boundary. A reader that strips all leading dashes
        // would miss it.
        QTest::newRow("browser boundary")
            << disposition + "Content-Type: application/octet-stream" << QByteArray("----WebKitFormBoundaryx7Gq2bZ0aL");
    }

    void browserForms()
    {
        QFETCH(QByteArray, fileHead);
        QFETCH(QByteArray, formBoundary);
        // part() is tied to the shared boundary, so the same layout is repeated here with the
        // row's own.
        const auto formPart = [&](const QByteArray &head, const QByteArray &content) {
            return "--" + formBoundary + "\r\n" + head + "\r\n\r\n" + content + "\r\n";
        };
        const QByteArray body = formPart("Content-Disposition: form-data; name=\"tool\"", "resize-image")
            + formPart("Content-Disposition: form-data; name=\"options\"", "{\"mode\":\"percent\",\"percent\":\"50\"}")
            + formPart(fileHead, png(QSize(40, 20))) + "--" + formBoundary + "--\r\n";
        const Reply reply
            = post(body, tokenA, QStringLiteral("wait=25"), "multipart/form-data; boundary=" + formBoundary);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    }

    // The account's size is per file: files that are each within it are taken however
    // much they weigh together (here past the size and the upload's allowance).
    void filesTogetherOverTheAccountsSizeAreTaken()
    {
        // A picture followed by padding that its reader stops before.
        const QByteArray padded = png(QSize(40, 20)) + QByteArray(800 * 1024, '\0');
        // Each file is a little over 800 KB and so within the 1 MB of user-a. Three together are
        // more than 2.3 MB, which a limit on the whole upload would refuse.
        QList<QByteArray> files;
        for (const QByteArray &name : { "a.png", "b.png", "c.png" })
            files.append(filePart(name, padded));
        const Reply reply = post(jobBody("resize-image", files, "{\"mode\":\"percent\",\"percent\":\"50\"}"));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(QStringLiteral("status")).toString(), QStringLiteral("done"));
        QCOMPARE(reply.json().value(QStringLiteral("files")).toArray().size(), 3);
    }

    // A token that is sent but not known gives 401. It is not treated as anonymous, although a
    // request without a token is accepted.
    void unknownBearerIsSignedOut()
    {
        QCOMPARE(
            post(jobBody("resize-image", { filePart("a.png", png(QSize(4, 4))) }), QStringLiteral("nobody")).status,
            401);
    }

    void resultsOnlyForTheirOwner()
    {
        const Reply reply = post(jobBody("resize-image", { filePart("a.png", png(QSize(40, 20))) },
                                         "{\"mode\":\"percent\",\"percent\":\"50\"}"));
        QCOMPARE(reply.status, 200);
        const QJsonObject job = reply.json();
        QCOMPARE(job.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
        const QString id = job.value(QStringLiteral("id")).toString();
        const QString path
            = job.value(QStringLiteral("files")).toArray().at(0).toObject().value(QStringLiteral("path")).toString();
        // Another account and an anonymous caller get the same 404 as for a job that no longer
        // exists, so the answer does not tell them that the id is in use.
        QCOMPARE(get(QStringLiteral("/api/app/jobs/") + id, tokenA).status, 200);
        QCOMPARE(get(QStringLiteral("/api/app/jobs/") + id, tokenB).status, 404);
        QCOMPARE(get(QStringLiteral("/api/app/jobs/") + id, QString()).status, 404);
        const Reply file = get(path, tokenA);
        QCOMPARE(file.status, 200);
        QImage image;
        QVERIFY(image.loadFromData(file.body));
        // 50 percent of 40 x 20 is 20 x 10, which shows that the bytes are the result and not the
        // upload handed back.
        QCOMPARE(image.size(), QSize(20, 10));
        QCOMPARE(get(path, tokenB).status, 404);
        QCOMPARE(get(path, QString()).status, 404);
        // Replaces the last segment of the result's path with 1. The job had one input and has one
        // result, so there is nothing at that place even for the owner.
        QCOMPARE(get(path.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/1"), tokenA).status, 404);
    }

    // A job posted without a token belongs to anonymous callers, and being signed in gives no
    // access to it.
    void anonymousJobsOnlyForAnonymous()
    {
        const Reply reply = post(jobBody("resize-image", { filePart("a.png", png(QSize(8, 8))) }), QString());
        QCOMPARE(reply.status, 200);
        const QString id = reply.json().value(QStringLiteral("id")).toString();
        QCOMPARE(get(QStringLiteral("/api/app/jobs/") + id, QString()).status, 200);
        QCOMPARE(get(QStringLiteral("/api/app/jobs/") + id, tokenA).status, 404);
    }

    void withoutWaitTheJobIsPolled()
    {
        const Reply reply = post(jobBody("resize-image", { filePart("a.png", png(QSize(300, 300))) },
                                         "{\"mode\":\"percent\",\"percent\":\"10\"}"),
                                 tokenB, QStringLiteral("wait=0"));
        QCOMPARE(reply.status, 200);
        const QJsonObject first = reply.json();
        // Either state is right: whether the job has begun by the time the reply is written is a
        // matter of timing.
        QVERIFY(QStringList({ QStringLiteral("queued"), QStringLiteral("running") })
                    .contains(first.value(QStringLiteral("status")).toString()));
        const QString id = first.value(QStringLiteral("id")).toString();
        QJsonObject last;
        // Asks again until the job is done or 10 seconds have passed, handling events in between.
        // `last` lives outside the lambda so that the final reply can be checked afterwards.
        QVERIFY(QTest::qWaitFor(
            [&] {
                last = get(QStringLiteral("/api/app/jobs/") + id, tokenB).json();
                return last.value(QStringLiteral("status")).toString() == QLatin1String("done");
            },
            10000));
        QCOMPARE(last.value(QStringLiteral("progress")).toDouble(), 100.0);
    }

    // Options are sent as texts, so the expected rate and channel count have columns of their own
    // as numbers.
    void compressAudio_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<int>("kbps");
        QTest::addColumn<int>("channels");
        QTest::newRow("voice") << QByteArray(R"({"bitrate":"64","mono":"true"})") << 64 << 1;
        QTest::newRow("music") << QByteArray(R"({"bitrate":"160","mono":"false"})") << 160 << 2;
    }

    void compressAudio()
    {
        QFETCH(QByteArray, options);
        QFETCH(int, kbps);
        QFETCH(int, channels);
        const QString tone = m_dir.filePath(QStringLiteral("tone.wav"));
        Fixtures::makeTone(tone, 3);
        // Posted as user-b because download() fetches with that account's token.
        const QJsonObject job
            = post(jobBody("compress-audio", { filePart("tone.wav", read(tone)) }, options), tokenB).json();
        QCOMPARE(job.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
        const QJsonObject file = onlyFile(job);
        QCOMPARE(file.value(QStringLiteral("name")).toString(), QStringLiteral("tone-compressed.mp3"));
        QCOMPARE(file.value(QStringLiteral("type")).toString(), QStringLiteral("audio/mpeg"));
        const QString result = download(file, QStringLiteral("compressed.mp3"));
        const Fixtures::Probe probe = Fixtures::probe(result);
        QCOMPARE(probe.audioCodec, QStringLiteral("mp3"));
        QCOMPARE(probe.audioChannels, channels);
        QVERIFY2(std::abs(probe.duration - 3) < 0.1, qPrintable(QString::number(probe.duration)));
        // Bytes to kilobits per second: 24000 bytes over 3 seconds are 24000 * 8 / 3 / 1000 = 64.
        // The 10 percent margin leaves room for tags and frame padding, so 64 may come out between
        // 57.6 and 70.4, and 160 between 144 and 176.
        const double rate = QFileInfo(result).size() * 8 / probe.duration / 1000;
        QVERIFY2(std::abs(rate - kbps) < kbps * 0.1, qPrintable(QString::number(rate)));
    }

    void videoToMp3_data()
    {
        QTest::addColumn<bool>("sound");
        QTest::newRow("with sound") << true;
        QTest::newRow("silent") << false;
    }

    void videoToMp3()
    {
        QFETCH(bool, sound);
        Fixtures::ClipSpec spec;
        spec.audio = sound;
        const QString clip = m_dir.filePath(QStringLiteral("clip.mp4"));
        Fixtures::makeClip(clip, spec);
        const QJsonObject job = post(jobBody("video-to-mp3", { filePart("clip.mp4", read(clip)) }), tokenB).json();
        // A clip without sound is a valid upload, so it is accepted and the job then fails. There
        // is no file to look at, which is why the test returns here.
        if (!sound) {
            QCOMPARE(job.value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
            QCOMPARE(job.value(QStringLiteral("error")).toString(), QStringLiteral("noAudio"));
            return;
        }
        QCOMPARE(job.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
        const QJsonObject file = onlyFile(job);
        QCOMPARE(file.value(QStringLiteral("name")).toString(), QStringLiteral("clip.mp3"));
        const Fixtures::Probe probe = Fixtures::probe(download(file, QStringLiteral("sound.mp3")));
        QCOMPARE(probe.audioCodec, QStringLiteral("mp3"));
        QCOMPARE(probe.videoStreams, 0);
        // The clip's length is not set above, so the 3 seconds rest on the default of ClipSpec.
        QVERIFY2(std::abs(probe.duration - 3) < 0.1, qPrintable(QString::number(probe.duration)));
    }

    // A file cut short decodes to a picture whose missing part is filled in; that is
    // no result to hand back.
    void truncatedJpegIsCorrupt_data()
    {
        QTest::addColumn<QByteArray>("tool");
        QTest::addColumn<QByteArray>("options");
        QTest::newRow("compress") << QByteArray("compress-image") << QByteArray("{\"quality\":\"60\"}");
        QTest::newRow("resize") << QByteArray("resize-image")
                                << QByteArray("{\"mode\":\"percent\",\"percent\":\"50\"}");
    }

    void truncatedJpegIsCorrupt()
    {
        QFETCH(QByteArray, tool);
        QFETCH(QByteArray, options);
        const QByteArray whole = encoded(gradient(QSize(320, 240)), "JPEG");
        // Keeps the first two thirds: the headers with the picture's size survive, but the data
        // for the lower rows is gone. The decoder can therefore still open it.
        const QByteArray cut = whole.left(whole.size() * 2 / 3);
        const QJsonObject job = post(jobBody(tool, { filePart("photo.jpg", cut) }, options), tokenB).json();
        QCOMPARE(job.value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
        QCOMPARE(job.value(QStringLiteral("error")).toString(), QStringLiteral("corrupt"));
        QVERIFY(job.value(QStringLiteral("files")).toArray().isEmpty());

        // The whole file still goes through, and so does one with stray bytes between
        // its markers, which leave the picture whole.
        QByteArray stray = whole;
        // FF DB is the JPEG marker that opens a quantization table. A JPEG file starts with FF D8,
        // so the marker cannot be at 0, and -1 would mean that it was not found.
        const qsizetype tables = stray.indexOf("\xff\xdb");
        QVERIFY(tables > 0);
        // The length is given because the text consists of zero bytes; read as a C string it would
        // be empty and nothing would be inserted.
        stray.insert(tables, "\0\0", 2);
        for (const QByteArray &file : { whole, stray }) {
            const QJsonObject good = post(jobBody(tool, { filePart("photo.jpg", file) }, options), tokenB).json();
            QCOMPARE(good.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
        }
    }

    void compressKeepsAlpha_data()
    {
        // The values cover both ends of the range: 0 must not lose its transparency, and 250 must
        // not be rounded up to fully opaque 255.
        QTest::addColumn<int>("bandAlpha");
        QTest::addColumn<QByteArray>("quality");
        QTest::newRow("half-transparent band, low quality") << 128 << QByteArray("40");
        QTest::newRow("half-transparent band, high quality") << 128 << QByteArray("95");
        QTest::newRow("nearly opaque band") << 250 << QByteArray("72");
        QTest::newRow("clear band") << 0 << QByteArray("72");
    }

    void compressKeepsAlpha()
    {
        QFETCH(int, bandAlpha);
        QFETCH(QByteArray, quality);
        QImage image(QSize(40, 30), QImage::Format_ARGB32);
        image.fill(qRgba(200, 40, 40, 255));
        // Rows 10 to 19 of the 30 get the band's alpha; those above and below stay at 255. The
        // sharp edges would show any smearing of alpha between neighbouring rows.
        for (int y = 10; y < 20; ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgba(20, 60, 220, bandAlpha));
        }
        const QJsonObject job = post(jobBody("compress-image", { filePart("band.png", encoded(image, "PNG")) },
                                             "{\"quality\":\"" + quality + "\"}"),
                                     tokenB)
                                    .json();
        QCOMPARE(job.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
        QImage result;
        // A failed download gives an empty path, which cannot be loaded, so this check catches
        // that as well.
        QVERIFY(result.load(download(onlyFile(job), QStringLiteral("band.png"))));
        QCOMPARE(result.size(), image.size());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Alpha has to match exactly in each pixel. Colours are left out, since
                // compression may change them. The first difference ends the test and names its
                // place.
                if (qAlpha(result.pixel(x, y)) != qAlpha(image.pixel(x, y)))
                    QFAIL(qPrintable(QStringLiteral("alpha %1 at %2,%3 where it was %4")
                                         .arg(qAlpha(result.pixel(x, y)))
                                         .arg(x)
                                         .arg(y)
                                         .arg(qAlpha(image.pixel(x, y)))));
            }
        }
    }

    // A job keeps only its results, in folders and files of the owner's alone.
    void inputsGoWhenTheJobEnds()
    {
        const Reply reply = post(jobBody("resize-image", { filePart("a.png", png(QSize(40, 20))) },
                                         "{\"mode\":\"percent\",\"percent\":\"50\"}"),
                                 tokenB);
        QCOMPARE(reply.json().value(QStringLiteral("status")).toString(), QStringLiteral("done"));
        const QString id = reply.json().value(QStringLiteral("id")).toString();
        const QString jobs = m_dir.filePath(QStringLiteral("data/jobs"));
        const QString folder = QDir(jobs).filePath(id);
        // The job's folder is named after its id. The uploaded files are gone from it once the job
        // is done, and only the results' folder is left.
        QCOMPARE(entriesOf(folder), QStringList { QStringLiteral("out") });
        const QStringList results = entriesOf(QDir(folder).filePath(QStringLiteral("out")));
        QCOMPARE(results.size(), 1);

        // Each level is checked, from the data folder down to the results.
        for (const QString &path :
             { m_dir.filePath(QStringLiteral("data")), jobs, folder, QDir(folder).filePath(QStringLiteral("out")) })
            QCOMPARE(modeOf(path), ownerOnlyFolder);
        QCOMPARE(modeOf(QDir(folder).filePath(QStringLiteral("out/") + results.constFirst())), ownerOnlyFile);

        // A failed job has nothing to keep.
        const QJsonObject failed
            = post(jobBody("compress-image", { filePart("a.jpg", "not an image") }), tokenB).json();
        QCOMPARE(failed.value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
        // The check cannot pass by accident when the reply lacks an id: an empty name would lead
        // to the jobs folder itself, which exists.
        QVERIFY(!QFileInfo::exists(QDir(jobs).filePath(failed.value(QStringLiteral("id")).toString())));
    }

    void resultsGoAfterTheirTime()
    {
        qint64 now = 1'000'000;
        // Set before the upload so that the job's times come from this clock. The lambda reads
        // `now` by reference, so moving time forward is a plain addition.
        m_service->jobStore().setClock([&now] { return now; });
        const Reply reply = post(jobBody("resize-image", { filePart("a.png", png(QSize(40, 20))) },
                                         "{\"mode\":\"percent\",\"percent\":\"50\"}"),
                                 tokenB);
        const QJsonObject job = reply.json();
        QCOMPARE(job.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
        const QString id = job.value(QStringLiteral("id")).toString();
        const QString file = onlyFile(job).value(QStringLiteral("path")).toString();
        // The shared service was made with default options apart from its data folder, so a fresh
        // Options has the same keeping time.
        const qint64 kept = std::chrono::milliseconds(DevService::Options().keepResults).count();
        QVERIFY(kept > 0);

        // One millisecond short of the limit the job must survive a sweep. With a keeping time of
        // 60000 this would be 1059999 on the clock, and the second sweep below would run at
        // 1060000, when the time is exactly up and the job must go.
        now += kept - 1;
        m_service->jobStore().sweep();
        QCOMPARE(get(QStringLiteral("/api/app/jobs/") + id, tokenB).status, 200);
        QCOMPARE(get(file, tokenB).status, 200);

        now += 1;
        m_service->jobStore().sweep();
        QCOMPARE(get(QStringLiteral("/api/app/jobs/") + id, tokenB).status, 404);
        QCOMPARE(get(file, tokenB).status, 404);
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("data/jobs/") + id)));
        // Takes the lambda out while the `now` it refers to still exists; the service lives on for
        // the tests that follow.
        m_service->jobStore().setClock({});
    }

    // Jobs live in the service's memory: what an earlier run left on disk can never be
    // asked for again, and a stopped service leaves nothing behind.
    void jobFoldersGoWithTheService()
    {
        // Uses a folder and a service of its own, because the test has to stop the service and the
        // shared one is still needed.
        QTemporaryDir dir;
        const QString stale = dir.filePath(QStringLiteral("data/jobs/stale/in"));
        QVERIFY(QDir().mkpath(stale));
        QFile leftover(QDir(stale).filePath(QStringLiteral("0.png")));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();

        DevService::Options options;
        options.dataFolder = dir.filePath(QStringLiteral("data"));
        auto service = std::make_unique<DevService>(options);
        QVERIFY2(service->start(), qPrintable(service->errorString()));
        // start() has already emptied the jobs folder, the nested leftover included, before any
        // request is made.
        QCOMPARE(entriesOf(dir.filePath(QStringLiteral("data/jobs"))), QStringList());
        QVERIFY(service->addAccount(DevService::Account::sample(tokenA, QStringLiteral("user-a"), service->baseUrl())));

        // Built by hand because post() sends to the shared service.
        Headers headers { { "Content-Type", "multipart/form-data; boundary=" + boundary },
                          { "Authorization", "Bearer " + tokenA.toUtf8() } };
        QUrl url = service->baseUrl().resolved(QUrl(QStringLiteral("/api/app/jobs?wait=25")));
        const Reply reply = send(m_network, "POST", url, headers,
                                 jobBody("resize-image", { filePart("a.png", png(QSize(8, 8))) },
                                         "{\"mode\":\"percent\",\"percent\":\"50\"}"));
        QCOMPARE(reply.json().value(QStringLiteral("status")).toString(), QStringLiteral("done"));
        // Makes sure that there is something to remove; otherwise the last check would hold
        // without any clean-up.
        QCOMPARE(entriesOf(dir.filePath(QStringLiteral("data/jobs"))).size(), 1);
        // Destroying the service is what stops it here, with no separate call.
        service.reset();
        QCOMPARE(entriesOf(dir.filePath(QStringLiteral("data/jobs"))), QStringList());
    }

    void failureCodes_data()
    {
        QTest::addColumn<QByteArray>("tool");
        // Holds a whole part made by filePart(), so that a row's name and content stay together.
        // The names fit their tools and pass the upload check; the trouble lies in the content,
        // the options or the tool.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QString>("code");
        QTest::newRow("damaged image") << QByteArray("compress-image") << filePart("a.jpg", "not an image")
                                       << QByteArray("{}") << "corrupt";
        QTest::newRow("damaged pdf") << QByteArray("pdf-to-jpg") << filePart("a.pdf", "%PDF-garbage")
                                     << QByteArray("{}") << "corrupt";
        // The question is a single space, so a blank text must count as missing.
        QTest::newRow("empty question") << QByteArray("ask-many-files") << filePart("a.txt", "Some text here.")
                                        << QByteArray("{\"question\":\" \"}") << "badOptions";
        // Content that is not media at all is "unsupported", unlike the damaged picture and PDF
        // above, which are "corrupt".
        QTest::newRow("not audio") << QByteArray("compress-audio") << filePart("a.mp3", "x") << QByteArray("{}")
                                   << "unsupported";
        QTest::newRow("not video") << QByteArray("mute-video") << filePart("a.mp4", "x") << QByteArray("{}")
                                   << "unsupported";
        // The tool's name is known, so the upload is not refused as it is for "no-such-tool"; the
        // job is created and then fails. The content is no PDF either, but the tool's absence is
        // what gets reported.
        QTest::newRow("local tool") << QByteArray("rotate-pdf") << filePart("a.pdf", "x") << QByteArray("{}")
                                    << "unavailable";
    }

    // The counterpart of refused(): these uploads become jobs, and the error is read from the job
    // rather than from a refused request.
    void failureCodes()
    {
        QFETCH(QByteArray, tool);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, options);
        QFETCH(QString, code);
        const QJsonObject job = post(jobBody(tool, { file }, options), tokenB).json();
        QCOMPARE(job.value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
        QCOMPARE(job.value(QStringLiteral("error")).toString(), code);
        QVERIFY(job.value(QStringLiteral("files")).toArray().isEmpty());
    }
};

// The class is declared in a .cpp file, so the code that moc generates for Q_OBJECT has to be
// included after it, as the next line does.
LUMARO_GUI_TEST_MAIN(DevServiceJobsTest)
#include "devservicejobstest.moc"
