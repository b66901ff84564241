#pragma once

#include "keyedlist.h"
#include "records.h"

#include <QDateTime>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

#include "sessionview.h"

// The Macs signed in to the account, keyed by their id, in the service's order, as the
// Settings window's list and the account screen show them. Loaded by the view when it
// appears, when an account signs in while it is shown, and after each sign-out of a Mac;
// emptied when the account signs out, and an answer that was asked for before a
// sign-out is dropped.
class DevicesModel : public KeyedList<OtherMac> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SessionView *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { MacIdRole = Qt::UserRole + 1, NameRole, CurrentRole, LastUsedRole, CanSignOutRole };
    Q_ENUM(Role)

    explicit DevicesModel(QObject *parent = nullptr);

    SessionView *session() const { return m_session; }
    void setSession(SessionView *session);
    int count() const { return rowCount(); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Seam: the present moment that "Last used" is told against.
    std::function<QDateTime()> now = [] {
        return QDateTime::currentDateTime();
    };

    Q_INVOKABLE void load();
    Q_INVOKABLE void signOutMac(const QString &id);
    QCoro::Task<> loadNow();
    QCoro::Task<> signOutMacNow(QString id);

signals:
    void sessionChanged();
    void countChanged();

protected:
    QString keyOf(const OtherMac &mac) const override { return mac.id; }

private:
    void sessionStateChanged();
    void setMacs(const QList<OtherMac> &macs);

    QPointer<SessionView> m_session;
    // Counts the sign-outs: an answer asked for before one is not shown.
    quint64 m_signOuts = 0;
};
