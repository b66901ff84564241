#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Process-wide values on which every service call and every stored credential
// depends. Each is read anew on every call, except the edition's scheme and keychain
// service, which the configuration fixes.

// The service's origin: the "LMBaseURL" user setting, else the bundle's
// "LMDefaultBaseURL", else the built-in origin. Plain http is accepted only for a
// loopback host, so the account token never travels in the clear.
QUrl baseURL();

// Whether a text names a usable service origin (http(s), and https unless loopback).
bool isUsableBaseURL(const QString &text);

// A page of the service's web site in the interface language ("/fr" before the path
// in French), resolved against the base URL.
QUrl siteURL(const QString &path);

// Resolves an absolute path (optionally with a query) against the base URL's origin.
// A path that names a whole URL ("https://other/...", "//other/...") stands as it is.
QUrl serviceURL(const QString &pathAndQuery);

// Whether two URLs share an origin: the same scheme, host and port, a missing port
// counting as the scheme's default. The account token goes only to URLs that share
// the base URL's origin; any other URL (a path the service sent that names another
// host) is requested without it.
bool sameOrigin(const QUrl &a, const QUrl &b);

QString appURLScheme();
QString appVersion();
QString appBuild();

// "fr" when the user's first preferred language begins with "fr", else "en".
QString interfaceLanguage();

QString keychainService();

// The account's items in the secret store, under keychainService(). Each call is a
// blocking round trip to the desktop's secret service that may wait for a password
// prompt: callers run them off the interface thread (see Session).
namespace Keychain {
std::optional<QString> get(const QString &account);
void set(const std::optional<QString> &value, const QString &account);
}
