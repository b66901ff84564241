#pragma once

#include "replyowner.h"

#include <QFile>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>

// One run of a tool while its task carries it: where it stands, whether it was
// cancelled, the transfers it has under way and the result files it has placed. A
// cancel (by the user or because the app quits) aborts its transfers at once; the task
// then ends along its one way out and leaves no temporary file and no placed result of
// a cancelled run behind.
class Run : public QObject {
    Q_OBJECT
public:
    enum class Phase {
        starting, // waiting for the engine, choosing where to go
        local, // on the native video code or the local web engine
        uploading, // sending the inputs to the server
        polling, // waiting for the server job
        downloading,
        placing,
    };

    explicit Run(const QUuid &id, QObject *parent = nullptr)
        : QObject(parent)
        , m_id(id)
    {
    }

    QUuid id() const { return m_id; }
    Phase phase() const { return m_phase; }
    void setPhase(Phase phase) { m_phase = phase; }
    bool isCancelled() const { return m_cancelled; }
    // What its transfers are tied to.
    TransferAbort *transfers() { return &m_transfers; }

    void cancel()
    {
        m_cancelled = true;
        m_transfers.abort();
    }

    // Results this run moved among the user's files; a run cancelled while it places
    // takes them back.
    void addPlaced(const QUrl &url) { m_placed.append(url); }
    const QList<QUrl> &placed() const { return m_placed; }
    void removePlaced()
    {
        for (const QUrl &url : std::as_const(m_placed))
            QFile::remove(url.toLocalFile());
        m_placed.clear();
    }

private:
    QUuid m_id;
    Phase m_phase = Phase::starting;
    bool m_cancelled = false;
    TransferAbort m_transfers;
    QList<QUrl> m_placed;
};
