#pragma once

#include "recentruns.h"

#include <QList>

#include <optional>

class UserDefaults;

// Where finished runs are kept between launches: the "recentRuns" user default. The
// runs saved before this launch come back once, when the catalogue is there to give
// them their tools; until then a save keeps them behind this launch's runs.
class RecentRunsStore {
public:
    static constexpr qsizetype maxRecords = 40;

    explicit RecentRunsStore(UserDefaults &defaults);

    // Saves the finished runs of this launch (newest first), at most `maxRecords` with
    // the earlier ones that have not come back yet.
    void save(const QList<RecentRuns::Record> &records);

    // The runs saved before this launch, once: nothing when there are none or they do
    // not read (a later call then tries again), and nothing after the first success.
    std::optional<QList<RecentRuns::Record>> takeEarlier();
    bool restored() const { return m_restored; }

private:
    UserDefaults &m_defaults;
    bool m_restored = false;
    std::optional<QList<RecentRuns::Record>> m_earlier;
};
