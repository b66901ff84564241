#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

// One running instance per edition and user. The first launch listens on a local
// socket in the user's runtime folder; a later launch of the same edition hands it its
// arguments and working folder instead of starting a second app, and exits.
//
// On the wire: a 4-byte big-endian length, then that many bytes of a JSON object
// {"arguments": [text, ...], "workingFolder": text}; the receiver answers one byte
// (1) once it has taken the message. Anything else is dropped unanswered.
class Handoff : public QObject {
    Q_OBJECT

public:
    struct Message {
        QStringList arguments;
        QString workingFolder;

        bool operator==(const Message &) const = default;
    };

    enum class Outcome {
        listening, // this is the running instance now
        delivered, // a running instance took the message
        failed, // a running instance was found but did not take the message
        alone, // no usable runtime folder: run without a hand-over
    };

    static constexpr qsizetype maxMessageSize = 256 * 1024;
    static constexpr int maxConnections = 8;

    explicit Handoff(QString edition, QObject *parent = nullptr);
    ~Handoff() override;

    // Hands the message to a running instance of this edition, or else starts listening.
    Outcome claim(const Message &message);

    // The socket of an edition in the runtime folder, or nothing when that folder is
    // missing, not a folder, not the user's own or open to others.
    static std::optional<QString> socketPath(const QString &edition);

    // The whole frame, length included; nothing when it would be over the size limit.
    static std::optional<QByteArray> encode(const Message &message);
    // The JSON part of a frame, read strictly.
    static std::optional<Message> decode(const QByteArray &json);

Q_SIGNALS:
    void received(const QStringList &arguments, const QString &workingFolder);

private:
    // Nothing when no app listens there.
    std::optional<Outcome> deliver(const QString &path, const std::optional<QByteArray> &frame);
    bool listen(const QString &path);
    void accept();
    void readFrom(QLocalSocket *socket);

    QString m_edition;
    QLocalServer *m_server = nullptr;
    // What each open connection has sent so far.
    QHash<QLocalSocket *, QByteArray> m_buffers;
};
