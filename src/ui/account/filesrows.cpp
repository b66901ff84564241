#include "filesrows.h"

#include "config.h"
#include "filekinds.h"
#include "files.h"
#include "texts.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <limits>

using namespace FilesView;

QString Row::id() const
{
    return kind == Kind::folder ? QStringLiteral("d-") + folder.id : QStringLiteral("f-") + file.id;
}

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
    if (addedMs == std::numeric_limits<qint64>::min())
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(addedMs, Qt::UTC);
}

Row Row::ofFolder(const CloudFolder &folder)
{
    Row row;
    row.kind = Kind::folder;
    row.folder = folder;
    return row;
}

Row Row::ofFile(const CloudFile &file)
{
    Row row;
    row.kind = Kind::file;
    row.file = file;
    if (file.createdAt) {
        if (const std::optional<QDateTime> date = parseISODate(*file.createdAt))
            row.addedMs = date->toMSecsSinceEpoch();
    }
    return row;
}

namespace {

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
    for (const CloudFolder &folder : page.folders)
        rows.append(Row::ofFolder(folder));
    for (const CloudFile &file : page.files)
        rows.append(Row::ofFile(file));
    const QCollator collator = nameCollator();
    for (Row &row : rows)
        row.nameKey = std::make_shared<const QCollatorSortKey>(collator.sortKey(row.name()));
    return rows;
}

void FilesView::sort(QList<Row> &rows, Column column, Qt::SortOrder order)
{
    const bool ascending = order == Qt::AscendingOrder;
    switch (column) {
    case Column::name: {
        std::optional<QCollator> collator;
        for (Row &row : rows) {
            if (row.nameKey)
                continue;
            if (!collator)
                collator = nameCollator();
            row.nameKey = std::make_shared<const QCollatorSortKey>(collator->sortKey(row.name()));
        }
        std::stable_sort(rows.begin(), rows.end(), [ascending](const Row &a, const Row &b) {
            const int c = a.nameKey->compare(*b.nameKey);
            return ascending ? c < 0 : c > 0;
        });
        return;
    }
    case Column::size:
        std::stable_sort(rows.begin(), rows.end(), [ascending](const Row &a, const Row &b) {
            return ascending ? a.size() < b.size() : a.size() > b.size();
        });
        return;
    case Column::added:
        // The distant past (the lowest key) sorts before every date.
        std::stable_sort(rows.begin(), rows.end(), [ascending](const Row &a, const Row &b) {
            return ascending ? a.addedMs < b.addedMs : a.addedMs > b.addedMs;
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
    if (page && page->path && page->path->size() >= 2)
        return page->path->at(page->path->size() - 2).id;
    return std::nullopt;
}

QString FilesView::sizeCell(const Row &row)
{
    if (row.kind == Row::Kind::folder || row.file.size < 0)
        return QStringLiteral("—");
    return byteCountText(row.file.size);
}

QString FilesView::addedCell(const Row &row)
{
    const QDateTime date = row.added();
    if (!date.isValid())
        return QString();
    return QLocale(interfaceLanguage()).toString(date.toLocalTime(), QLocale::ShortFormat);
}

QString FilesView::quotaText(const CloudPage::Quota &quota)
{
    if (quota.used == 0)
        return Texts::tr("Nothing stored yet · %1 available").arg(binaryByteCountText(quota.limit));
    return Texts::tr("%1 of %2 used").arg(binaryByteCountText(quota.used), binaryByteCountText(quota.limit));
}

QString FilesView::uploadingText(int files)
{
    return Texts::tr("Uploading %1…").arg(files);
}

QList<Row> FilesView::picked(const QList<Row> &rows, const QSet<QString> &ids)
{
    QList<Row> out;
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

Menu FilesView::menuFor(const QList<Row> &picked)
{
    Menu menu;
    menu.open = picked.size() == 1 && picked.first().kind == Row::Kind::folder;
    menu.download
        = std::any_of(picked.begin(), picked.end(), [](const Row &row) { return row.kind == Row::Kind::file; });
    return menu;
}
