#pragma once

#include "estimate.h"
#include "records.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// The predicted size of the results of one preset item.
struct SizeFigure {
    Q_GADGET
    Q_PROPERTY(qint64 before MEMBER before CONSTANT)
    Q_PROPERTY(qint64 after MEMBER after CONSTANT)
    Q_PROPERTY(qint64 counted MEMBER counted CONSTANT)
    Q_PROPERTY(qint64 files MEMBER files CONSTANT)
    Q_PROPERTY(bool canGrow MEMBER canGrow CONSTANT)
    Q_PROPERTY(QString shortText READ shortText CONSTANT)
    Q_PROPERTY(QString longText READ longText CONSTANT)

public:
    // Bytes of all input files.
    qint64 before = 0;
    // Predicted bytes of all results.
    qint64 after = 0;
    // Input files examined so far, and all of them.
    qint64 counted = 0;
    qint64 files = 0;
    // A ready text (a pixel size) shown in place of the byte figures.
    std::optional<QString> text;
    // False for the compress tools, whose results never exceed their inputs.
    bool canGrow = true;

    // "≈ 2.6 MB", "Already small", or the text.
    QString shortText() const;
    // "3 files · 12 MB → ≈ 2.6 MB", "1 file · 80 KB, already small", or the text.
    QString longText() const;

    bool operator==(const SizeFigure &) const = default;
};

// Predicts the size of a run's results for every preset item of a tool, from the input
// files and the option values, and keeps the predictions current as they change. Each
// run bar and tool page owns one. Main thread only; the models run on worker threads.
class SizeEstimator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)

public:
    explicit SizeEstimator(QObject *parent = nullptr);
    ~SizeEstimator() override;

    // The current prediction of each preset item, by item id ("custom" included).
    const QHash<QString, SizeFigure> &figures() const { return m_figures; }
    bool working() const { return m_working; }

    // Starts a new estimate when the files or any item's values changed since the last
    // one; clears everything for a tool without presets or estimate kind, or no files.
    void update(const Tool &tool, const QList<QUrl> &files, const OptionValues &values);

    // The figure of the item the values choose (else the presets' default); none when
    // there is none yet.
    std::optional<SizeFigure> figure(const Tool &tool, const OptionValues &values) const;

Q_SIGNALS:
    void figuresChanged();
    void workingChanged();

private:
    struct Item {
        QString id;
        OptionValues values;
    };
    struct Run;

    static QCoro::Task<> estimateAll(QPointer<SizeEstimator> self, std::shared_ptr<Run> run);
    void setFigures(QHash<QString, SizeFigure> figures);
    void setWorking(bool working);
    void stopRun();

    QHash<QString, SizeFigure> m_figures;
    bool m_working = false;
    QString m_signature;
    QString m_fileSignature;
    std::shared_ptr<Run> m_run;
    std::shared_ptr<EstimateCache> m_cache;
};
