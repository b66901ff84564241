/*
 * Turns a tool's options and the page's values into form rows. update takes copies of both and
 * decides which rows exist, then either resets the model or signals single rows; data derives
 * everything a delegate needs from those copies, leaving the reading of types, bounds and colours
 * to OptionRules. The model does not write values back, so an edit shows only once update is
 * called with the new values.
 */
#include "optionrowmodel.h"

#include "optionrules.h"
#include "valuetexts.h"

#include <QColor>
#include <QVariantMap>

namespace {

QStringList shownKeys(const Tool &tool, const OptionValues &values)
{
    // A preset key missing from the values counts as the default preset, so the rows are hidden
    // unless that default is "custom".
    if (tool.presets) {
        const QString selected = values.value(tool.presets->key, tool.presets->defaultValue);
        // The literal, not the custom item's id: that is how the catalogue marks it.
        if (selected != QLatin1String("custom"))
            return {};
    }
    QStringList keys;
    for (const ToolOption &option : tool.options)
        keys.append(option.key);
    return keys;
}

}

OptionRowModel::OptionRowModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void OptionRowModel::update(const Tool &tool, const OptionValues &values)
{
    const QStringList keys = shownKeys(tool, values);
    // Comparing the options as well as the keys catches a tool whose keys are the same but whose
    // labels, choices or limits differ; such a change can touch every role of a row.
    if (keys != m_keys || tool.options != m_options) {
        beginResetModel();
        m_options = tool.options;
        m_keys = keys;
        m_values = values;
        endResetModel();
        return;
    }
    const OptionValues before = m_values;
    // The new values must be in place before the signals, because a view may call data from within
    // dataChanged.
    m_values = values;
    for (int row = 0; row < m_keys.size(); ++row) {
        const QString &key = m_keys.at(row);
        // A missing key and a stored empty text both read as empty, yet ChoicesRole tells them
        // apart, so a change between the two is signalled as well.
        if (before.value(key) != values.value(key) || before.contains(key) != values.contains(key))
            Q_EMIT dataChanged(index(row), index(row));
    }
}

int OptionRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

QVariant OptionRowModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const QString &key = m_keys.at(index.row());
    const auto found = std::find_if(m_options.cbegin(), m_options.cend(),
                                    [&key](const ToolOption &option) { return option.key == key; });
    if (found == m_options.cend())
        return QVariant();
    const ToolOption &option = *found;
    const QString value = m_values.value(key);
    const OptionRules::RangeBounds bounds = OptionRules::rangeBounds(option);
    switch (role) {
    case KeyRole:
        return key;
    case KindRole:
        // The count is that of all the tool's options, which rowKind needs to choose between radio
        // cards and a menu.
        return OptionRules::rowKindName(OptionRules::rowKind(option, m_options.size()));
    case LabelRole:
        return option.label.value_or(choiceLabel(key));
    case ShowLabelRole:
        return OptionRules::rowKind(option, m_options.size()) != OptionRules::RowKind::radios || m_options.size() >= 2;
    case ValueRole:
        return value;
    case CheckedRole:
        return value == QLatin1String("true");
    case ChoicesRole: {
        // A choice is on only if the key has a value: without that test a missing value would read
        // as empty text and match an empty choice. Labels missing or empty fall back to
        // choiceLabel.
        QVariantList choices;
        for (const QString &choice : option.choices.value_or(QStringList())) {
            const QString label = option.choiceLabels ? option.choiceLabels->value(choice) : QString();
            choices.append(QVariantMap {
                { QStringLiteral("value"), choice },
                { QStringLiteral("label"), label.isEmpty() ? choiceLabel(choice) : label },
                { QStringLiteral("hint"), option.choiceHints ? option.choiceHints->value(choice) : QString() },
                { QStringLiteral("on"), m_values.contains(key) && value == choice },
            });
        }
        return choices;
    }
    case LowerRole:
        return bounds.lower;
    case UpperRole:
        return bounds.upper;
    case SliderRole:
        return OptionRules::sliderValue(value, bounds);
    case ValueTextRole:
        // The text is joined as stored, not rounded or translated: "80" with the unit "px" gives
        // "80 px".
        return option.unit ? value + QLatin1Char(' ') + *option.unit : value;
    case UnitRole:
        return option.unit.value_or(QString());
    case ColorRole:
        // The black default is for a missing key; a stored text that cannot be read turns black
        // inside colorFromHexText.
        return OptionRules::colorFromHexText(m_values.value(key, QStringLiteral("#000000")));
    default:
        break;
    }
    return QVariant();
}

QHash<int, QByteArray> OptionRowModel::roleNames() const
{
    return { { KeyRole, "key" },
             { KindRole, "kind" },
             { LabelRole, "label" },
             { ShowLabelRole, "showLabel" },
             { ValueRole, "value" },
             { CheckedRole, "checked" },
             { ChoicesRole, "choices" },
             { LowerRole, "lower" },
             { UpperRole, "upper" },
             { SliderRole, "slider" },
             { ValueTextRole, "valueText" },
             { UnitRole, "unit" },
             { ColorRole, "color" } };
}
