#pragma once

#include "placement.h"
#include "replyowner.h"
#include "uuidtext.h"

#include <QDir>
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
        , m_attempt(uuidText(id))
    {
    }
    ~Run() override
    {
        if (!m_resultFolder.isEmpty())
            QDir(m_resultFolder).removeRecursively();
    }

    QUuid id() const { return m_id; }
    // The id the local engine knows the run's current attempt by. A run that goes again
    // (without a file that failed) is a new attempt with an id of its own: what the page
    // still does for the failed one (a late output, its ended sink) cannot reach it.
    QString attempt() const { return m_attempt; }
    void newAttempt() { m_attempt = newUuidText(); }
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

    // The folder, made on first use and the user's alone from its making, where the
    // server's results wait until they are placed; it goes with the run. Empty when it
    // cannot be made.
    QString resultFolder()
    {
        if (m_resultFolder.isEmpty()) {
            const QString folder = QDir::temp().filePath(QStringLiteral("lm-result-") + newUuidText());
            if (QDir().mkpath(QDir::tempPath())
                && QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
                m_resultFolder = folder;
        }
        return m_resultFolder;
    }

    // Results this run moved among the user's files; a run cancelled while it places
    // takes them back, each only while its name still stands for the file placed.
    void addPlaced(const Placement::Placed &placed) { m_placed.append(placed); }
    QList<QUrl> placed() const
    {
        QList<QUrl> urls;
        for (const Placement::Placed &placed : m_placed)
            urls.append(placed.url);
        return urls;
    }
    void removePlaced()
    {
        for (const Placement::Placed &placed : std::as_const(m_placed))
            Placement::takeBack(placed);
        m_placed.clear();
    }

private:
    QUuid m_id;
    QString m_attempt;
    Phase m_phase = Phase::starting;
    bool m_cancelled = false;
    TransferAbort m_transfers;
    QList<Placement::Placed> m_placed;
    QString m_resultFolder;
};
