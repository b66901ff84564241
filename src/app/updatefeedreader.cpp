/*
 * Runs update checks one at a time, either on a timer or at the user's request. Both entry points
 * set m_inProgress and start runCycle(), which fetches the feed, parses it, asks the delegate and
 * passes the outcome to finishCycle(). That clears the flag, notifies the delegate and fills the
 * prompt when the result is to be seen. The delegate has to be set before a check begins, since a
 * cycle without one ends silently. A cycle suspends on the network, so the reader may be destroyed
 * in the middle of it.
 */
#include "updatefeedreader.h"

#include "api.h"
#include "config.h"
#include "replyowner.h"
#include "tasks.h"
#include "texts.h"
#include "userdefaults.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <QCoroNetworkReply>

#include <memory>

Q_LOGGING_CATEGORY(lcUpdates, "lumaro.updates", QtWarningMsg)

namespace {

// In milliseconds, as setTransferTimeout() takes it. It limits the time without any bytes
// transferred, not the whole download.
constexpr int feedTimeout = 60 * 1000;
const QString autoDownloadKey = QStringLiteral("LMAutomaticallyDownloadsUpdates");

UpdateError readerError(UpdateError::Code code)
{
    QString message;
    switch (code) {
    case UpdateError::feedUnreachable:
        message = Texts::tr("The update service can't be reached. Check your internet connection and try again.");
        break;
    case UpdateError::feedUnreadable:
        message = Texts::tr("The update information couldn't be read. Try again later.");
        break;
    case UpdateError::noUpdate:
        message = Texts::tr("Lumaro %1 is the newest version available.").arg(appVersion());
        break;
    }
    return UpdateError { UpdateFeedReader::errorDomain, code, message };
}

}

UpdateFeedReader::UpdateFeedReader(Seams seams, QObject *parent)
    : QObject(parent)
    , m_seams(std::move(seams))
{
    // Empty seams are filled in before the prompt is made, because the prompt takes its own copy
    // of the opener.
    if (!m_seams.open)
        m_seams.open = systemUrlOpener();
    if (!m_seams.inFocus)
        m_seams.inFocus = [] {
            return QGuiApplication::applicationState() == Qt::ApplicationActive;
        };
    m_prompt = new UpdatePrompt(m_seams.open, this);
}

UpdateFeedReader::~UpdateFeedReader() = default;

void UpdateFeedReader::start()
{
    // A second start would set off a second chain of daily checks, as each firing plans its
    // successor.
    if (m_started)
        return;
    m_started = true;
    scheduleCheck(firstCheckDelay);
}

void UpdateFeedReader::scheduleCheck(std::chrono::milliseconds delay)
{
    // A schedule function from outside may keep the call longer than the reader lives, so the
    // lambda holds a guarded pointer instead of relying on `this`.
    const QPointer<UpdateFeedReader> self(this);
    auto fire = [self] {
        if (!self)
            return;
        // A day later, whatever this check finds: the next one is already planned.
        self->scheduleCheck(checkInterval);
        // Does nothing while another cycle runs; that day's check is then dropped, not postponed.
        self->checkInBackground();
    };
    if (m_seams.schedule)
        m_seams.schedule(delay, std::move(fire));
    else
        QTimer::singleShot(delay, this, std::move(fire));
}

void UpdateFeedReader::checkForUpdates()
{
    if (!canCheckForUpdates())
        return;
    // Set before the coroutine starts, so that a second request is refused while this one waits
    // for the network. Each way out of runCycle() with the reader still alive has to clear it, or
    // no further check could start.
    m_inProgress = true;
    Tasks::start(runCycle(QPointer<UpdateFeedReader>(this), true), "check for updates");
}

void UpdateFeedReader::checkInBackground()
{
    if (!m_started || m_inProgress)
        return;
    m_inProgress = true;
    Tasks::start(runCycle(QPointer<UpdateFeedReader>(this), false), "check for updates in the background");
}

