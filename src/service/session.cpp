#include "session.h"

#include "alarm.h"
#include "api.h"
#include "appconfig.h"
#include "config.h"
#include "jsonread.h"
#include "tasks.h"
#include "texts.h"
#include "workspace.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QtConcurrent>

// Never log a token, a code, a verifier or a state value here.
Q_LOGGING_CATEGORY(lcSession, "lumaro.session", QtWarningMsg)

namespace {

const QString tokenItem = QStringLiteral("token");
const QString deviceItem = QStringLiteral("device");
const QString pendingItem = QStringLiteral("pendingSignIn");

QString base64Url(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomText(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator *random = QRandomGenerator::system();
    for (char &byte : data)
        byte = char(random->bounded(256));
    return base64Url(data);
}

QString challengeOf(const QString &verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

// What may follow a prefix that ends at a host or a path: the end, a path, a query or a fragment.
bool endsComponent(const QString &text, qsizetype at, const QString &allowed)
{
    return at == text.size() || allowed.contains(text.at(at));
}

QString originText(const QUrl &base)
{
    return base.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

QUrl authURL(const QString &query)
{
    QUrl url;
    url.setScheme(appURLScheme());
    url.setHost(QStringLiteral("auth"));
    if (!query.isEmpty())
        url.setQuery(query, QUrl::StrictMode);
    return url;
}

}

Session::Session(Alarm *refreshAlarm, QObject *parent)
    : QObject(parent)
    , m_alarm(refreshAlarm ? refreshAlarm : new TimerAlarm(this))
{
    m_alarm->setParent(this);
    connect(m_alarm, &Alarm::rang, this, [this] { Tasks::start(refreshLoopTurn(), "refresh the account"); });

    m_secrets.setMaxThreadCount(1);
    Tasks::start(readStoredCredentials(), "read the stored credentials");
    m_alarm->arm(refreshInterval);
}

Session::~Session()
{
    m_secrets.waitForDone();
}

QCoro::Task<std::optional<QString>> Session::readItem(QString account)
{
    co_return co_await QtConcurrent::run(&m_secrets, [account] { return Keychain::get(account); });
}

void Session::writeItem(std::optional<QString> value, QString account)
{
    // Nobody waits for a write; the next call on m_secrets runs after it.
    m_secrets.start([value, account] { Keychain::set(value, account); });
}

QCoro::Task<> Session::readStoredCredentials()
{
    QPointer<Session> self(this);
    const quint64 signOuts = m_signOuts;
    // Both in one call, so that nothing the session writes meanwhile comes between them.
    const auto [token, device] = co_await QtConcurrent::run(&m_secrets, [] {
        std::optional<QString> token = Keychain::get(tokenItem);
        return std::pair(std::move(token), Keychain::get(deviceItem));
    });
    if (!self)
        co_return;
    // A sign-in that completed meanwhile brought its own credentials, and a sign-out
    // removed these.
    if (token && !m_token && m_signOuts == signOuts) {
        setToken(token);
        setDevice(device);
        if (m_state == State::signedOut)
            setState(State::signedIn);
        Tasks::start(refresh(), "refresh the account");
    }
    m_credentialsRead = true;
    Q_EMIT credentialsRead();
}

QCoro::Task<> Session::untilCredentialsRead()
{
    if (!m_credentialsRead)
        co_await qCoro(this, &Session::credentialsRead);
}

QCoro::Task<std::optional<QString>> Session::validToken()
{
    QPointer<Session> self(this);
    co_await untilCredentialsRead();
    if (!self)
        co_return std::nullopt;
    // A copy on purpose: QCoro 0.8 moves from an lvalue given to co_return, which
    // would empty the member.
    co_return std::optional<QString>(m_token);
}

void Session::signIn()
{
    setLastError(std::nullopt);
    ++m_signInAttempt;
    const Pending pending { randomText(32), randomText(16) };
    setPending(pending);
    writeItem(pending.verifier + QLatin1Char(' ') + pending.state, pendingItem);

    QUrl url = siteURL(QStringLiteral("/app/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("challenge"), challengeOf(pending.verifier));
    query.addQueryItem(QStringLiteral("state"), pending.state);
    if (AppConfig::shared().isPdfEdition())
        query.addQueryItem(QStringLiteral("app"), QStringLiteral("pdf"));
    url.setQuery(query);

    setState(State::signingIn);
    qCDebug(lcSession) << "Opening the authorize page in the browser";
    Workspace::shared().openURL(url);
}

void Session::cancelSignIn()
{
    ++m_signInAttempt;
    setPending(std::nullopt);
    writeItem(std::nullopt, pendingItem);
    setState(stateByAccount());
}

QCoro::Task<> Session::handleCallback(QString text)
{
    const std::optional<QUrl> url = callbackURL(text);
    if (!url)
        co_return;
    const QUrlQuery query(*url);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    if (query.isEmpty() || code.isEmpty() || state.isEmpty()) {
        qCDebug(lcSession) << "Ignoring a sign-in URL without a code or a state";
        co_return;
    }

    QPointer<Session> self(this);
    co_await untilCredentialsRead();
    if (!self)
        co_return;
    // After a relaunch the pending sign-in is only in the secret store.
    if (!m_pending) {
        const std::optional<QString> stored = co_await readItem(pendingItem);
        if (!self)
            co_return;
        if (stored && !m_pending) {
            const QStringList pieces = stored->split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (pieces.size() == 2)
                setPending(Pending { pieces.at(0), pieces.at(1) });
        }
    }
    if (!m_pending || m_pending->state != state) {
        qCDebug(lcSession) << "A sign-in callback did not match the pending sign-in";
        setLastError(Texts::tr("That sign-in link was for another window. Click Sign in again."));
        setState(stateByAccount());
        co_return;
    }

    const QString verifier = m_pending->verifier;
    setPending(std::nullopt);
    writeItem(std::nullopt, pendingItem);

    const quint64 attempt = m_signInAttempt;
    std::optional<API::Exchange> exchanged;
    QString failure;
    try {
        exchanged = co_await API::exchange(code, verifier);
    } catch (const APIError &error) {
        failure = error.errorDescription();
    } catch (const DecodeError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // A cancel, a sign-out or a new sign-in while the code was being exchanged left
    // this sign-in: its answer changes nothing, and its token goes back unused.
    if (attempt != m_signInAttempt) {
        qCDebug(lcSession) << "Dropping the answer of a sign-in that was left";
        if (exchanged)
            Tasks::start(revoke(exchanged->token), "hand back an unused token");
        co_return;
    }
    if (!exchanged) {
        qCDebug(lcSession) << "The token exchange failed";
        setLastError(failure);
        // A session that still holds a token from before stays signed in with it.
        setState(m_token ? State::signedIn : State::signedOut);
        co_return;
    }

    setToken(exchanged->token);
    writeItem(exchanged->token, tokenItem);
    setDevice(exchanged->device);
    writeItem(exchanged->device, deviceItem);
    co_await refresh();
    if (!self || attempt != m_signInAttempt)
        co_return;
    Workspace::shared().activateApp();
}

QCoro::Task<> Session::revoke(QString token)
{
    try {
        co_await API::send(API::request(QStringLiteral("/api/app/signout"), "POST", token));
    } catch (...) {
        // The service lets an unused token lapse on its own.
    }
}

QCoro::Task<> Session::refresh()
{
    QPointer<Session> self(this);
    co_await untilCredentialsRead();
    if (!self || !m_token)
        co_return;
    const QString token = *m_token;
    std::optional<Me> record;
    bool rejected = false;
    try {
        record = co_await API::me(token);
    } catch (const APIError &error) {
        rejected = error.kind() == APIError::Kind::signedOut;
    } catch (const std::exception &) {
        // Silent: the next refresh tries again.
    }
    // A sign-out or a new sign-in while the answer was on its way wins over it.
    if (!self || m_token != token)
        co_return;
    if (record) {
        setMe(record);
        setState(State::signedIn);
    } else if (rejected) {
        qCDebug(lcSession) << "The service no longer accepts the token; forgetting it";
        forget();
    }
}

QCoro::Task<> Session::signOut()
{
    QPointer<Session> self(this);
    // A sign-in under way ends here too.
    ++m_signInAttempt;
    co_await untilCredentialsRead();
    if (!self)
        co_return;
    const std::optional<QString> token = m_token;
    try {
        co_await API::send(API::request(QStringLiteral("/api/app/signout"), "POST", token));
    } catch (...) {
        // Signed out locally whatever the service said, or whether it could be reached.
    }
    if (!self)
        co_return;
    // A sign-in that completed meanwhile is not the one being signed out.
    if (m_token == token)
        forget();
}

void Session::forget()
{
    ++m_signOuts;
    setToken(std::nullopt);
    setMe(std::nullopt);
    setDevice(std::nullopt);
    writeItem(std::nullopt, tokenItem);
    writeItem(std::nullopt, deviceItem);
    setState(State::signedOut);
}

std::optional<QUrl> Session::callbackURL(const QString &text)
{
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;

    const QString authPrefix = appURLScheme() + QStringLiteral("://auth");
    if (text.startsWith(authPrefix) && endsComponent(text, authPrefix.size(), QStringLiteral("/?#")))
        return parsed;

    const QString origin = originText(baseURL());
    if (!text.startsWith(origin))
        return std::nullopt;
    // The origin must end where the path begins: "…:80" is no prefix of "…:8080".
    const QString rest = text.mid(origin.size());
    if (!rest.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // The site keeps the page under a prefix per language ("/fr", "/de", …), so only
    // the path's end names it; a query or fragment that mentions it does not.
    qsizetype end = 0;
    while (end < rest.size() && rest.at(end) != QLatin1Char('?') && rest.at(end) != QLatin1Char('#'))
        ++end;
    const QStringView path = QStringView(rest).left(end);
    if (!path.endsWith(QLatin1String("/app/authorized")))
        return std::nullopt;
    return authURL(parsed.query(QUrl::FullyEncoded));
}

QStringList Session::callbacksIn(const QStringList &arguments)
{
    QStringList callbacks;
    for (const QString &argument : arguments) {
        if (callbackURL(argument))
            callbacks.append(argument);
    }
    return callbacks;
}

QCoro::Task<> Session::refreshLoopTurn()
{
    QPointer<Session> self(this);
    co_await refresh();
    if (self)
        m_alarm->arm(refreshInterval);
}

Session::State Session::stateByAccount() const
{
    return m_me ? State::signedIn : State::signedOut;
}

void Session::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void Session::setMe(const std::optional<Me> &me)
{
    if (m_me == me)
        return;
    m_me = me;
    Q_EMIT meChanged();
}

void Session::setLastError(const std::optional<QString> &error)
{
    if (m_lastError == error)
        return;
    m_lastError = error;
    Q_EMIT lastErrorChanged();
}

void Session::setToken(const std::optional<QString> &token)
{
    if (m_token == token)
        return;
    m_token = token;
    Q_EMIT bearerChanged();
}

void Session::setDevice(const std::optional<QString> &device)
{
    if (m_device == device)
        return;
    m_device = device;
    Q_EMIT deviceChanged();
}

void Session::setPending(const std::optional<Pending> &pending)
{
    const bool had = m_pending.has_value();
    m_pending = pending;
    if (had != m_pending.has_value())
        Q_EMIT pendingChanged();
}
