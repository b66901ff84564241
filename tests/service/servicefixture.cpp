/*
 * Starts an in-process service and points the client's process-wide settings at it, then stands in
 * for the browser when a sign-in is allowed. start() has to succeed before service() is used, and
 * it also fills the pointer behind defaults(). The fixture owns what it registers as shared, so it
 * has to outlive its users.
 */
#include "servicefixture.h"

#include "api.h"

#include <QEventLoop>
#include <QNetworkReply>

ServiceFixture::ServiceFixture(const QVariantMap &info)
    : m_info(info)
{
}

bool ServiceFixture::start(QString *error)
{
    m_config.emplace(m_info, QUrl(QStringLiteral("https://service.example")));
    AppConfig::setShared(&*m_config);
    m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.json")));
    UserDefaults::setShared(m_defaults.get());
    DevService::Options options;
    options.dataFolder = m_dir.filePath(QStringLiteral("service"));
    m_service = std::make_unique<DevService>(options);
    if (!m_service->start()) {
        *error = m_service->errorString();
        return false;
    }
    m_defaults->setValue(QStringLiteral("LMBaseURL"), m_service->baseUrl().toString());
    API::setNetwork(&m_network);
    return true;
}

std::optional<QString> ServiceFixture::allowSignIn(const QUrl &authorizePage)
{
    QUrl form = authorizePage;
    // The query moves into the body: /app/authorize?challenge=c&state=s is posted to
    // /app/authorize with challenge=c&state=s as its form.
    form.setQuery(QString());
    QNetworkRequest press(form);
    press.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Following the redirect would hide the 303 and its Location, which are the result here.
    press.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(m_network.post(press, authorizePage.query(QUrl::FullyEncoded).toUtf8()));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 303)
        return std::nullopt;
    return QString::fromUtf8(reply->rawHeader("Location"));
}
