#pragma once

#include "updatefeed.h"
#include "updateprompt.h"
#include "urlopener.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

// A failure of an update cycle. Errors of the reader carry its own domain; the codes
// are fixed, so that callers can tell a check that found nothing from one that failed.
struct UpdateError {
    enum Code {
        feedUnreadable = 1000,
        noUpdate = 1001,
        feedUnreachable = 1002,
    };

    QString domain;
    int code = 0;
    QString message; // for the user

    bool operator==(const UpdateError &) const = default;
};

// Learns of new versions of the application from the service's update feed and tells
// the user. It never downloads, installs or runs anything: a found version leads to
// its download page in the browser.
//
// Like the delegate of an update framework, the application answers the reader's
// questions (feed address, channels, which offered update counts) and hears its
// notifications, through `Delegate`. The reader checks by itself only once started:
// soon after start, then once a day.
class UpdateFeedReader : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool automaticallyDownloadsUpdates READ automaticallyDownloadsUpdates WRITE
                   setAutomaticallyDownloadsUpdates NOTIFY automaticallyDownloadsUpdatesChanged)

public:
    static inline const QString errorDomain = QStringLiteral("lumaro.updates");

    class Delegate {
    public:
        enum class Choice {
            noValidUpdate, // the feed offers nothing valid, whatever its builds
            readersChoice, // the reader picks by build and channel (UpdateFeed::newest)
        };

        virtual ~Delegate() = default;

        // Questions, answered at once from settings and configuration.
        virtual QUrl feedURL() const = 0;
        virtual QSet<QString> allowedChannels() const = 0;
        virtual Choice bestValidUpdate(const QList<UpdateItem> &items) const = 0;
        // Whether a version found by a scheduled check is shown in a dialog, given
        // whether the application is in front; otherwise only the state learns of it.
        virtual bool showsScheduledUpdate(bool immediateFocus) const = 0;
        // The page a found version is downloaded from.
        virtual QUrl downloadPage(const UpdateItem &item) const = 0;

        // Notifications, in the order of a cycle: found (then will show, when a dialog
        // shows it) or not found, then finished, with the error that ended the cycle.
        virtual void didFindValidUpdate(const UpdateItem &item) = 0;
        virtual void willShowUpdate(const UpdateItem &item) = 0;
        virtual void didNotFindUpdate() = 0;
        virtual void didFinishUpdateCycle(const std::optional<UpdateError> &error) = 0;
    };

    // Runs `fire` once after `delay`. Tests pass one that keeps the call for later.
    using Schedule = std::function<void(std::chrono::milliseconds delay, std::function<void()> fire)>;

    struct Seams {
        Schedule schedule; // empty: a timer of the reader
        UrlOpener open; // empty: the desktop's browser
        std::function<bool()> inFocus; // empty: whether the application is active
    };

    static constexpr std::chrono::milliseconds firstCheckDelay = std::chrono::seconds(30);
    static constexpr std::chrono::milliseconds checkInterval = std::chrono::hours(24);

    explicit UpdateFeedReader(Seams seams = {}, QObject *parent = nullptr);
    ~UpdateFeedReader() override;

    void setDelegate(Delegate *delegate) { m_delegate = delegate; }

    // Starts the scheduled checks. A reader that was never started checks only when
    // asked to by the user, and then not at all (see canCheckForUpdates).
    void start();
    bool isStarted() const { return m_started; }

    bool canCheckForUpdates() const { return m_started && !m_inProgress; }
    bool sessionInProgress() const { return m_inProgress; }

    // A check the user asked for: its result is shown in the prompt.
    void checkForUpdates();
    // A check nobody watches: a found version is shown only when the delegate wants it.
    void checkInBackground();

    // Kept for the settings; nothing is ever downloaded by the reader.
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool on);
    // The same setting where no reader runs (tests, the Settings window before checks start).
    static bool storedAutomaticDownloads();
    static void storeAutomaticDownloads(bool on);

    // The dialog's state after a check the user started.
    UpdatePrompt *prompt() const { return m_prompt; }

Q_SIGNALS:
    void automaticallyDownloadsUpdatesChanged();

private:
    static QCoro::Task<> runCycle(QPointer<UpdateFeedReader> reader, bool userInitiated);
    void scheduleCheck(std::chrono::milliseconds delay);
    void finishCycle(bool userInitiated, const std::optional<UpdateItem> &found, std::optional<UpdateError> error);

    Seams m_seams;
    Delegate *m_delegate = nullptr;
    UpdatePrompt *m_prompt = nullptr;
    bool m_started = false;
    bool m_inProgress = false;
};
