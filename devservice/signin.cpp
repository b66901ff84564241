/*
 * Runs a browser sign-in that ends in a bearer token. answer() routes by exact path: a GET of the
 * authorize page shows a consent form, its POST stores a one-time code with the caller's challenge
 * and redirects to the app's own URL scheme, and the token route trades code and verifier for a
 * new account in the DevService. The codes in m_codes link these two requests, so the POST must
 * come before the exchange, within codeLifetimeMs. Sign-out removes the account that the token
 * names.
 */
#include "signin.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

// Limits both the posted consent form and the JSON body of the token request, and is checked
// before either is parsed.
constexpr qint64 maxFormBody = 16 * 1024;

// Both length limits are inclusive. Padding "=" and the "+" and "/" of plain base64 are refused,
// as is any letter outside ASCII.
bool isBase64UrlText(const QString &text, qsizetype minLength, qsizetype maxLength)
{
    if (text.size() < minLength || text.size() > maxLength)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok
            = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

// The verifier's alphabet is RFC 7636's unreserved characters.
bool isVerifierText(const QString &text)
{
    if (text.size() < 43 || text.size() > 128)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-'
            || u == '_' || u == '.' || u == '~';
        if (!ok)
            return false;
    }
    return true;
}

// The length counts random bytes, not characters: 32 bytes give 43 characters, ten groups of three
// bytes as 40 and the last two bytes as 3 once the padding is left off. The base64url alphabet
// lets the text go into a query or a header without escaping. The array may start uninitialized
// because the loop writes every byte.
QString randomText(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    for (char &byte : data)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The sign-in pages live at "/app/..." and, in French, "/fr/app/...".
std::optional<bool> frenchPage(const QString &path, const QString &page)
{
    // The whole path must match, so a trailing slash gives no value. The result has three states:
    // false for the English page, true for the French one, and empty for another route.
    if (path == QStringLiteral("/app/") + page)
        return false;
    if (path == QStringLiteral("/fr/app/") + page)
        return true;
    return std::nullopt;
}

// The title is escaped here, but the body goes in as markup, so callers must escape any text they
// put into it. One arg call fills all three places in a single pass; with chained calls, a "%20"
// inside a link in the body could be taken for a placeholder.
QByteArray page(const QString &title, const QString &body, bool french)
{
    const QString html = QStringLiteral("<!doctype html>\n<html lang=\"%1\"><head><meta charset=\"utf-8\">"
                                        "<meta name=\"viewport\" content=\"width=device-width\">"
                                        "<title>%2</title></head>\n<body style=\"font-family: sans-serif; "
                                        "max-width: 32em; margin: 4em auto\">\n<h1>%2</h1>\n%3\n</body></html>\n")
                             .arg(french ? QStringLiteral("fr") : QStringLiteral("en"), title.toHtmlEscaped(), body);
    return html.toUtf8();
}

// Takes the reason as plain text and escapes it, so callers must not pass markup or text that is
// already escaped.
DevService::Answer errorPage(int status, const QString &why, bool french)
{
    return DevService::Answer::html(
        status,
        page(french ? QStringLiteral("Connexion impossible") : QStringLiteral("Sign-in failed"),
             QStringLiteral("<p>%1</p>").arg(why.toHtmlEscaped()), french));
}

// One answer serves unknown, expired and used codes as well as a wrong verifier, so the caller
// cannot tell which of them it was.
DevService::Answer invalidGrant()
{
    return DevService::Answer::error(400, QStringLiteral("invalidGrant"),
                                     QStringLiteral("This sign-in has expired or was already used. Sign in again."));
}

// Valid JSON of another kind, such as an array, gives no value, just like text that does not
// parse.
std::optional<QJsonObject> jsonObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The values that the authorize page and its form carry, checked the same way.
struct Authorization {
    QString challenge;
    QString state;
    bool pdf = false;

    // Reads the page's query and the posted form alike, since both are in query syntax. A missing
    // challenge or state reads as empty text and fails the length check.
    static std::optional<Authorization> from(const QUrlQuery &query)
    {
        const QString challenge = query.queryItemValue(QStringLiteral("challenge"), QUrl::FullyDecoded);
        const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        const bool hasApp = query.hasQueryItem(QStringLiteral("app"));
        const QString app = query.queryItemValue(QStringLiteral("app"), QUrl::FullyDecoded);
        // A SHA-256 digest has 32 bytes, which is 43 characters of unpadded base64url, so a
        // challenge of any other length cannot match a verifier.
        if (!isBase64UrlText(challenge, 43, 43) || !isBase64UrlText(state, 1, 128))
            return std::nullopt;
        // A missing "app" means the main edition, but one that is present must be exactly "pdf";
        // an empty value is refused too. Past this check, hasApp alone tells whether the request
        // is for the PDF edition.
        if (hasApp && app != QLatin1String("pdf"))
            return std::nullopt;
        return Authorization { challenge, state, hasApp };
    }

    // Selects which application the redirect opens. landingPage() makes the same choice from its
    // own query, so the two must keep the same scheme names.
    QString scheme() const { return pdf ? QStringLiteral("lumaropdf") : QStringLiteral("lumaro"); }
};

}

