/*
 * Keeps this launch's runs and those of earlier launches together in one user default. The first
 * save before a restore reads the stored runs into `m_earlier`, since it is about to overwrite
 * them; takeEarlier then hands out that copy. After that the caller owns the earlier runs and must
 * pass them to save with its own.
 */
#include "recentrunsstore.h"

#include "userdefaults.h"

namespace {
const QString recentRunsKey = QStringLiteral("recentRuns");
}

RecentRunsStore::RecentRunsStore(UserDefaults &defaults)
    : m_defaults(defaults)
{
}

void RecentRunsStore::save(const QList<RecentRuns::Record> &records)
{
    QList<QByteArray> encoded;
    for (const RecentRuns::Record &record : records) {
        if (encoded.size() == maxRecords)
            break;
        encoded.append(RecentRuns::encodeRecord(record));
    }
    if (!m_restored) {
        // The earlier runs have not come back yet; they stay saved behind these.
        if (!m_earlier) {
            const QVariant stored = m_defaults.value(recentRunsKey);
            // Absent or unreadable data becomes an empty list, so it is read only once.
            m_earlier = RecentRuns::decode(stored.toByteArray()).value_or(QList<RecentRuns::Record>());
        }
        for (const RecentRuns::Record &record : std::as_const(*m_earlier)) {
            // With 38 new runs, two earlier ones are written, while `m_earlier` keeps them all.
            if (encoded.size() == maxRecords)
                break;
            encoded.append(RecentRuns::encodeRecord(record));
        }
    }
    m_defaults.setValue(recentRunsKey, RecentRuns::encode(encoded));
}

std::optional<QList<RecentRuns::Record>> RecentRunsStore::takeEarlier()
{
    if (m_restored)
        return std::nullopt;
    QList<RecentRuns::Record> records;
    if (m_earlier) {
        records = *m_earlier;
    } else {
        const QVariant stored = m_defaults.value(recentRunsKey);
        if (!stored.isValid())
            return std::nullopt;
        const auto decoded = RecentRuns::decode(stored.toByteArray());
        if (!decoded)
            return std::nullopt;
        records = *decoded;
    }
    m_restored = true;
    m_earlier.reset();
    return records;
}
