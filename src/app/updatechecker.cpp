/*
 * Learns about new versions in two ways, from the update feed through a reader it serves as
 * delegate, and from a version request to the service, and records both in one UpdateState. At
 * start the feed reader runs only against the built-in host, while the version request is sent in
 * any case. A required update leads to a feed check or, if the reader cannot check, to the
 * download page. A failed feed cycle leads back to the version request, this time without a
 * further check, so the two cannot chase each other.
 */
#include "updatechecker.h"

#include "api.h"
#include "appconfig.h"
#include "config.h"
#include "jsonread.h"
#include "replyowner.h"
#include "tasks.h"
#include "userdefaults.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoroNetworkReply>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcUpdates)

namespace {

const QString betaKey = QStringLiteral("LMBetaChannel");

// These values are compared with the answer's `app`, where a missing value is read as "mac".
QString expectedEdition()
{
    return AppConfig::shared().isPdfEdition() ? QStringLiteral("pdf") : QStringLiteral("mac");
}

// The title every feed item of this edition begins with. It reads the bundle value
// itself, so that it holds for whichever thread asks.
QString titlePrefix()
{
    // The space at the end of the prefixes matters: "LumaroPDF 2" does not start with "Lumaro ",
    // so neither edition's titles pass for the other's. A value that is missing or not text counts
    // as the main edition.
    const QVariant scheme = AppConfig::shared().infoValue(QStringLiteral("LMURLScheme"));
    const bool pdf = scheme.typeId() == QMetaType::QString && scheme.toString() == QLatin1String("lumaropdf");
    return pdf ? QStringLiteral("LumaroPDF ") : QStringLiteral("Lumaro ");
}

bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

struct VersionAnswer {
    struct Latest {
        QString version;
        qint64 build = 0;

        static Latest fromJson(const QJsonValue &value, const JsonPath &path)
        {
            const QJsonObject object = JsonRead::object(value, path);
            return Latest {
                .version = JsonRead::requiredText(object, "version", path),
                .build = JsonRead::requiredWhole(object, "build", path),
            };
        }
    };

    bool required = false;
    std::optional<Latest> latest;
    std::optional<QString> download;
    std::optional<QString> app;

    static VersionAnswer fromJson(const QJsonValue &value, const JsonPath &path)
    {
        const QJsonObject object = JsonRead::object(value, path);
        return VersionAnswer {
            .required = JsonRead::requiredFlag(object, "required", path),
            .latest = JsonRead::optionalMember<Latest>(object, "latest", path),
            .download = JsonRead::optionalText(object, "download", path),
            .app = JsonRead::optionalText(object, "app", path),
        };
    }
};

}

UpdateChecker::UpdateChecker(UpdateState &state, UpdateFeedReader &controller, UrlOpener open, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_controller(controller)
    , m_open(open ? std::move(open) : systemUrlOpener())
{
    m_controller.setDelegate(this);
}

UpdateChecker::~UpdateChecker()
{
    // The controller is held by reference and must outlive this object; clearing the delegate
    // keeps it from calling into a destroyed checker.
    m_controller.setDelegate(nullptr);
}

void UpdateChecker::start()
{
    if (isProductionHost())
        m_controller.start();
    Tasks::start(checkVersion(), "check the version");
}

void UpdateChecker::checkForUpdates()
{
    if (m_controller.canCheckForUpdates())
        m_controller.checkForUpdates();
    else
        m_open(m_state.downloadURL());
}

bool UpdateChecker::betaChannel()
{
    return UserDefaults::shared().value(betaKey).toBool();
}

void UpdateChecker::storeBetaChannel(bool on)
{
    UserDefaults::shared().setValue(betaKey, on);
}

void UpdateChecker::setBeta(bool on)
{
    // The choice must be stored before the check, since allowedChannels() reads it from the
    // defaults. During a running session no check is started.
    storeBetaChannel(on);
    if (!m_controller.sessionInProgress())
        m_controller.checkInBackground();
}

QCoro::Task<> UpdateChecker::checkVersion()
{
    return runVersionCheck(QPointer<UpdateChecker>(this), true);
}

// The checker comes as a QPointer, so the coroutine can outlive it and notice.
// `checksWhenRequired` is false after a failed update check: a required version would otherwise
// start the next check, which could fail in turn and repeat without end.
QCoro::Task<> UpdateChecker::runVersionCheck(QPointer<UpdateChecker> checker, bool checksWhenRequired)
{
    if (!checker)
        co_return;
    // Counts the requests under way. It goes down right after the wait, before the early returns,
    // so a failed or unreadable answer cannot leave it raised.
    ++checker->m_versionChecks;
    // The answer is read whatever its status (a refusing service may say where the new
    // version is), so it is sent here rather than through the checked sender, and
    // without the account token.
    const ServiceRequest request = API::request(versionPath(), "GET", std::nullopt);
    ReplyOwner reply(API::network().get(request.request));
    co_await qCoro(reply.get()).waitForFinished();
    // The checker can be destroyed during the wait, so no member may be touched before this test.
    if (!checker)
        co_return;
    --checker->m_versionChecks;

    // No status means that no HTTP answer came at all. An error status such as 503 has one, and
    // its body is still read.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        qCDebug(lcUpdates) << "version check failed:" << reply->errorString();
        co_return;
    }
    if (!applyVersionAnswer(reply->readAll(), checker->m_state))
        co_return;
    if (checksWhenRequired && checker->m_state.required())
        checker->checkForUpdates();
}

