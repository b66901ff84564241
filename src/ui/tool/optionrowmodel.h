#pragma once

#include "records.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The option rows of a tool's form, one per shown option keyed by its key: every
// option without presets, all of them while the preset "custom" is chosen, none
// otherwise. A row's kind picks its delegate; its value is the page's text.
class OptionRowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A tool page makes its option rows")

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        KindRole, // "radios", "menu", "checkbox", "range", "number", "color", "textarea", "password", "text"
        LabelRole,
        ShowLabelRole, // radio cards carry no label in a form of one option
        ValueRole,
        CheckedRole,
        ChoicesRole, // [{ value, label, hint, on }]
        LowerRole,
        UpperRole,
        SliderRole,
        ValueTextRole, // a range's stored text and unit
        UnitRole,
        ColorRole,
    };

    explicit OptionRowModel(QObject *parent = nullptr);

    // The tool's options and the values; rows come and go with the preset choice, and
    // a row whose value changed reports that change alone.
    void update(const Tool &tool, const OptionValues &values);
    QStringList keys() const { return m_keys; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ToolOption> m_options;
    QStringList m_keys;
    OptionValues m_values;
};
