#include "filesrowsmodel.h"

#include <QMimeDatabase>

using FilesView::Row;

QVariant FilesRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_items.at(index.row());
    switch (role) {
    case RowIdRole:
        return row.id();
    case IsFolderRole:
        return row.kind == Row::Kind::folder;
    case Qt::DisplayRole:
    case NameRole:
        return row.name();
    case SizeTextRole:
        return FilesView::sizeCell(row);
    case AddedTextRole:
        return FilesView::addedCell(row);
    case MimeTypeRole: {
        if (row.kind == Row::Kind::folder)
            return QStringLiteral("inode/directory");
        // The type the service names, else the one of the name's extension.
        const QMimeDatabase types;
        const QMimeType named = types.mimeTypeForName(row.file.type);
        if (named.isValid())
            return named.name();
        return types.mimeTypeForFile(row.file.name, QMimeDatabase::MatchExtension).name();
    }
    case SelectedRole:
        return m_selection.contains(row.id());
    }
    return {};
}

QHash<int, QByteArray> FilesRowsModel::roleNames() const
{
    return { { RowIdRole, "rowId" },       { IsFolderRole, "isFolder" },   { NameRole, "name" },
             { SizeTextRole, "sizeText" }, { AddedTextRole, "addedText" }, { MimeTypeRole, "mimeType" },
             { SelectedRole, "selected" } };
}

void FilesRowsModel::setSelection(const QSet<QString> &selection)
{
    const QSet<QString> before = m_selection;
    m_selection = selection;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const QString id = m_items.at(i).id();
        if (before.contains(id) != selection.contains(id))
            emit dataChanged(index(int(i)), index(int(i)), { SelectedRole });
    }
}