bool UpdateFeedReader::storedAutomaticDownloads()
{
    return UserDefaults::shared().value(autoDownloadKey).toBool();
}

void UpdateFeedReader::storeAutomaticDownloads(bool on)
{
    UserDefaults::shared().setValue(autoDownloadKey, on);
}

bool UpdateFeedReader::automaticallyDownloadsUpdates() const
{
    return storedAutomaticDownloads();
}

void UpdateFeedReader::setAutomaticallyDownloadsUpdates(bool on)
{
    if (on == automaticallyDownloadsUpdates())
        return;
    storeAutomaticDownloads(on);
    Q_EMIT automaticallyDownloadsUpdatesChanged();
}

QCoro::Task<> UpdateFeedReader::runCycle(QPointer<UpdateFeedReader> reader, bool userInitiated)
{
    // Static, with a guarded pointer for the reader, so that the coroutine can outlive it and
    // notice.
    if (!reader || !reader->m_delegate) {
        if (reader)
            reader->m_inProgress = false;
        co_return;
    }
    QNetworkRequest request(reader->m_delegate->feedURL());
    request.setTransferTimeout(feedTimeout);
    ReplyOwner reply(API::network().get(request));
    co_await qCoro(reply.get()).waitForFinished();
    // The reader may have been destroyed during the wait; none of its members may be touched
    // before this test.
    if (!reader)
        co_return;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status is missing when no HTTP response arrived, as after a failed connection or a
    // timeout. That and any status outside 200 to 299 count as unreachable.
    if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299) {
        qCDebug(lcUpdates) << "feed" << reply->url().path() << "failed:" << status << reply->errorString();
        reader->finishCycle(userInitiated, std::nullopt, readerError(UpdateError::feedUnreachable));
        co_return;
    }
    const std::optional<QList<UpdateItem>> items = UpdateFeed::parse(reply->readAll());
    if (!items) {
        reader->finishCycle(userInitiated, std::nullopt, readerError(UpdateError::feedUnreadable));
        co_return;
    }

    // The delegate may have gone while the feed was read.
    if (!reader->m_delegate) {
        reader->m_inProgress = false;
        co_return;
    }
    std::optional<UpdateItem> found;
    // With noValidUpdate `found` stays empty, so the cycle ends with noUpdate just as when
    // newest() finds no higher build.
    if (reader->m_delegate->bestValidUpdate(*items) == Delegate::Choice::readersChoice)
        found = UpdateFeed::newest(*items, reader->m_delegate->allowedChannels(), UpdateFeed::buildNumber(appBuild()));
    // Either an item or an error is passed on, never both and never neither.
    reader->finishCycle(userInitiated, found, found ? std::nullopt : std::optional(readerError(UpdateError::noUpdate)));
}

void UpdateFeedReader::finishCycle(bool userInitiated, const std::optional<UpdateItem> &found,
                                   std::optional<UpdateError> error)
{
    // The delegate may start the next check from the last notification.
    m_inProgress = false;
    Delegate *delegate = m_delegate;
    if (!delegate)
        return;
    if (found) {
        delegate->didFindValidUpdate(*found);
        // A check the user started is shown without asking the delegate or looking at the focus.
        if (userInitiated || delegate->showsScheduledUpdate(m_seams.inFocus())) {
            delegate->willShowUpdate(*found);
            m_prompt->showFound(found->displayVersion, delegate->downloadPage(*found));
        }
    } else if (error && error->code == UpdateError::noUpdate) {
        delegate->didNotFindUpdate();
        if (userInitiated)
            m_prompt->showUpToDate();
    } else if (error && userInitiated) {
        // A failed scheduled check leaves the prompt alone; only the delegate hears of it, through
        // the call below.
        m_prompt->showFailed(error->message);
    }
    delegate->didFinishUpdateCycle(error);
}
