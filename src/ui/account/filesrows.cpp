/*
 * Turns a cloud listing into table rows, orders them, and words the cells, header and menu drawn
 * from them. rowsOf builds the rows together with their sort keys, sort rearranges that list in
 * place, and the cell functions only read the finished rows. The id, the date key and the cleared
 * name key are set with the folder or file by setFolder and setFile, so a row's contents are best
 * replaced through these. The place is assigned by rowsOf alone.
 */
#include "filesrows.h"

#include "config.h"
#include "filekinds.h"
#include "files.h"
#include "texts.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

using namespace FilesView;

QString Row::name() const
{
    return kind == Kind::folder ? folder.name : file.name;
}

qint64 Row::size() const
{
    return kind == Kind::folder ? -1 : file.size;
}

QDateTime Row::added() const
{
    // The lowest qint64 stands for no date and is answered with a null QDateTime, so that the
    // validity test in addedCell leaves the cell empty.
    if (addedMs == std::numeric_limits<qint64>::min())
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(addedMs, Qt::UTC);
}

Row Row::ofFolder(const CloudFolder &folder)
{
    Row row;
    row.setFolder(folder);
    return row;
}

Row Row::ofFile(const CloudFile &file)
{
    Row row;
    row.setFile(file);
    return row;
}

// The file half and both sort keys are reset, so a row used again for another item keeps nothing
// of the old one that operator== or sort could still see. `place` stays as it was.
void Row::setFolder(const CloudFolder &folder)
{
    kind = Kind::folder;
    this->folder = folder;
    file = CloudFile();
    addedMs = std::numeric_limits<qint64>::min();
    nameKey.reset();
    m_id = QStringLiteral("d-") + folder.id;
}

void Row::setFile(const CloudFile &file)
{
    kind = Kind::file;
    folder = CloudFolder();
    this->file = file;
    addedMs = std::numeric_limits<qint64>::min();
    // A missing createdAt and one that cannot be parsed both leave the lowest key, so such files
    // tie with the folders in the added column.
    if (file.createdAt) {
        if (const std::optional<QDateTime> date = parseISODate(*file.createdAt))
            addedMs = date->toMSecsSinceEpoch();
    }
    nameKey.reset();
    m_id = QStringLiteral("f-") + file.id;
}

