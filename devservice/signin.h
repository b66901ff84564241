#pragma once

#include "devservice.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// The service's browser sign-in: the authorize page with its "Allow" button, the
// site's landing page for sign-in links, the code-for-token exchange and sign-out.
// A code is good once, for a short while, and only with the verifier whose digest
// was sent as the challenge.
class SignIn {
public:
    using Request = DevService::Request;
    using Answer = DevService::Answer;

    // Milliseconds on a monotonic clock; tests move it to age the codes.
    using Clock = std::function<qint64()>;

    static constexpr qint64 codeLifetimeMs = 5 * 60 * 1000;

    SignIn();

    // The answer for a sign-in route, or nothing when the request is for another route.
    std::optional<Answer> answer(const Request &request, DevService &service);

    void setClock(Clock clock);

    // Codes handed out and not yet used or expired.
    int pendingCodes() const;

    // base64url without padding of the SHA-256 digest of the verifier's UTF-8 text.
    static QString challengeOf(const QString &verifier);

private:
    struct Code {
        QString challenge;
        qint64 issuedAt = 0;
    };

    Answer authorizePage(const Request &request, bool french) const;
    Answer allow(const Request &request);
    Answer landingPage(const Request &request, bool french) const;
    Answer token(const Request &request, DevService &service);
    Answer signOut(const Request &request, DevService &service);
    void dropExpired();

    Clock m_clock;
    QHash<QString, Code> m_codes;
    int m_devices = 0;
};
