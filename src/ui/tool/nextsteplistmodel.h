#pragma once

#include "toolpagerules.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The next steps of a tool page, keyed by the suggested tool's slug; each row carries
// the tool for its tile, its title and why it is suggested.
class NextStepListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A tool page makes its next steps")

public:
    enum Role { SlugRole = Qt::UserRole + 1, TitleRole, WhyRole, ToolRole };

    using ToolLookup = std::function<std::optional<Tool>(const QString &)>;
    explicit NextStepListModel(ToolLookup toolWithSlug, QObject *parent = nullptr);

    void setSteps(const QList<ToolPageRules::NextStep> &steps);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    ToolLookup m_toolWithSlug;
    QList<ToolPageRules::NextStep> m_steps;
};
