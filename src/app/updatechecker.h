#pragma once

#include "updatefeedreader.h"
#include "updatestate.h"
#include "urlopener.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <QCoroTask>

// The application's side of the update checks: its own version check against the
// service, and the answers and reactions to the update feed reader. It fills the
// update state that the updater holds and the views read.
//
// The updater makes one with itself as the state and its feed reader as the
// controller, then calls start().
class UpdateChecker
    : public QObject
    , public UpdateFeedReader::Delegate {
    Q_OBJECT

public:
    UpdateChecker(UpdateState &state, UpdateFeedReader &controller, UrlOpener open = {}, QObject *parent = nullptr);
    ~UpdateChecker() override;

    // Starts the reader when the service is the production one (development and test
    // servers never get scheduled checks), then runs a first version check.
    void start();

    // Asks the reader for a check the user watches, or opens the download page when
    // the reader cannot check now.
    void checkForUpdates();
    // Stores the beta choice and lets the reader look again, unless it is busy.
    void setBeta(bool on);
    // The stored beta choice ("LMBetaChannel"), false when none was made.
    static bool betaChannel();
    static void storeBetaChannel(bool on);
    // The service's answer about this build; never fails towards its caller.
    QCoro::Task<> checkVersion();
    // Whether a version check started and has not ended yet.
    bool isCheckingVersion() const { return m_versionChecks > 0; }

    // What the version check asks for: "/api/app/version?channel=…[&app=pdf]".
    static QString versionPath();
    // The update feed's address, resolved against the base URL.
    static QUrl feedAddress();
    // Whether the base URL's host is the production host (the built-in origin's).
    static bool isProductionHost();
    // Whether an address from the service may be offered as the download page: https,
    // or http while the service itself is on this machine; never another scheme.
    static bool isUsableDownload(const QUrl &url);
    // Applies one version answer to `state`, as sent whatever its status. Returns
    // whether it was accepted (read, and for this edition).
    static bool applyVersionAnswer(const QByteArray &body, UpdateState &state);

    // Answers and reactions for the feed reader.
    QUrl feedURL() const override;
    QSet<QString> allowedChannels() const override;
    Choice bestValidUpdate(const QList<UpdateItem> &items) const override;
    bool showsScheduledUpdate(bool immediateFocus) const override;
    QUrl downloadPage(const UpdateItem &item) const override;
    void didFindValidUpdate(const UpdateItem &item) override;
    void willShowUpdate(const UpdateItem &item) override;
    void didNotFindUpdate() override;
    void didFinishUpdateCycle(const std::optional<UpdateError> &error) override;

private:
    // `checksWhenRequired`: whether a "required" answer asks the reader for a check the
    // user sees. The fallback after a failed cycle never does, or a feed that keeps
    // failing would be asked again and again.
    static QCoro::Task<> runVersionCheck(QPointer<UpdateChecker> checker, bool checksWhenRequired);

    UpdateState &m_state;
    UpdateFeedReader &m_controller;
    UrlOpener m_open;
    int m_versionChecks = 0;
};
