/*
 * Answers a view's questions about the file rows, role by role, and tracks which of them are
 * selected. Texts and types are worked out from the row at each call. The selection is a set of
 * ids apart from the rows, so replaced rows find their selected state again by id.
 */
#include "filesrowsmodel.h"

#include <QMimeDatabase>
#include <QUrl>

using FilesView::Row;

namespace {

// The type the service names, else the one of the name's extension.
QString mimeTypeOf(const Row &row)
{
    if (row.kind == Row::Kind::folder)
        return QStringLiteral("inode/directory");
    const QMimeDatabase types;
    // An unknown name gives an invalid type and the default type says nothing about the content,
    // so both fall through to the extension.
    const QMimeType named = types.mimeTypeForName(row.file.type);
    if (named.isValid() && !named.isDefault())
        return named.name();
    return types.mimeTypeForFile(row.file.name, QMimeDatabase::MatchExtension).name();
}

}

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
    case MimeTypeRole:
        return mimeTypeOf(row);
    case IconKeyRole: {
        // The window's file icons tell the type by the name's extension; a path at the
        // root that no file has keeps them from reading a real file.
        const QString suffix = QMimeDatabase().mimeTypeForName(mimeTypeOf(row)).preferredSuffix();
        // A type whose preferred suffix is "png" gives the path "/file.png"; a type without a
        // suffix, such as a folder's, gives "/file".
        QUrl key;
        key.setScheme(QStringLiteral("lumaro-icon"));
        key.setPath(QStringLiteral("/file") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
        return key;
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
             { IconKeyRole, "iconKey" },   { SelectedRole, "selected" } };
}

void FilesRowsModel::setSelection(const QSet<QString> &selection)
{
    // The new set is stored before the first signal, because views read SelectedRole back while
    // handling it. From {a, b} to {b, c} only the rows a and c are announced.
    const QSet<QString> before = m_selection;
    m_selection = selection;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const QString id = m_items.at(i).id();
        if (before.contains(id) != selection.contains(id))
            emit dataChanged(index(int(i)), index(int(i)), { SelectedRole });
    }
}
