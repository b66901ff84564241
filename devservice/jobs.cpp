/*
 * Takes uploaded files as a job, runs the chosen tool on them in the background and hands out its
 * state and results. handle() routes a request: submit() streams the multipart body through
 * MultipartReader into files, enters the job in m_jobs and starts a pool worker, while view() and
 * result() read the job back. The worker never touches m_jobs itself; it reports through calls
 * queued to the store, where started(), progressed() and finished() look the job up by id and
 * change it. An ended job stays until sweep() drops it together with its folder.
 */
#include "jobs.h"

#include "jobtools.h"
#include "privatefiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <memory>

Q_LOGGING_CATEGORY(lcJobStore, "lumaro.devservice.jobs", QtWarningMsg)

namespace {

using Answer = DevService::Answer;

constexpr qint64 maxHeaderBlock = 8 * 1024;
constexpr qint64 maxTextPart = 64 * 1024;
// The most that one read adds to the reader's buffer, so a large file passes through memory in
// pieces of this size.
constexpr qint64 readChunk = 1024 * 1024;
constexpr int maxWaitSeconds = 60;

// Thrown when the body breaks the expected form; submit() turns it into a 400 with `why` as the
// message.
struct BadBody {
    QString why;
};
// Thrown when a part outgrows its limit; submit() answers 413 and adds the limit in megabytes
// itself, so nothing is carried here.
struct TooBig { };

// Reads a multipart/form-data body from a device without holding a file part in memory.
class MultipartReader {
public:
    // The opening boundary has no line break before it, while later ones own the CRLF in front of
    // them, which keeps that CRLF out of the part's content. With boundary "X" the body opens with
    // "--X\r\n" and later delimiters are "\r\n--X". The device is held by reference and must
    // outlive the reader.
    MultipartReader(QIODevice &device, QByteArray boundary)
        : m_device(device)
        , m_delimiter("\r\n--" + boundary)
        , m_first("--" + boundary + "\r\n")
    {
    }

    // Must run once before the first headers(). Text ahead of the first boundary is refused, not
    // skipped.
    void start()
    {
        fill(m_first.size());
        if (!m_buffer.startsWith(m_first))
            throw BadBody { QStringLiteral("The body does not start with its boundary.") };
        m_buffer.remove(0, m_first.size());
    }

    // The part's headers, each "name: value", up to the empty line.
    QList<QByteArray> headers()
    {
        for (;;) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end >= 0) {
                // The text before the empty line is split at LF, so each line but the last still
                // ends in a CR, which is chopped below. A CR left after that stood inside a line
                // and is refused.
                const QList<QByteArray> lines = m_buffer.left(end).split('\n');
                m_buffer.remove(0, end + 4);
                QList<QByteArray> headers;
                for (QByteArray line : lines) {
                    if (line.endsWith('\r'))
                        line.chop(1);
                    if (line.contains('\r'))
                        throw BadBody { QStringLiteral("A part header holds a bare CR.") };
                    headers.append(line);
                }
                return headers;
            }
            // Reached only while no empty line is in the buffer: more is read until it turns up,
            // the buffer has grown past the limit, or the body ends.
            if (m_buffer.size() > maxHeaderBlock || !readMore())
                throw BadBody { QStringLiteral("A part's headers do not end.") };
        }
    }

    // Copies the part's content up to the next delimiter into `sink` (or into `text`
    // when sink is null), at most `limit` bytes; returns whether another part follows.
    bool content(QIODevice *sink, QByteArray *text, qint64 limit)
    {
        qint64 total = 0;
        // Moves `count` bytes from the front of the buffer to the target. The total is checked
        // before the write, so no byte beyond the limit reaches the sink, and a short write counts
        // as a failure.
        const auto pass = [&](qsizetype count) {
            total += count;
            if (total > limit)
                throw TooBig {};
            if (sink) {
                if (sink->write(m_buffer.constData(), count) != count)
                    throw BadBody { QStringLiteral("The stand-in could not store the file.") };
            } else {
                text->append(m_buffer.constData(), count);
            }
            m_buffer.remove(0, count);
        };
        for (;;) {
            const qsizetype at = m_buffer.indexOf(m_delimiter);
            if (at >= 0) {
                pass(at);
                m_buffer.remove(0, m_delimiter.size());
                // The two bytes after a delimiter decide what comes next: CRLF opens another part,
                // "--" closes the body, and anything else is refused.
                fill(2);
                const QByteArray after = m_buffer.left(2);
                m_buffer.remove(0, 2);
                if (after == "\r\n")
                    return true;
                if (after != "--")
                    throw BadBody { QStringLiteral("A boundary is followed by something else.") };
                // The closing boundary must be followed by exactly one CRLF and then the end of
                // the device. The extra readMore() is there to prove that nothing is left.
                fill(2);
                if (m_buffer != "\r\n" || readMore())
                    throw BadBody { QStringLiteral("Something follows the closing boundary.") };
                return false;
            }
            // A delimiter may be cut in two by a read, so the last size - 1 bytes stay in the
            // buffer until more arrives. With the 5-byte delimiter "\r\n--X" and 10 bytes
            // buffered, 6 are passed on and 4 are kept.
            const qsizetype keep = m_delimiter.size() - 1;
            if (m_buffer.size() > keep)
                pass(m_buffer.size() - keep);
            if (!readMore())
                throw BadBody { QStringLiteral("The body ends inside a part.") };
        }
    }

