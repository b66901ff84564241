#pragma once

#include "filesrows.h"
#include "keyedlist.h"

#include <QSet>
#include <QtQml/qqmlregistration.h>

// The My Files table's rows, keyed by FilesView::Row::id, in display order; the page
// model fills it and keeps the selection.
class FilesRowsModel : public KeyedList<FilesView::Row> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The My Files page model owns its rows")

public:
    enum Role {
        RowIdRole = Qt::UserRole + 1,
        IsFolderRole,
        NameRole,
        SizeTextRole,
        AddedTextRole,
        MimeTypeRole,
        IconKeyRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    using KeyedList<FilesView::Row>::KeyedList;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<FilesView::Row> rows) { replaceItems(std::move(rows)); }
    void setSelection(const QSet<QString> &selection);

protected:
    QString keyOf(const FilesView::Row &row) const override { return row.id(); }

private:
    QSet<QString> m_selection;
};
