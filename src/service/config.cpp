/*
 * Works out which service address is in force and reads the app's identity, interface language and
 * stored credentials. The address is chosen from up to three sources and checked on each call,
 * then reduced to its origin before paths are resolved against it. Credentials go through the
 * secret store as UTF-8 text under one service name.
 */
#include "config.h"

#include "appconfig.h"
#include "secretstore.h"
#include "systemlocale.h"
#include "userdefaults.h"

#include <QHostAddress>
#include <QStringDecoder>

bool isUsableBaseURL(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

namespace {
std::optional<QUrl> usableBaseURL(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (!isUsableBaseURL(text))
        return std::nullopt;
    return QUrl(text);
}

// Only the origin counts: every path of the service is absolute.
QUrl originOf(const QUrl &url)
{
    // Starting from an empty URL also drops user info, query and fragment. A missing port arrives
    // as -1, which leaves the port unset here too.
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    origin.setPort(url.port());
    origin.setPath(QStringLiteral("/"));
    return origin;
}
}

// A setting that is missing, not a string or not usable falls through to the next source instead
// of failing.
QUrl baseURL()
{
    if (auto url = usableBaseURL(UserDefaults::shared().value(QStringLiteral("LMBaseURL"))))
        return *url;
    if (auto url = usableBaseURL(AppConfig::shared().infoValue(QStringLiteral("LMDefaultBaseURL"))))
        return *url;
    return AppConfig::shared().builtInOrigin();
}

QUrl serviceURL(const QString &pathAndQuery)
{
    return originOf(baseURL()).resolved(QUrl(pathAndQuery));
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // Checking one host for emptiness is enough, since the comparison below requires the other to
    // equal it.
    if (!a.isValid() || !b.isValid() || a.host().isEmpty())
        return false;
    const auto defaultPort = [](const QUrl &url) {
        if (url.scheme() == QLatin1String("https"))
            return 443;
        if (url.scheme() == QLatin1String("http"))
            return 80;
        return -1;
    };
    // QUrl keeps scheme and host in lower case, so plain comparison is enough.
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// The path must begin with a slash: "/help" becomes "/fr/help" in French.
QUrl siteURL(const QString &path)
{
    const QString prefix = interfaceLanguage() == QLatin1String("fr") ? QStringLiteral("/fr") : QString();
    return serviceURL(prefix + path);
}

QString appURLScheme()
{
    return AppConfig::shared().appURLScheme();
}

namespace {
QString infoText(const QString &key)
{
    const QVariant value = AppConfig::shared().infoValue(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("0");
}
}

QString appVersion()
{
    return infoText(QStringLiteral("CFBundleShortVersionString"));
}

QString appBuild()
{
    return infoText(QStringLiteral("CFBundleVersion"));
}

QString interfaceLanguage()
{
    return SystemLocale::interfaceLanguage();
}

QString keychainService()
{
    return AppConfig::shared().keychainService();
}

std::optional<QString> Keychain::get(const QString &account)
{
    const std::optional<QByteArray> data = SecretStore::shared().read(keychainService(), account);
    if (!data)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end count as an error. Decoding runs when the
    // result becomes a QString, so hasError() has to be asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The old item is removed in either case, so passing nothing deletes the credential.
void Keychain::set(const std::optional<QString> &value, const QString &account)
{
    SecretStore::shared().remove(keychainService(), account);
    if (value)
        SecretStore::shared().write(keychainService(), account, value->toUtf8());
}