private:
    // An empty read counts as the end of the body, whether the data ran out or the read failed;
    // callers decide whether ending there is an error.
    bool readMore()
    {
        const QByteArray chunk = m_device.read(readChunk);
        if (chunk.isEmpty())
            return false;
        m_buffer.append(chunk);
        return true;
    }

    // Makes sure that at least `size` bytes are buffered and throws if the body ends first. The
    // buffer may hold far more afterwards, so callers take only the front.
    void fill(qsizetype size)
    {
        while (m_buffer.size() < size) {
            if (!readMore())
                throw BadBody { QStringLiteral("The body ends too early.") };
        }
    }

    QIODevice &m_device;
    QByteArray m_delimiter;
    QByteArray m_first;
    QByteArray m_buffer;
};

struct Disposition {
    QString name;
    // Unset when the part has no filename at all; an empty name given as filename="" is set, and
    // isAcceptableName() refuses it later.
    std::optional<QString> filename;
};

// The forms the app and a browser's form write are taken: a file part carries its
// media type, whatever it is ("application/pdf" from a browser, the app's
// "application/octet-stream"); any other header is refused.
Disposition dispositionOf(const QList<QByteArray> &headers, bool *isFile)
{
    // The part name is limited to lower-case letters, and a file name ends at the first double
    // quote, so no escaping inside it is understood.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^Content-Disposition: form-data; name="([a-z]+)"(?:; filename="([^"]*)")?$)re"));
    static const QRegularExpression mediaType(
        QStringLiteral(
            R"re(^Content-Type:[ \t]*[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+(?:[ \t]*;[ \t]*[A-Za-z0-9!#$&^_.+-]+=(?:[A-Za-z0-9!#$&^_.+-]+|"[^"\r\n]*"))*[ \t]*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    Disposition result;
    bool seen = false;
    *isFile = false;
    // Headers may come in either order, but each kind at most once. The presence of a media type
    // alone marks a file part; its value is checked for form and then dropped.
    for (const QByteArray &header : headers) {
        const QString line = QString::fromUtf8(header);
        if (line.startsWith(QLatin1String("Content-Disposition:"), Qt::CaseInsensitive)) {
            const auto match = pattern.match(line);
            if (seen || !match.hasMatch())
                throw BadBody { QStringLiteral("A part's Content-Disposition is not understood.") };
            seen = true;
            result.name = match.captured(1);
            // A missing group and an empty one both have length 0, so the line itself is searched
            // to tell filename="" from no filename.
            if (match.capturedLength(2) > 0 || line.contains(QLatin1String("filename=")))
                result.filename = match.captured(2);
        } else if (mediaType.match(line).hasMatch()) {
            if (*isFile)
                throw BadBody { QStringLiteral("A part carries two media types.") };
            *isFile = true;
        } else {
            throw BadBody { QStringLiteral("A part carries a header that is not expected.") };
        }
    }
    if (!seen)
        throw BadBody { QStringLiteral("A part has no Content-Disposition.") };
    return result;
}

// The name is only passed on to the tool as a label, never used as a path in the job folder.
// Separators, control characters, "." and ".." are refused all the same.
bool isAcceptableName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// Only the file name is lowered, so the entries of the tool's "accept" list must be lower case
// themselves: ".pdf" takes "Scan.PDF". A tool without the list takes no file.
bool accepts(const QJsonObject &tool, const QString &name)
{
    const QString lower = name.toLower();
    for (const QJsonValue &entry : tool.value(QStringLiteral("accept")).toArray()) {
        const QString text = entry.toString();
        if (text == QLatin1String("*") || lower.endsWith(text))
            return true;
    }
    return false;
}

// Gives an empty array for a content type it does not take, which submit() answers with 400. The
// form is strict: a boundary in quotes or a further parameter does not match.
QByteArray boundaryOf(const QByteArray &contentType)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^multipart/form-data; boundary=([0-9A-Za-z'()+_,./:=?-]{1,70})$)"));
    const auto match = pattern.match(QString::fromLatin1(contentType.trimmed()));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

Answer badRequest(const QString &why)
{
    return Answer::error(400, QStringLiteral("badRequest"), why);
}

// For a well-formed request whose files the tool does not take, by name, kind or number; mistakes
// in the form itself go through badRequest().
Answer badFiles(const QString &why)
{
    return Answer::error(422, QStringLiteral("badFiles"), why);
}

Answer notFound()
{
    return Answer::error(404, QStringLiteral("notFound"), QStringLiteral("No such job."));
}

}

// Jobs are known only in memory, so whatever an earlier run left in the folder could not be
// reached again and is deleted first. The folder must therefore belong to this store alone. Two
// workers run at a time; further jobs stay "queued".
JobStore::JobStore(QString folder, QJsonArray tools, std::chrono::milliseconds keepResults, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_keepResults(keepResults)
    , m_tools(std::move(tools))
{
    m_pool.setMaxThreadCount(2);
    QDir(m_folder).removeRecursively();
    if (!PrivateFiles::makeFolder(m_folder))
        qCWarning(lcJobStore) << "cannot make the jobs folder" << m_folder;
    // Results outlive their time by at most a minute.
    m_sweeper.setInterval(std::clamp(m_keepResults, std::chrono::milliseconds(1000), std::chrono::milliseconds(60000)));
    connect(&m_sweeper, &QTimer::timeout, this, &JobStore::sweep);
    m_sweeper.start();
}

// The order matters: the flag asks running tools to stop, the wait lets them finish with their
// files, and only then is the folder removed under them. Reports they queue during the wait are
// discarded with this object.
JobStore::~JobStore()
{
    // A long encode stops at its next frame instead of holding up the shutdown.
    m_stopping->store(true);
    waitForWorkers();
    QDir(m_folder).removeRecursively();
}

// Returns once the workers are idle, but their last reports may still be queued: a job shows as
// "done" or "failed" only after the event loop has delivered finished().
void JobStore::waitForWorkers()
{
    m_pool.waitForDone();
}

// The clock must count milliseconds, since sweep() compares its differences with m_keepResults. An
// empty one brings back the default in now().
void JobStore::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

// Jobs without an end time are still queued or running and are kept however old they are. With
// 600000 ms to keep, a job that ended at 1000 goes at the first sweep from 601000 on.
void JobStore::sweep()
{
    const qint64 at = now();
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if (it->endedAt && at - *it->endedAt >= m_keepResults.count()) {
            QDir(folderOf(it->id)).removeRecursively();
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
}

// The default is a monotonic clock, so changing the system time neither shortens nor stretches a
// job's keeping time. Only differences between two readings mean anything.
qint64 JobStore::now() const
{
    return m_clock ? m_clock() : QDeadlineTimer::current().deadline();
}

QString JobStore::folderOf(const QString &id) const
{
    return QDir(m_folder).filePath(id);
}

// An unknown slug gives an empty object, which submit() takes as "No such tool."
QJsonObject JobStore::tool(const QString &slug) const
{
    for (const QJsonValue &value : m_tools) {
        const QJsonObject object = value.toObject();
        if (object.value(QStringLiteral("slug")).toString() == slug)
            return object;
    }
    return {};
}

// Never less than 1, even with no tools or none that names "maxFiles"; limits of 1, 20 and 5 give
// 20.
qint64 JobStore::mostFiles() const
{
    qint64 most = 1;
    for (const QJsonValue &value : m_tools)
        most = std::max(most, value.toObject().value(QStringLiteral("maxFiles")).toInteger());
    return most;
}

// `segments` is the path below the jobs address: none or one empty segment submits, [id] views a
// job, and [id, "files", "0"] fetches its first result. The method is checked before the shape, so
// a POST to an unknown path below gets 405, not 404.
Answer JobStore::handle(const DevService::Request &request, const QStringList &segments, const QString &owner,
                        qint64 maxMb)
{
    if (segments.isEmpty() || (segments.size() == 1 && segments.constFirst().isEmpty())) {
        if (request.method != "POST")
            return Answer::error(405, QStringLiteral("methodNotAllowed"));
        return submit(request, owner, maxMb);
    }
    if (request.method != "GET")
        return Answer::error(405, QStringLiteral("methodNotAllowed"));
    if (segments.size() == 1)
        return view(segments.at(0), owner);
    if (segments.size() == 3 && segments.at(1) == QLatin1String("files"))
        return result(segments.at(0), segments.at(2), owner);
    return notFound();
}

// Nothing enters m_jobs until the whole body has been read and checked, so refusing a request
// takes no more than deleting its folder. maxMb limits each file by itself, not their sum.
Answer JobStore::submit(const DevService::Request &request, const QString &owner, qint64 maxMb)
{
    const qint64 maxBytes = maxMb * 1024 * 1024;
    int wait = 0;
    if (request.query.hasQueryItem(QStringLiteral("wait"))) {
        bool ok = false;
        wait = request.query.queryItemValue(QStringLiteral("wait")).toInt(&ok);
        if (!ok || wait < 0 || wait > maxWaitSeconds)
            return badRequest(QStringLiteral("wait is a whole number of seconds from 0 to 60."));
    }
    const QByteArray boundary = boundaryOf(request.header("Content-Type"));
    if (boundary.isEmpty())
        return badRequest(QStringLiteral("The body must be multipart/form-data with a boundary."));

    Job job;
    job.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    job.owner = owner;
    job.status = QStringLiteral("queued");
    const QString folder = folderOf(job.id);
    const QString inFolder = QDir(folder).filePath(QStringLiteral("in"));
    if (!PrivateFiles::makeFolder(inFolder) || !PrivateFiles::makeFolder(QDir(folder).filePath(QStringLiteral("out"))))
        return Answer::error(500, QStringLiteral("storageFailed"), QStringLiteral("The job folder could not be made."));

    QList<JobTools::Input> inputs;
    QJsonObject options;
    QJsonObject toolObject;
    // Deletes what has been stored of the upload so far and passes the answer through, so that a
    // refusal fits in one return statement.
    const auto refuse = [&folder](const Answer &answer) {
        QDir(folder).removeRecursively();
        return answer;
    };
    try {
        const std::unique_ptr<QIODevice> body = request.openBody();
        if (!body || !body->isOpen())
            return refuse(Answer::error(500, QStringLiteral("storageFailed")));
        MultipartReader reader(*body, boundary);
        reader.start();
        bool more = true;
        // Counts parts, not files: 0 is the tool, 1 the options, and from 2 on come files. The
        // tool has to be first because file names are checked against its "accept" list before
        // their content is stored.
        int index = 0;
        while (more) {
            bool isFile = false;
            const Disposition part = dispositionOf(reader.headers(), &isFile);
            if (index == 0 || index == 1) {
                const QString expected = index == 0 ? QStringLiteral("tool") : QStringLiteral("options");
                if (part.name != expected || part.filename || isFile)
                    return refuse(badRequest(QStringLiteral("The parts are tool, options, then files.")));
                QByteArray text;
                more = reader.content(nullptr, &text, maxTextPart);
                if (index == 0) {
                    job.tool = QString::fromUtf8(text);
                    toolObject = tool(job.tool);
                    if (toolObject.isEmpty())
                        return refuse(badRequest(QStringLiteral("No such tool.")));
                } else {
                    QJsonParseError error;
                    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
                    if (error.error != QJsonParseError::NoError || !document.isObject())
                        return refuse(badRequest(QStringLiteral("The options are not a JSON object.")));
                    options = document.object();
                    // Tools receive their options as a map of texts, so a number or a nested
                    // object is refused here instead of turning into an empty text below.
                    for (auto it = options.begin(); it != options.end(); ++it) {
                        if (!it.value().isString())
                            return refuse(badRequest(QStringLiteral("Option values are texts.")));
                    }
                }
            } else {
                if (part.name != QLatin1String("files") || !part.filename || !isFile)
                    return refuse(badRequest(QStringLiteral("Only files follow the options.")));
                if (!isAcceptableName(*part.filename))
                    return refuse(badFiles(QStringLiteral("That file name can't be used.")));
                if (!accepts(toolObject, *part.filename))
                    return refuse(badFiles(QStringLiteral("This tool doesn't take these files.")));
                // The media libraries take a file's ending as a hint to what it holds.
                static const QRegularExpression plainSuffix(QStringLiteral("^[a-z0-9]{1,8}$"));
                const QString suffix = QFileInfo(*part.filename).suffix().toLower();
                // Files are stored under their position, with the client's ending only if it is
                // plain: "Photo.JPG" as the third file becomes "2.jpg", and a name ending in
                // ".a-b" keeps just its number. Equal names in one upload thus do not collide.
                const QString path = QDir(inFolder).filePath(
                    QString::number(inputs.size())
                    + (plainSuffix.match(suffix).hasMatch() ? QLatin1Char('.') + suffix : QString()));
                QFile sink(path);
                // NewOnly refuses to open a file that already exists, and the permissions leave it
                // readable and writable by the owner alone from the moment it is made.
                if (!sink.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
                    return refuse(Answer::error(500, QStringLiteral("storageFailed")));
                more = reader.content(&sink, nullptr, maxBytes);
                inputs.append({ path, *part.filename });
            }
            ++index;
        }
        // Catches a body that closes right after the tool part; a body without files gets past
        // this and is judged by the tool's limits below.
        if (index < 2)
            return refuse(badRequest(QStringLiteral("The tool and its options are missing.")));
    } catch (const BadBody &bad) {
        return refuse(badRequest(bad.why));
    } catch (const TooBig &) {
        return refuse(Answer::error(413, QStringLiteral("tooBig"), {}, maxMb));
    }
    const qint64 minFiles = toolObject.value(QStringLiteral("minFiles")).toInteger();
    const qint64 maxFiles = toolObject.value(QStringLiteral("maxFiles")).toInteger();
    if (inputs.size() < minFiles || inputs.size() > maxFiles)
        return refuse(badFiles(QStringLiteral("This tool doesn't take that many files.")));

    JobTools::Options values;
    for (auto it = options.begin(); it != options.end(); ++it)
        values.insert(it.key(), it.value().toString());

    const QString id = job.id;
    // The job is entered before the worker starts, because the worker's reports find it by id and
    // are ignored if it is not there.
    m_jobs.insert(id, job);
    const std::optional<JobTools::Run> run = JobTools::find(job.tool);
    const QString outFolder = QDir(folder).filePath(QStringLiteral("out"));
    QPointer<JobStore> store(this);
    const std::shared_ptr<std::atomic<bool>> stopping = m_stopping;
    // Runs on a pool thread with copies of what it needs, including its own share of the stop
    // flag. Its reports are queued to the store's thread in the order they were sent, so started()
    // comes before progress and finished() comes last.
    m_pool.start([store, id, run, inputs, values, folder, inFolder, outFolder, stopping] {
        QMetaObject::invokeMethod(
            store,
            [store, id] {
                if (store)
                    store->started(id);
            },
            Qt::QueuedConnection);
        QString error;
        QList<Result> results;
        try {
            // A tool can be on the list without a function to run it; its job is then accepted and
            // ends as "failed" with the code "unavailable".
            if (!run)
                throw JobTools::Failure { QStringLiteral("unavailable") };
            const auto progress = [store, id](double percent) {
                QMetaObject::invokeMethod(
                    store,
                    [store, id, percent] {
                        if (store)
                            store->progressed(id, percent);
                    },
                    Qt::QueuedConnection);
            };
            const JobTools::Stopped stopped = [stopping] {
                return stopping->load();
            };
            for (const JobTools::Output &output : (*run)(inputs, values, outFolder, progress, stopped))
                results.append({ output.path, output.name, output.type, QFileInfo(output.path).size() });
        } catch (const JobTools::Failure &failure) {
            // A tool's own failure code reaches the client as it is, while the text of any other
            // standard exception goes to the log and the client sees only "generic".
            error = failure.code;
        } catch (const std::exception &e) {
            qCWarning(lcJobStore) << "job" << id << "failed:" << e.what();
            error = QStringLiteral("generic");
        }
        // The inputs are done with; a failed job keeps nothing at all.
        if (error.isEmpty()) {
            QDir(inFolder).removeRecursively();
            for (const Result &result : std::as_const(results))
                PrivateFiles::restrict(result.path);
        } else {
            QDir(folder).removeRecursively();
        }
        QMetaObject::invokeMethod(
            store,
            [store, id, error, results] {
                if (store)
                    store->finished(id, error, results);
            },
            Qt::QueuedConnection);
    });

    // The worker's reports wait for the event loop, so this answer still shows the job as
    // "queued".
    if (wait == 0)
        return Answer::json(200, viewJson(m_jobs.value(id)));
    Answer deferred;
    // Registers the client as a waiter. finished() answers just the waiters it finds, so one added
    // after it has run is answered only when its time is up.
    deferred.later = [store, id, wait](std::function<void(Answer)> send) {
        if (!store)
            return;
        // finished() and the timer share this one holder, and whichever comes first empties it
        // before sending. With wait=30 and a job of 12 seconds, the answer goes out at 12 and the
        // timer finds nothing to call at 30.
        auto once = std::make_shared<std::function<void(Answer)>>(std::move(send));
        const auto answerOnce = [once](Answer answer) {
            if (*once)
                std::exchange(*once, nullptr)(std::move(answer));
        };
        store->m_jobs[id].waiters.append(answerOnce);
        QTimer::singleShot(wait * 1000, store, [store, id, answerOnce] {
            if (store && store->m_jobs.contains(id))
                answerOnce(Answer::json(200, store->viewJson(store->m_jobs.value(id))));
        });
    };
    return deferred;
}

void JobStore::started(const QString &id)
{
    const auto it = m_jobs.find(id);
    if (it != m_jobs.end() && it->status == QLatin1String("queued"))
        it->status = QStringLiteral("running");
}

// Counts only while the job is "running", so a late report cannot change the 100 of a finished
// job; values outside 0 to 100 are clamped.
void JobStore::progressed(const QString &id, double percent)
{
    const auto it = m_jobs.find(id);
    if (it != m_jobs.end() && it->status == QLatin1String("running"))
        it->progress = qBound(0.0, percent, 100.0);
}

// Setting endedAt starts the keeping time, for failed jobs too. The final state is written before
// the waiters are answered, since their answer is built from it.
void JobStore::finished(const QString &id, const QString &error, const QList<Result> &results)
{
    const auto it = m_jobs.find(id);
    if (it == m_jobs.end())
        return;
    it->endedAt = now();
    if (error.isEmpty()) {
        it->status = QStringLiteral("done");
        it->progress = 100;
        it->results = results;
    } else {
        it->status = QStringLiteral("failed");
        it->error = error;
    }
    answerWaiters(*it);
}

// The list is emptied first and the answer built once before the first call, so no waiter is
// called twice and the job is not touched while they run.
void JobStore::answerWaiters(Job &job)
{
    const auto waiters = std::exchange(job.waiters, {});
    const Answer answer = Answer::json(200, viewJson(job));
    for (const auto &waiter : waiters)
        waiter(answer);
}

// The number at the end of each path is the position in the results, which result() reads back.
// "error" appears only for a failed job.
QJsonObject JobStore::viewJson(const Job &job) const
{
    QJsonArray files;
    for (qsizetype i = 0; i < job.results.size(); ++i) {
        const Result &result = job.results.at(i);
        files.append(
            QJsonObject { { QStringLiteral("name"), result.name },
                          { QStringLiteral("type"), result.type },
                          { QStringLiteral("size"), result.size },
                          { QStringLiteral("path"), QStringLiteral("/api/app/jobs/%1/files/%2").arg(job.id).arg(i) } });
    }
    QJsonObject view { { QStringLiteral("id"), job.id },
                       { QStringLiteral("tool"), job.tool },
                       { QStringLiteral("status"), job.status },
                       { QStringLiteral("progress"), job.progress },
                       { QStringLiteral("files"), files } };
    if (!job.error.isEmpty())
        view.insert(QStringLiteral("error"), job.error);
    return view;
}

Answer JobStore::view(const QString &id, const QString &owner) const
{
    const auto it = m_jobs.constFind(id);
    // Someone else's job is answered as if it did not exist.
    if (it == m_jobs.cend() || it->owner != owner)
        return notFound();
    return Answer::json(200, viewJson(*it));
}

Answer JobStore::result(const QString &id, const QString &index, const QString &owner) const
{
    const auto it = m_jobs.constFind(id);
    if (it == m_jobs.cend() || it->owner != owner)
        return notFound();
    bool ok = false;
    const int n = index.toInt(&ok);
    // Comparing with the number written back leaves each file a single address: "01" and "+1"
    // parse as 1 but are refused. A job that is not done has no results yet, so any index gives
    // 404.
    if (!ok || n < 0 || n >= it->results.size() || index != QString::number(n))
        return notFound();
    const Result &result = it->results.at(n);
    Answer answer;
    answer.status = 200;
    answer.headers = { { "Content-Type", result.type.toUtf8() } };
    answer.file = result.path;
    return answer;
}
