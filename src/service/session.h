#pragma once

#include "records.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

class Alarm;

// The signed-in state of the application: the account token that is the bearer of
// every service call, this computer's device id at the service, the account record and
// the last sign-in failure. It signs in through the browser with a code, a verifier and
// a state value, keeps the credentials in the secret store between launches, refreshes
// the account record every 900 seconds and signs out. Main-thread only.
class Session : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(std::optional<Me> me READ me NOTIFY meChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(std::optional<QString> bearer READ bearer NOTIFY bearerChanged)
    Q_PROPERTY(std::optional<QString> device READ device NOTIFY deviceChanged)
    // Whether a browser sign-in is under way; the pair itself never leaves the session.
    Q_PROPERTY(bool pending READ hasPending NOTIFY pendingChanged)

public:
    enum class State { signedOut, signingIn, signedIn };
    Q_ENUM(State)

    static constexpr std::chrono::seconds refreshInterval { 900 };

    // Starts reading the token and device id from the secret store; with a token the
    // session counts as signed in as soon as they are read, and loads the account
    // record. The refresh loop waits on `refreshAlarm` (a timer when none is given),
    // which the session takes over.
    explicit Session(Alarm *refreshAlarm = nullptr, QObject *parent = nullptr);
    // Waits for the secret store's calls still queued, so that a sign-out just before
    // quitting still removes the credentials.
    ~Session() override;

    State state() const { return m_state; }
    const std::optional<Me> &me() const { return m_me; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    std::optional<QString> bearer() const { return m_token; }
    const std::optional<QString> &device() const { return m_device; }
    bool hasPending() const { return m_pending.has_value(); }

    // The bearer, for callers that await it right before a request; once the stored
    // credentials have been read.
    QCoro::Task<std::optional<QString>> validToken();

public Q_SLOTS:
    // Opens the service's authorize page in the browser; the sign-in ends in handleCallback.
    void signIn();
    void cancelSignIn();

public:
    // Takes a URL exactly as the desktop handed it over. Anything that is not a
    // sign-in callback (see callbackURL) is ignored.
    QCoro::Task<> handleCallback(QString url);

    QCoro::Task<> refresh();
    QCoro::Task<> signOut();
    void forget();

    // The "auth" URL that a text stands for: this edition's own "auth" URL, or a link
    // to the service site's "authorized" page (in any of its languages) on the base URL's
    // origin, taken as the "auth" URL with the same query. Compared on the text as
    // given, since parsing would lower-case the scheme and host.
    static std::optional<QUrl> callbackURL(const QString &text);

    // The arguments of a launch or hand-over that are for the session, in order.
    static QStringList callbacksIn(const QStringList &arguments);

Q_SIGNALS:
    void stateChanged();
    void meChanged();
    void lastErrorChanged();
    void bearerChanged();
    void deviceChanged();
    void pendingChanged();
    // The stored credentials have been read (once, after construction).
    void credentialsRead();

private:
    struct Pending {
        QString verifier;
        QString state;
    };

    // The secret store answers over D-Bus and may wait for a password prompt, so its
    // calls run on m_secrets, never on the interface thread. m_secrets has one thread,
    // so they run in the order they were made: a read sees every write made before it.
    QCoro::Task<std::optional<QString>> readItem(QString account);
    void writeItem(std::optional<QString> value, QString account);
    QCoro::Task<> readStoredCredentials();
    QCoro::Task<> untilCredentialsRead();
    // Hands a token that nobody will use back to the service.
    static QCoro::Task<> revoke(QString token);

    QCoro::Task<> refreshLoopTurn();
    void setState(State state);
    void setMe(const std::optional<Me> &me);
    void setLastError(const std::optional<QString> &error);
    void setToken(const std::optional<QString> &token);
    void setDevice(const std::optional<QString> &device);
    void setPending(const std::optional<Pending> &pending);
    State stateByAccount() const;

    Alarm *m_alarm = nullptr;
    State m_state = State::signedOut;
    std::optional<Me> m_me;
    std::optional<QString> m_lastError;
    std::optional<QString> m_token;
    std::optional<QString> m_device;
    std::optional<Pending> m_pending;
    bool m_credentialsRead = false;
    // Counts the sign-outs, so that stored credentials read before one are not taken up after it.
    quint64 m_signOuts = 0;
    // Counts the sign-ins started, cancelled or left by a sign-out: a token exchange
    // counts only when it is still the latest.
    quint64 m_signInAttempt = 0;
    QThreadPool m_secrets;
};
