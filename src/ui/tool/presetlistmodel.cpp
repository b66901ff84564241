/*
 * Builds the preset cards from the catalogue's presets, the page's values and the size figures
 * known so far. Each update makes a complete new list of rows and compares it with the held one:
 * other ids reset the model, the same ids signal only the rows that differ. This lets estimates
 * arrive one after another without the cards being rebuilt. Without presets the list becomes
 * empty.
 */
#include "presetlistmodel.h"

#include "sizeestimator.h"
#include "valuetexts.h"

PresetListModel::PresetListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void PresetListModel::update(const std::optional<ToolPresets> &presets, const OptionValues &values,
                             const QHash<QString, SizeFigure> &figures, bool working)
{
    QList<Row> rows;
    if (presets) {
        const QString selected = values.value(presets->key, presets->defaultValue);
        QList<ToolPresets::Item> items = presets->items;
        if (presets->custom)
            items.append(*presets->custom);
        for (const ToolPresets::Item &item : items) {
            Row row { item.id,
                      item.label.value_or(choiceLabel(item.id)),
                      item.hint.value_or(QString()),
                      selected == item.id,
                      QString(),
                      false };
            // A known figure goes before the ellipsis, so a card keeps its estimate while others
            // are still being worked out.
            const auto figure = figures.constFind(item.id);
            if (figure != figures.cend()) {
                row.trailing = figure->shortText();
                // By sizes alone a saving must exceed 3 percent: from 1000, 960 counts and 980
                // does not. A figure with its own text, or one that can grow, counts whatever its
                // sizes.
                row.saving = figure->text || figure->canGrow || double(figure->after) < 0.97 * double(figure->before);
            } else if (working && presets->estimate) {
                row.trailing = QString::fromUtf8("…");
            }
            rows.append(row);
        }
    }
    QStringList before, after;
    for (const Row &row : m_rows)
        before.append(row.id);
    for (const Row &row : rows)
        after.append(row.id);
    if (before != after) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        // Equal ids in equal order mean both lists have the same length, so i is valid in each.
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        Q_EMIT dataChanged(index(i), index(i));
    }
}

int PresetListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PresetListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case TitleRole:
        return row.title;
    case HintRole:
        return row.hint;
    case OnRole:
        return row.on;
    case TrailingRole:
        return row.trailing;
    case SavingRole:
        return row.saving;
    default:
        break;
    }
    return QVariant();
}

QHash<int, QByteArray> PresetListModel::roleNames() const
{
    // A delegate reads the first role as presetId, since QML reserves the word id.
    return { { IdRole, "presetId" }, { TitleRole, "title" },       { HintRole, "hint" },
             { OnRole, "on" },       { TrailingRole, "trailing" }, { SavingRole, "saving" } };
}
