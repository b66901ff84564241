#pragma once

#include "records.h"

#include <QAbstractListModel>
#include <QHash>
#include <QtQml/qqmlregistration.h>

struct SizeFigure;

// The preset cards of a tool's form keyed by item id, the custom item last: which one
// is on, and each one's size estimate.
class PresetListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A tool page makes its preset cards")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        HintRole,
        OnRole,
        TrailingRole, // the short estimate, "…" while one is worked out, or empty
        SavingRole, // the estimate shows a saving (green) rather than none (grey)
    };

    explicit PresetListModel(QObject *parent = nullptr);

    void update(const std::optional<ToolPresets> &presets, const OptionValues &values,
                const QHash<QString, SizeFigure> &figures, bool working);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    struct Row {
        QString id;
        QString title;
        QString hint;
        bool on = false;
        QString trailing;
        bool saving = false;
        bool operator==(const Row &) const = default;
    };

private:
    QList<Row> m_rows;
};
