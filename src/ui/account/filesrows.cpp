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
    if (kind == Kind::folder || !file.createdAt)
        return QDateTime();
    return parseISODate(*file.createdAt).value_or(QDateTime());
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
    return row;
}

QList<Row> FilesView::rowsOf(const CloudPage &page)
{
    QList<Row> rows;
    rows.reserve(page.folders.size() + page.files.size());
    for (const CloudFolder &folder : page.folders)
        rows.append(Row::ofFolder(folder));
    for (const CloudFile &file : page.files)
        rows.append(Row::ofFile(file));
    return rows;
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

void FilesView::sort(QList<Row> &rows, Column column, Qt::SortOrder order)
{
    const bool ascending = order == Qt::AscendingOrder;
    switch (column) {
    case Column::name: {
        const QCollator collator = nameCollator();
        // Each name's sort key is made once, not at every comparison.
        QList<std::pair<QCollatorSortKey, qsizetype>> keys;
        keys.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            keys.append({ collator.sortKey(rows.at(i).name()), i });
        std::stable_sort(keys.begin(), keys.end(), [ascending](const auto &a, const auto &b) {
            const int c = a.first.compare(b.first);
            return ascending ? c < 0 : c > 0;
        });
        QList<Row> sorted;
        sorted.reserve(rows.size());
        for (const auto &key : keys)
            sorted.append(std::move(rows[key.second]));
        rows = std::move(sorted);
        return;
    }
    case Column::size:
        std::stable_sort(rows.begin(), rows.end(), [ascending](const Row &a, const Row &b) {
            return ascending ? a.size() < b.size() : a.size() > b.size();
        });
        return;
    case Column::added: {
        // The distant past sorts before every date.
        const auto key = [](const Row &row) {
            const QDateTime date = row.added();
            return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        };
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const Row &a, const Row &b) { return ascending ? key(a) < key(b) : key(a) > key(b); });
        return;
    }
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
