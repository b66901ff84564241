#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class Session;

// The session as the views read it: its state as a number, the account record as a
// plain object, and sign-in and sign-out that start their work and return.
class SessionView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model hands out the session's view")
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(QVariant me READ me NOTIFY meChanged)
    // The last sign-in failure, as the session words it; empty when there is none.
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)

public:
    explicit SessionView(Session &session, QObject *parent = nullptr);

    // The session itself, for the C++ side of the views that call the service.
    Session &session() const { return m_session; }

    int state() const;
    // {user: {id, name, email, image, plan}, limits: {maxMb}, links: {account, support}}, or null.
    QVariant me() const;
    QString lastError() const;

    Q_INVOKABLE void signIn();
    Q_INVOKABLE void signOut();
    // Gives up the browser sign-in under way; a late answer from the browser is ignored.
    Q_INVOKABLE void cancelSignIn();

Q_SIGNALS:
    void stateChanged();
    void meChanged();
    void lastErrorChanged();

private:
    Session &m_session;
};
