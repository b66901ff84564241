/*
 * Holds the suggested steps and resolves a slug to its tool only when a view reads the title or
 * the tool. setSteps compares the new steps with the held ones and chooses between no notice,
 * changed reasons and a full reset. The lookup given at construction is called on those reads, so
 * whatever it refers to must live as long as the model.
 */
#include "nextsteplistmodel.h"

#include "appmodel.h"

NextStepListModel::NextStepListModel(ToolLookup toolWithSlug, QObject *parent)
    : QAbstractListModel(parent)
    , m_toolWithSlug(std::move(toolWithSlug))
{
}

void NextStepListModel::setSteps(const QList<ToolPageRules::NextStep> &steps)
{
    if (steps == m_steps)
        return;
    QStringList before, after;
    for (const ToolPageRules::NextStep &step : m_steps)
        before.append(step.slug);
    for (const ToolPageRules::NextStep &step : steps)
        after.append(step.slug);
    // Order counts: the same slugs in another order also reset the model.
    if (before != after) {
        // At most three rows that change only when a run ends or the files change.
        beginResetModel();
        m_steps = steps;
        endResetModel();
        return;
    }
    m_steps = steps;
    // Two empty lists are equal and have returned above, so there is a first row here.
    Q_EMIT dataChanged(index(0), index(int(m_steps.size() - 1)), { WhyRole });
}

int NextStepListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_steps.size());
}

QVariant NextStepListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const ToolPageRules::NextStep &step = m_steps.at(index.row());
    switch (role) {
    case SlugRole:
        return step.slug;
    case WhyRole:
        return step.why;
    case TitleRole:
    case ToolRole: {
        const std::optional<Tool> tool = m_toolWithSlug(step.slug);
        // A slug unknown to the lookup keeps its row, with an empty title and tool.
        if (!tool)
            return QVariant();
        return role == TitleRole ? QVariant(tool->title()) : QVariant(AppModel::toolForViews(*tool));
    }
    default:
        break;
    }
    return QVariant();
}

QHash<int, QByteArray> NextStepListModel::roleNames() const
{
    return { { SlugRole, "slug" }, { TitleRole, "title" }, { WhyRole, "why" }, { ToolRole, "tool" } };
}
