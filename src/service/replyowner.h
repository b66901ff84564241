#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <memory>

// Owns a reply for the life of one call: a call that ends early (an exception, a
// destroyed task) must not leave a transfer running that writes into freed state.
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const
    {
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
};
using ReplyOwner = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Hands the body a reply uploads to the reply itself. The network layer reads the body
// on queued events, and some are still pending after an abort: a body that went away
// with the calling frame would be read after it was freed, so it lives exactly as long
// as the reply does.
inline QNetworkReply *keepBody(QNetworkReply *reply, std::unique_ptr<QIODevice> body)
{
    body.release()->setParent(reply);
    return reply;
}

// What stops a caller's transfers at once: each reply tied to it is aborted when
// `abort()` is called, and one tied to it afterwards is aborted as soon as it starts.
// A call whose reply was aborted throws `APIError::offline`, like any cut transfer.
class TransferAbort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isAborted() const { return m_aborted; }
    void abort()
    {
        if (m_aborted)
            return;
        m_aborted = true;
        Q_EMIT aborted();
    }

    // Ties `reply` to `abort` (which may be null: nothing is tied then).
    static void tie(QNetworkReply *reply, const QPointer<TransferAbort> &abort)
    {
        if (!abort)
            return;
        if (abort->isAborted()) {
            reply->abort();
            return;
        }
        QObject::connect(abort.data(), &TransferAbort::aborted, reply, &QNetworkReply::abort);
    }

Q_SIGNALS:
    void aborted();

private:
    bool m_aborted = false;
};