namespace {

// Sort keys compare soundly only when their collators are set up alike, so rowsOf and sort both
// take theirs from here. Numeric mode puts "img2" before "img10".
QCollator nameCollator()
{
    // The C locale collates byte by byte and ignores the numeric mode.
    QLocale locale(interfaceLanguage());
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

}

QList<Row> FilesView::rowsOf(const CloudPage &page)
{
    QList<Row> rows;
    rows.reserve(page.folders.size() + page.files.size());
    const QCollator collator = nameCollator();
    for (const CloudFolder &folder : page.folders) {
        Row &row = rows.emplaceBack();
        row.setFolder(folder);
        row.nameKey = collator.sortKey(folder.name);
        // The row is already in the list, hence the minus one. Files count on from the folders:
        // after two folders the first file gets place 2.
        row.place = rows.size() - 1;
    }
    for (const CloudFile &file : page.files) {
        Row &row = rows.emplaceBack();
        row.setFile(file);
        row.nameKey = collator.sortKey(file.name);
        row.place = rows.size() - 1;
    }
    return rows;
}

namespace {

// Stable, and without a second list: the order is found over positions, then each
// cycle of the permutation is walked with one row held aside, so every row moves about
// once instead of at every step of the sort. A listing of thousands of rows spends more
// on moving and touching rows than on comparing them.
template<typename Less> void sortRows(QList<Row> &rows, Less less)
{
    const QList<Row> &read = rows;
    // order[i] is the old position of the row that belongs at i.
    std::vector<qsizetype> order(size_t(read.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&read, &less](qsizetype a, qsizetype b) { return less(read.at(a), read.at(b)); });
    std::vector<bool> placed(order.size(), false);
    for (qsizetype start = 0; start < qsizetype(order.size()); ++start) {
        // A row that already stands right, or a position filled by an earlier cycle, starts no new
        // cycle.
        if (placed[size_t(start)] || order[size_t(start)] == start) {
            placed[size_t(start)] = true;
            continue;
        }
        // Rows A B C with the order 2, 0, 1: A is held, C goes to 0, B to 2, and the held A to 1,
        // which gives C A B. The row must be held because the first step overwrites its position.
        Row held = std::move(rows[start]);
        for (qsizetype to = start;;) {
            const qsizetype from = order[size_t(to)];
            placed[size_t(to)] = true;
            if (from == start) {
                rows[to] = std::move(held);
                break;
            }
            rows[to] = std::move(rows[from]);
            to = from;
        }
    }
}

}

// Ties go by ascending place in both directions, so turning the order round does not turn equal
// rows round.
void FilesView::sort(QList<Row> &rows, Column column, Qt::SortOrder order)
{
    const bool ascending = order == Qt::AscendingOrder;
    switch (column) {
    case Column::name: {
        // Rows from rowsOf bring their keys, so a collator is built only when some row lacks one.
        // After this loop every row has a key, which the comparison below relies on when it
        // dereferences them.
        std::optional<QCollator> collator;
        for (Row &row : rows) {
            if (row.nameKey)
                continue;
            if (!collator)
                collator = nameCollator();
            row.nameKey = collator->sortKey(row.name());
        }
        sortRows(rows, [ascending](const Row &a, const Row &b) {
            const int c = a.nameKey->compare(*b.nameKey);
            if (c != 0)
                return ascending ? c < 0 : c > 0;
            return a.place < b.place;
        });
        return;
    }
    // Folders count as -1: ascending order puts them before files of 0 bytes or more, descending
    // order after them.
    case Column::size:
        sortRows(rows, [ascending](const Row &a, const Row &b) {
            if (a.size() != b.size())
                return ascending ? a.size() < b.size() : a.size() > b.size();
            return a.place < b.place;
        });
        return;
    case Column::added:
        // The distant past (the lowest key) sorts before every date.
        sortRows(rows, [ascending](const Row &a, const Row &b) {
            if (a.addedMs != b.addedMs)
                return ascending ? a.addedMs < b.addedMs : a.addedMs > b.addedMs;
            return a.place < b.place;
        });
        return;
    }
}

QString FilesView::title(const std::optional<CloudPage> &page)
{
    if (page && page->path && !page->path->isEmpty())
        return page->path->last().name;
    return Texts::tr("My files");
}

std::optional<QString> FilesView::parentFolder(const std::optional<CloudPage> &page)
{
    // The path ends with the folder shown, so its parent is the entry before the last: for A, B, C
    // it is B. A path of one entry leads back to the top.
    if (page && page->path && page->path->size() >= 2)
        return page->path->at(page->path->size() - 2).id;
    return std::nullopt;
}

QString FilesView::sizeCell(const Row &row)
{
    // A file with a negative size gets the same dash as a folder.
    if (row.kind == Row::Kind::folder || row.file.size < 0)
        return QStringLiteral("—");
    return byteCountText(row.file.size);
}

QString FilesView::addedCell(const Row &row)
{
    const QDateTime date = row.added();
    if (!date.isValid())
        return QString();
    // The abbreviated date (the language's long date without its weekday, months
    // shortened) with the short time: "Dec 17, 2026 at 12:13 PM".
    const QLocale locale(interfaceLanguage());
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    // Takes the weekday with the commas and blanks after it: "dddd, MMMM d, yyyy" becomes "MMMM d,
    // yyyy". A blank left at either end is trimmed below.
    static const QRegularExpression weekday(QStringLiteral("d{4}[,\\s]*"));
    pattern.remove(weekday);
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    // The key is in UTC; the conversion comes before the date and time are split, since the local
    // day may differ.
    const QDateTime local = date.toLocalTime();
    return Texts::tr("%1 at %2")
        .arg(locale.toString(local.date(), pattern.trimmed()), locale.toString(local.time(), QLocale::ShortFormat));
}

QString FilesView::quotaText(const CloudPage::Quota &quota)
{
    if (quota.used == 0)
        return Texts::tr("Nothing stored yet · %1 available").arg(binaryByteCountText(quota.limit));
    return Texts::tr("%1 of %2 used").arg(binaryByteCountText(quota.used), binaryByteCountText(quota.limit));
}

QString FilesView::uploadingText(int files)
{
    // The number also picks the plural form in the translation.
    return Texts::tr("Uploading %n…", nullptr, files);
}

QList<Row> FilesView::picked(const QList<Row> &rows, const QSet<QString> &ids)
{
    QList<Row> out;
    // Walks the rows and not the set, because a QSet has no order and may hold ids that match no
    // row.
    for (const Row &row : rows) {
        if (ids.contains(row.id()))
            out.append(row);
    }
    return out;
}

QList<CloudFile> FilesView::filesOf(const QList<Row> &rows)
{
    QList<CloudFile> files;
    for (const Row &row : rows) {
        if (row.kind == Row::Kind::file)
            files.append(row.file);
    }
    return files;
}

// One folder alone can be opened. A single file among the picked rows is enough for download, even
// beside folders, which filesOf drops. An empty pick leaves both off.
Menu FilesView::menuFor(const QList<Row> &picked)
{
    Menu menu;
    menu.open = picked.size() == 1 && picked.first().kind == Row::Kind::folder;
    menu.download
        = std::any_of(picked.begin(), picked.end(), [](const Row &row) { return row.kind == Row::Kind::file; });
    return menu;
}
