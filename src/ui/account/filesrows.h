#pragma once

#include "records.h"

#include <QCollatorSortKey>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <limits>
#include <optional>

// The My Files table as data: its rows, their order, their cells, and what the header,
// the status bar and the context menu say about them.
namespace FilesView {

struct Row {
    enum class Kind { folder, file };
    Kind kind = Kind::file;
    CloudFolder folder;
    CloudFile file;
    // Made once with the row, so that sorting never reads a date or collates a name again.
    qint64 addedMs = std::numeric_limits<qint64>::min();
    std::optional<QCollatorSortKey> nameKey;
    // Where the service listed the row (its folders, then its files): rows that compare
    // equal keep this order, whatever order they are sorted from.
    qsizetype place = 0;

    // "d-" or "f-" before the service's id, so that a folder and a file with equal ids
    // stay apart. Made with the row: the table, the selection and the menus ask for it
    // at every turn.
    QString id() const { return m_id; }
    QString name() const;
    // -1 for a folder.
    qint64 size() const;
    // Invalid (the distant past) for a folder and for a file without a readable date.
    QDateTime added() const;

    // The same row as the service tells it; the sort keys follow from it.
    bool operator==(const Row &other) const
    {
        return kind == other.kind && folder == other.folder && file == other.file;
    }

    static Row ofFolder(const CloudFolder &folder);
    static Row ofFile(const CloudFile &file);
    // The same, for a row made in place in a list.
    void setFolder(const CloudFolder &folder);
    void setFile(const CloudFile &file);

private:
    QString m_id;
};

enum class Column { name, size, added };

// The folders in the service's order, then the files.
QList<Row> rowsOf(const CloudPage &page);
// Stable: rows that compare equal keep the service's order (their `place`). Names
// compare as people read them: numbers by value, case ignored.
void sort(QList<Row> &rows, Column column, Qt::SortOrder order);

QString title(const std::optional<CloudPage> &page);
// Where the back button leads: the parent of the folder shown, or the top (none).
std::optional<QString> parentFolder(const std::optional<CloudPage> &page);

QString sizeCell(const Row &row);
QString addedCell(const Row &row);
// "1 GB of 5 GB used", "Nothing stored yet · 5 GB available".
QString quotaText(const CloudPage::Quota &quota);
QString uploadingText(int files);

// The picked rows: those of `rows` whose id is in `ids`, in table order.
QList<Row> picked(const QList<Row> &rows, const QSet<QString> &ids);
QList<CloudFile> filesOf(const QList<Row> &rows);

struct Menu {
    bool open = false;
    bool download = false;
};
Menu menuFor(const QList<Row> &picked);

}
