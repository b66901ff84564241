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

public:
    explicit SessionView(Session &session, QObject *parent = nullptr);

    int state() const;
    // {user: {id, name, email, image, plan}, links: {account, support}}, or null.
    QVariant me() const;

    Q_INVOKABLE void signIn();
    Q_INVOKABLE void signOut();

Q_SIGNALS:
    void stateChanged();
    void meChanged();

private:
    Session &m_session;
};
