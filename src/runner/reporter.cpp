/*
 * Builds a small JSON report about a failed run and posts it to the service, unless the user has
 * switched reports off. The report is made from the arguments, the app and system versions and,
 * for each file, its extension and size. A caller uses report(), which asks enabled() first and
 * then sends what body() returns; the reply deletes itself when it has finished.
 */
#include "reporter.h"

#include "config.h"
#include "filekinds.h"
#include "userdefaults.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTextBoundaryFinder>

namespace {
// The first `count` characters as a reader counts them: an emoji or an accented letter
// made of several code points is one character, and none is cut in half.
QString firstCharacters(const QString &text, int count)
{
    // The finder starts at 0 and each call moves it one character on. For "ab" and a count of 3 it
    // gives 1, 2 and then -1, so a shorter text comes back whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int n = 0; n < count; ++n) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}
}

Reporter::Reporter(QNetworkAccessManager &network, UserDefaults &defaults)
    : m_network(network)
    , m_defaults(defaults)
{
}

bool Reporter::enabled() const
{
    // Without a stored value the variant is invalid, its type is not Bool, and reports stay on.
    const QVariant value = m_defaults.value(QStringLiteral("LMSendErrors"));
    // Only a stored flag switches reports off; a text, whatever it spells, is no flag.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return true;
}

QByteArray Reporter::body(const std::optional<QString> &slug, const std::optional<QString> &code,
                          const QString &message, const QString &step, const QList<QUrl> &files) const
{
    // Anchored over the whole text: "$" alone also matches before a final newline.
    static const QRegularExpression codePattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z]{2,30}")));
    QJsonArray fileList;
    for (const QUrl &file : files) {
        const QFileInfo info(file.toLocalFile());
        // A file that is gone, or a folder, is listed with size 0 rather than left out, so the
        // number of entries still equals the number of inputs.
        fileList.append(QJsonObject { { QStringLiteral("ext"), pathExtension(file).toLower().left(10) },
                                      { QStringLiteral("size"), info.isFile() ? info.size() : 0 } });
    }
    // Calling an empty std::function throws, so the engine version is asked for only once a
    // function has been set.
    const QJsonObject meta { { QStringLiteral("app"), appVersion() },
                             { QStringLiteral("build"), appBuild() },
                             { QStringLiteral("os"), QSysInfo::prettyProductName() },
                             { QStringLiteral("step"), step },
                             { QStringLiteral("lang"), interfaceLanguage() },
                             { QStringLiteral("engine"), m_engineVersion ? m_engineVersion() : QString() },
                             { QStringLiteral("files"), fileList } };
    QJsonObject report { { QStringLiteral("source"), QStringLiteral("app") },
                         { QStringLiteral("message"), firstCharacters(message, 500) },
                         { QStringLiteral("path"), QStringLiteral("mac:") + step },
                         { QStringLiteral("meta"), meta } };
    if (slug)
        report.insert(QStringLiteral("slug"), *slug);
    // A code that does not fit is left out and the report still goes: "videoCodec" is sent,
    // "http500" is not because of its digits.
    if (code && codePattern.match(*code).hasMatch())
        report.insert(QStringLiteral("code"), *code);
    return QJsonDocument(report).toJson(QJsonDocument::Compact);
}

void Reporter::report(const std::optional<QString> &slug, const std::optional<QString> &code, const QString &message,
                      const QString &step, const QList<QUrl> &files)
{
    if (!enabled())
        return;
    QNetworkRequest request(serviceURL(QStringLiteral("/api/errors")));
    // Counts the time without any transfer, in milliseconds, so a stalled request ends after a
    // minute and its reply is then deleted too.
    request.setTransferTimeout(60 * 1000);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("User-Agent", "Lumaro-Mac/" + appVersion().toUtf8());
    // A redirect to another scheme, host or port is refused, so the report is not carried on to a
    // different server.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply *reply = m_network.post(request, body(slug, code, message, step, files));
    // The reply is its own context here, so the clean-up does not depend on this reporter still
    // being alive.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}
