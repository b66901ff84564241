#pragma once

#include "joblistmodel.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AppModel;

// The Recent page: every run the runner holds, newest first, the tools used lately
// while there is none, and the start time of each run in the interface language.
class RecentPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(JobListModel *jobs READ jobs CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool canClear READ canClear NOTIFY changed)
    Q_PROPERTY(QVariantList recentTools READ recentTools NOTIFY changed)

public:
    using Clock = std::function<QDateTime()>;

    explicit RecentPageModel(QObject *parent = nullptr);
    explicit RecentPageModel(AppModel &model, QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }

    JobListModel *jobs() const { return m_jobs; }
    bool empty() const { return m_empty; }
    // Some run is finished, so clearing the history would remove something.
    bool canClear() const { return m_canClear; }
    // The first six tools used lately, as the views' tool objects.
    QVariantList recentTools() const { return m_recentTools; }

    // "9:05 AM" today, "16 Dec 2026, 9:05 AM" on another day.
    Q_INVOKABLE QString startTime(const QDateTime &started) const;
    Q_INVOKABLE void clearHistory();
    // A card's header: the tool's page, with the deck's files when it holds none yet.
    Q_INVOKABLE void openTool(const QString &slug);
    // A run's row: "Cancel" while it goes on, "Open" and "Show in Finder" on a result.
    Q_INVOKABLE void cancelJob(const QString &id);
    // The tool of a card's header as the views' tool object; null when the catalogue
    // no longer holds it.
    Q_INVOKABLE QVariant toolOf(const QString &slug) const;
    Q_INVOKABLE void openResult(const QUrl &file);
    Q_INVOKABLE void revealResult(const QUrl &file);

Q_SIGNALS:
    void changed();

private:
    void refresh();

    AppModel *m_model = nullptr;
    JobListModel *m_jobs = nullptr;
    Clock m_clock;
    bool m_empty = true;
    bool m_canClear = false;
    QVariantList m_recentTools;
};
