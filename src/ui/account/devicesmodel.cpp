/*
 * Keeps the list of signed-in Macs in step with the session and offers it to the view as roles. A
 * change to the signed-in state starts a load; a change to another state empties the list and
 * raises a counter. loadNow compares that counter before and after its request, and signOutMacNow
 * ends by running loadNow, so rows change only through setMacs.
 */
#include "devicesmodel.h"

#include "accounttext.h"
#include "api.h"
#include "session.h"
#include "sessionview.h"
#include "tasks.h"

DevicesModel::DevicesModel(QObject *parent)
    : KeyedList<OtherMac>(parent)
{
}

// Swapping the session neither loads nor clears the rows; that waits for a state change or a call
// to load.
void DevicesModel::setSession(SessionView *session)
{
    if (m_session == session)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (m_session)
        connect(m_session, &SessionView::stateChanged, this, &DevicesModel::sessionStateChanged);
    emit sessionChanged();
}

void DevicesModel::sessionStateChanged()
{
    // An account that arrives while the list is shown brings its Macs at once, not
    // when the list is next opened.
    if (m_session && m_session->session().state() == Session::State::signedIn) {
        load();
        return;
    }
    ++m_signOuts;
    setMacs({});
}

void DevicesModel::setMacs(const QList<OtherMac> &macs)
{
    // The count is compared around the replacement, so a reload with as many Macs as before does
    // not emit countChanged.
    const int before = rowCount();
    replaceItems(macs);
    if (rowCount() != before)
        emit countChanged();
}

QVariant DevicesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OtherMac &mac = m_items.at(index.row());
    // A record that does not say whether it is the current Mac counts as another one, and so can
    // be signed out.
    const bool current = mac.current.value_or(false);
    switch (role) {
    case MacIdRole:
        return mac.id;
    case Qt::DisplayRole:
    case NameRole:
        return AccountText::macName(mac.name);
    case CurrentRole:
        return current;
    case LastUsedRole:
        return AccountText::lastUsed(mac.lastSeenAt, now());
    case CanSignOutRole:
        return !current;
    }
    return {};
}

QHash<int, QByteArray> DevicesModel::roleNames() const
{
    return { { MacIdRole, "macId" },
             { NameRole, "name" },
             { CurrentRole, "current" },
             { LastUsedRole, "lastUsed" },
             { CanSignOutRole, "canSignOut" } };
}

void DevicesModel::load()
{
    Tasks::start(loadNow(), "load the Macs signed in");
}

void DevicesModel::signOutMac(const QString &id)
{
    Tasks::start(signOutMacNow(id), "sign a Mac out");
}

QCoro::Task<> DevicesModel::loadNow()
{
    if (!m_session)
        co_return;
    QPointer<DevicesModel> self(this);
    const quint64 signOuts = m_signOuts;
    const std::optional<QString> token = m_session->session().bearer();
    QList<OtherMac> macs;
    try {
        macs = co_await API::devices(token);
    } catch (const std::exception &) {
        // A failed listing keeps the rows shown; the view says nothing.
        co_return;
    }
    // The model may have been destroyed during the request, so self is tested before a member is
    // read.
    if (!self || self->m_signOuts != signOuts)
        co_return;
    self->setMacs(macs);
}

// The id is taken by value because the coroutine still needs it after the caller's string may be
// gone.
QCoro::Task<> DevicesModel::signOutMacNow(QString id)
{
    if (!m_session)
        co_return;
    QPointer<DevicesModel> self(this);
    const std::optional<QString> token = m_session->session().bearer();
    try {
        co_await API::removeDevice(id, token);
    } catch (const std::exception &) {
        // Not reported: the reload shows whether the Mac is still signed in.
    }
    if (!self)
        co_return;
    // The reload follows a failed removal too, since the service's list settles what is shown.
    co_await self->loadNow();
}
