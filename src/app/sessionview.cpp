/*
 * Adapts a Session for QML: its signals are passed on one to one, and each getter reads the
 * session afresh, so nothing is cached here that could go stale. The session is held by reference
 * and must outlive this object.
 */
#include "sessionview.h"

#include "session.h"
#include "tasks.h"

#include <QVariantMap>

SessionView::SessionView(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    connect(&session, &Session::stateChanged, this, &SessionView::stateChanged);
    connect(&session, &Session::meChanged, this, &SessionView::meChanged);
    connect(&session, &Session::lastErrorChanged, this, &SessionView::lastErrorChanged);
}

int SessionView::state() const
{
    return int(m_session.state());
}

QVariant SessionView::me() const
{
    // A missing account or text is passed as nullptr, which QML sees as null; a default QVariant
    // would arrive as undefined.
    const std::optional<Me> &me = m_session.me();
    if (!me)
        return QVariant::fromValue(nullptr);
    const auto text = [](const std::optional<QString> &value) {
        return value ? QVariant(*value) : QVariant::fromValue(nullptr);
    };
    const QVariantMap user { { QStringLiteral("id"), me->user.id },
                             { QStringLiteral("name"), text(me->user.name) },
                             { QStringLiteral("email"), text(me->user.email) },
                             { QStringLiteral("image"), text(me->user.image) },
                             { QStringLiteral("plan"), me->user.plan } };
    const QVariantMap links { { QStringLiteral("account"), me->links.account },
                              { QStringLiteral("support"), me->links.support } };
    const QVariantMap limits { { QStringLiteral("maxMb"), me->limits.maxMb } };
    // The nested maps become plain JavaScript objects, so their keys are the names that QML code
    // reads.
    return QVariantMap { { QStringLiteral("user"), user },
                         { QStringLiteral("limits"), limits },
                         { QStringLiteral("links"), links } };
}

QString SessionView::lastError() const
{
    return m_session.lastError().value_or(QString());
}

void SessionView::signIn()
{
    m_session.signIn();
}

void SessionView::signOut()
{
    // Sign-out is asynchronous, so the task is handed to Tasks and this call returns before it is
    // done.
    Tasks::start(m_session.signOut(), "sign out");
}

void SessionView::cancelSignIn()
{
    m_session.cancelSignIn();
}