// The default clock is monotonic, so a change of the system's date neither ages the codes nor
// extends their life.
SignIn::SignIn()
    : m_clock([] { return QDeadlineTimer::current().deadline(); })
{
}

// Codes already stored keep the time stamps of the earlier clock, so a new clock should count on
// from the same scale if they are to age correctly.
void SignIn::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

// Counts without removing anything, by the same limit as dropExpired(): a code aged exactly 300000
// ms still counts, and one aged 300001 ms does not.
int SignIn::pendingCodes() const
{
    int count = 0;
    for (const Code &code : m_codes) {
        if (m_clock() - code.issuedAt <= codeLifetimeMs)
            ++count;
    }
    return count;
}

// Must encode exactly as the app does for its challenge, because token() compares the two texts
// character by character.
QString SignIn::challengeOf(const QString &verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<DevService::Answer> SignIn::answer(const Request &request, DevService &service)
{
    // The condition tests whether the path matched, not the language: an optional that holds
    // false, for the English page, still enters the branch.
    if (const auto french = frenchPage(request.path, QStringLiteral("authorize"))) {
        if (request.method == "GET")
            return authorizePage(request, *french);
        if (request.method == "POST")
            return allow(request);
        return Answer::error(405, QStringLiteral("methodNotAllowed"));
    }
    if (const auto french = frenchPage(request.path, QStringLiteral("authorized"))) {
        if (request.method == "GET")
            return landingPage(request, *french);
        return Answer::error(405, QStringLiteral("methodNotAllowed"));
    }
    if (request.path == QLatin1String("/api/app/token"))
        return request.method == "POST" ? token(request, service)
                                        : Answer::error(405, QStringLiteral("methodNotAllowed"));
    if (request.path == QLatin1String("/api/app/signout"))
        return request.method == "POST" ? signOut(request, service)
                                        : Answer::error(405, QStringLiteral("methodNotAllowed"));
    // No value lets the caller try other routes, whereas a known path with the wrong method was
    // already answered with 405 above.
    return std::nullopt;
}

// Changes no state, so loading or reloading the page leaves no code behind.
DevService::Answer SignIn::authorizePage(const Request &request, bool french) const
{
    const auto authorization = Authorization::from(request.query);
    if (!authorization)
        return errorPage(400,
                         french ? QStringLiteral("Ce lien de connexion est incomplet. Reprenez depuis l’app.")
                                : QStringLiteral("This sign-in link is incomplete. Start again from the app."),
                         french);

    // The consent goes back as a form, so that a code is made only when the user allows it.
    QString hidden = QStringLiteral("<input type=\"hidden\" name=\"challenge\" value=\"%1\">"
                                    "<input type=\"hidden\" name=\"state\" value=\"%2\">")
                         .arg(authorization->challenge.toHtmlEscaped(), authorization->state.toHtmlEscaped());
    // The field is left out for the main edition, because Authorization::from() refuses any "app"
    // value but "pdf".
    if (authorization->pdf)
        hidden += QStringLiteral("<input type=\"hidden\" name=\"app\" value=\"pdf\">");
    // The form posts to the path of its own language, from which allow() works out the language of
    // its answer.
    const QString action = french ? QStringLiteral("/fr/app/authorize") : QStringLiteral("/app/authorize");
    const QString body = QStringLiteral("<p>%1</p>\n<form method=\"post\" action=\"%2\">%3"
                                        "<button type=\"submit\" style=\"font-size: 1.2em\">%4</button></form>")
                             .arg(french ? QStringLiteral("Autoriser Lumaro à se connecter au compte de test ?")
                                         : QStringLiteral("Allow Lumaro to sign in to the dev account?"),
                                  action, hidden, french ? QStringLiteral("Autoriser") : QStringLiteral("Allow"));
    return Answer::html(
        200, page(french ? QStringLiteral("Connexion à Lumaro") : QStringLiteral("Sign in to Lumaro"), body, french));
}

// Checks the values again although the page did so, since a POST can arrive without the page
// having been loaded.
DevService::Answer SignIn::allow(const Request &request)
{
    const bool french = request.path.startsWith(QLatin1String("/fr/"));
    if (request.body.size() > maxFormBody)
        return errorPage(413, QStringLiteral("Too large."), french);
    // Form encoding writes spaces as "+"; none of the values has one, so a "+" is refused below.
    const auto authorization = Authorization::from(QUrlQuery(QString::fromUtf8(request.body)));
    if (!authorization)
        return errorPage(400,
                         french ? QStringLiteral("Ce lien de connexion est incomplet. Reprenez depuis l’app.")
                                : QStringLiteral("This sign-in link is incomplete. Start again from the app."),
                         french);

    // Clearing here keeps codes that were never exchanged from piling up over many sign-ins.
    dropExpired();
    const QString code = randomText(32);
    // Only the challenge is kept with the code. The state goes back to the app in the redirect and
    // plays no part in the exchange.
    m_codes.insert(code, Code { authorization->challenge, m_clock() });

    QUrl target;
    target.setScheme(authorization->scheme());
    target.setHost(QStringLiteral("auth"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("code"), code);
    query.addQueryItem(QStringLiteral("state"), authorization->state);
    target.setQuery(query);
    const QString location = target.toString(QUrl::FullyEncoded);

    // Status 303 makes the browser follow with a GET rather than repeat the POST. The link in the
    // body serves when the browser does not open the app by itself.
    Answer answer
        = Answer::html(303,
                       page(french ? QStringLiteral("Retour à Lumaro") : QStringLiteral("Back to Lumaro"),
                            QStringLiteral("<p><a href=\"%1\">%2</a></p>")
                                .arg(location.toHtmlEscaped(),
                                     french ? QStringLiteral("Ouvrir Lumaro") : QStringLiteral("Open Lumaro")),
                            french));
    answer.headers.append({ "Location", location.toUtf8() });
    return answer;
}

DevService::Answer SignIn::landingPage(const Request &request, bool french) const
{
    // The site's page for sign-in links that the desktop did not hand to the app: it
    // offers the app's own address with the same query.
    const bool pdf = request.query.queryItemValue(QStringLiteral("app")) == QLatin1String("pdf");
    QUrl target;
    target.setScheme(pdf ? QStringLiteral("lumaropdf") : QStringLiteral("lumaro"));
    target.setHost(QStringLiteral("auth"));
    QUrlQuery query;
    // Copies only the code and the state and drops other parameters, "app" included, since the
    // scheme already carries that choice. The code is not looked up or used up here, so it can
    // still be exchanged afterwards.
    for (const auto &[name, value] : request.query.queryItems(QUrl::FullyDecoded)) {
        if (name == QLatin1String("code") || name == QLatin1String("state"))
            query.addQueryItem(name, value);
    }
    target.setQuery(query);
    return Answer::html(200,
                        page(french ? QStringLiteral("Retour à Lumaro") : QStringLiteral("Back to Lumaro"),
                             QStringLiteral("<p><a href=\"%1\">%2</a></p>")
                                 .arg(target.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                      french ? QStringLiteral("Ouvrir Lumaro") : QStringLiteral("Open Lumaro")),
                             french));
}

DevService::Answer SignIn::token(const Request &request, DevService &service)
{
    if (request.body.size() > maxFormBody)
        return Answer::error(413, QStringLiteral("tooBig"));
    const auto body = jsonObject(request.body);
    if (!body)
        return Answer::error(400, QStringLiteral("badRequest"), QStringLiteral("The body is not a JSON object."));
    // These checks come before the code is taken, so a request with a missing or non-text field
    // gets a 400 and leaves the code usable.
    for (const char *key : { "code", "verifier", "name", "version", "os", "platform" }) {
        if (!body->value(QLatin1String(key)).isString())
            return Answer::error(400, QStringLiteral("badRequest"),
                                 QStringLiteral("\"%1\" must be text.").arg(QLatin1String(key)));
    }
    const QString code = body->value(QStringLiteral("code")).toString();
    const QString verifier = body->value(QStringLiteral("verifier")).toString();

    // Must run before the lookup, which does not check the age itself; an expired code is then
    // simply not found.
    dropExpired();
    // A code is burnt by any attempt, so a wrong verifier cannot be retried against it.
    const std::optional<Code> stored = m_codes.contains(code) ? std::optional(m_codes.take(code)) : std::nullopt;
    // The order matters: the first test guards the access to stored, and the verifier's form is
    // checked before it is hashed.
    if (!stored || !isVerifierText(verifier) || challengeOf(verifier) != stored->challenge)
        return invalidGrant();

    const QString newToken = randomText(32);
    // The counter goes up before use, so the first device is "mac-signin-1", and it never goes
    // down, so signing out does not free a number for reuse.
    const QString deviceId = QStringLiteral("mac-signin-%1").arg(++m_devices);
    const QString deviceName = body->value(QStringLiteral("name")).toString();
    DevService::Account account = DevService::Account::sample(newToken, QStringLiteral("dev"), service.baseUrl());
    account.me.insert(QStringLiteral("device"),
                      QJsonObject { { QStringLiteral("id"), deviceId }, { QStringLiteral("name"), deviceName } });
    QJsonArray devices { QJsonObject {
        { QStringLiteral("id"), deviceId },
        { QStringLiteral("name"), deviceName },
        { QStringLiteral("os"), body->value(QStringLiteral("os")).toString() },
        { QStringLiteral("lastSeenAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate) },
        { QStringLiteral("current"), true } } };
    // The new device takes the place of the sample's current one, so that exactly one entry is
    // marked current. It stands first, and the others keep their order behind it.
    for (const QJsonValue &other : std::as_const(account.devices)) {
        if (!other.toObject().value(QStringLiteral("current")).toBool())
            devices.append(other);
    }
    account.devices = devices;
    service.addAccount(account);
    return Answer::json(200, { { QStringLiteral("token"), newToken }, { QStringLiteral("device"), deviceId } });
}

// The prefix is compared with its exact case and single space. Without it the accounts are not
// touched; with it, a token for which removeAccount() reports no success gets the same 401.
DevService::Answer SignIn::signOut(const Request &request, DevService &service)
{
    const QByteArray authorization = request.header("Authorization");
    const QByteArray scheme = "Bearer ";
    if (!authorization.startsWith(scheme)
        || !service.removeAccount(QString::fromUtf8(authorization.mid(scheme.size()))))
        return Answer::error(401, QStringLiteral("signedOut"));
    return Answer::empty(204);
}

void SignIn::dropExpired()
{
    // The time is read once, so that all codes are judged at the same moment.
    const qint64 now = m_clock();
    for (auto it = m_codes.begin(); it != m_codes.end();) {
        if (now - it->issuedAt > codeLifetimeMs)
            it = m_codes.erase(it);
        else
            ++it;
    }
}