QString UpdateChecker::versionPath()
{
    QString path = QStringLiteral("/api/app/version?channel=")
        + (betaChannel() ? QStringLiteral("beta") : QStringLiteral("stable"));
    if (AppConfig::shared().isPdfEdition())
        path += QStringLiteral("&app=pdf");
    return path;
}

QUrl UpdateChecker::feedAddress()
{
    // The feed address carries no channel, unlike the version path; the beta choice reaches the
    // feed reader through allowedChannels().
    QString path = QStringLiteral("/api/app/appcast?lang=") + interfaceLanguage();
    if (AppConfig::shared().isPdfEdition())
        path += QStringLiteral("&app=pdf");
    return serviceURL(path);
}

bool UpdateChecker::isProductionHost()
{
    const QString production = AppConfig::shared().builtInOrigin().host();
    // Without the emptiness test, two addresses that both lack a host would compare as equal.
    return !production.isEmpty() && baseURL().host() == production;
}

bool UpdateChecker::isUsableDownload(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Plain http is accepted only while the service itself runs on this machine, as with a local
    // test server; the download's own host is not looked at.
    return url.scheme() == QLatin1String("http") && isLoopback(baseURL());
}

bool UpdateChecker::applyVersionAnswer(const QByteArray &body, UpdateState &state)
{
    VersionAnswer answer;
    try {
        answer = decodeJson<VersionAnswer>(body);
    } catch (const DecodeError &error) {
        qCDebug(lcUpdates) << "version answer unread:" << error.message();
        return false;
    }
    // An answer for the other edition is refused before any state changes. As a missing `app`
    // stands for "mac", the PDF edition refuses an answer that names none.
    if (answer.app.value_or(QStringLiteral("mac")) != expectedEdition())
        return false;

    state.setRequired(answer.required);
    if (answer.download) {
        const QUrl url(*answer.download, QUrl::StrictMode);
        // A malformed address becomes an invalid URL in strict mode and fails this test, so the
        // download address set earlier stays in place.
        if (isUsableDownload(url))
            state.setDownloadURL(url);
    }
    // Build numbers decide, not version texts: build 120 offers 121, but not 120. Otherwise the
    // available version is left as it was, not cleared.
    if (answer.latest && UpdateFeed::buildNumber(appBuild()) < answer.latest->build)
        state.setAvailable(answer.latest->version);
    return true;
}

QUrl UpdateChecker::feedURL() const
{
    return feedAddress();
}

QSet<QString> UpdateChecker::allowedChannels() const
{
    return betaChannel() ? QSet<QString> { QStringLiteral("beta") } : QSet<QString> {};
}

UpdateFeedReader::Delegate::Choice UpdateChecker::bestValidUpdate(const QList<UpdateItem> &items) const
{
    // A feed that mixes editions offers nothing: the wrong edition must never be
    // offered, and such a feed cannot be trusted to tell them apart.
    const QString prefix = titlePrefix();
    for (const UpdateItem &item : items) {
        if (!item.title.startsWith(prefix))
            return Choice::noValidUpdate;
    }
    return Choice::readersChoice;
}

bool UpdateChecker::showsScheduledUpdate(bool immediateFocus) const
{
    return immediateFocus;
}

QUrl UpdateChecker::downloadPage(const UpdateItem &item) const
{
    return isUsableDownload(item.link) ? item.link : m_state.downloadURL();
}

void UpdateChecker::didFindValidUpdate(const UpdateItem &item)
{
    m_state.setAvailable(item.displayVersion);
}

void UpdateChecker::willShowUpdate(const UpdateItem &item)
{
    m_state.setAvailable(item.displayVersion);
}

void UpdateChecker::didNotFindUpdate()
{
    // While an update is required, the version named by the service stays on show even if the feed
    // has nothing.
    if (!m_state.required())
        m_state.setAvailable({});
}

void UpdateChecker::didFinishUpdateCycle(const std::optional<UpdateError> &error)
{
    // Finding no update is reported as an error too, but is a normal end of a cycle; it and errors
    // from other domains need no fallback.
    if (!error || error->domain != UpdateFeedReader::errorDomain || error->code == UpdateError::noUpdate)
        return;
    // If a version is already known, another request would add nothing the user needs.
    if (m_state.available().isEmpty())
        Tasks::start(runVersionCheck(QPointer<UpdateChecker>(this), false),
                     "check the version after a failed update check");
}
