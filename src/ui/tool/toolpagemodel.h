#pragma once

#include "inputlistmodel.h"
#include "joblistmodel.h"
#include "nextsteplistmodel.h"
#include "optionrowmodel.h"
#include "presetlistmodel.h"
#include "records.h"
#include "runner.h"
#include "toolpagerules.h"

#include <QColor>
#include <QObject>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppModel;
class PageCounts;
class SizeEstimator;

// The state of one tool page: the option values being edited, the run it shows, the
// drag over it and its width, with everything the page derives from them and from the
// runner. Made afresh for each tool; QML binds to it and calls its actions.
//
// Showing the page fills the values without storing them: only the user's own choices
// are stored (a preset pick at once, the rest when a run starts).
class ToolPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString slug READ slug WRITE setSlug NOTIFY toolChanged)
    Q_PROPERTY(QVariantMap values READ valuesForViews NOTIFY valuesChanged)
    Q_PROPERTY(QString shownJob READ shownJobText NOTIFY shownJobChanged)
    Q_PROPERTY(bool dropping READ dropping WRITE setDropping NOTIFY droppingChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(bool twoColumns READ twoColumns NOTIFY widthChanged)
    Q_PROPERTY(int rightColumnWidth READ rightColumnWidth NOTIFY widthChanged)
    Q_PROPERTY(InputListModel *inputs READ inputs CONSTANT)
    Q_PROPERTY(OptionRowModel *optionRows READ optionRows CONSTANT)
    Q_PROPERTY(PresetListModel *presetRows READ presetRows CONSTANT)
    // Where the values hold the chosen preset's id; empty for a tool without presets.
    Q_PROPERTY(QString presetKey READ presetKey NOTIFY toolChanged)
    // The options card: its heading, what stands under it ("explanation", "nothingToSet"
    // or "form") with the sentence of the first two, and the footer that says where the
    // run goes ("here", "service", or empty for none).
    Q_PROPERTY(QString optionsHeading READ optionsHeading NOTIFY derivedChanged)
    Q_PROPERTY(QString optionsBody READ optionsBody NOTIFY derivedChanged)
    Q_PROPERTY(QString optionsText READ optionsText NOTIFY derivedChanged)
    Q_PROPERTY(QString whereItRuns READ whereItRuns NOTIFY derivedChanged)
    Q_PROPERTY(QString whereItRunsText READ whereItRunsText NOTIFY derivedChanged)
    Q_PROPERTY(QString estimateText READ estimateText NOTIFY estimateChanged)
    Q_PROPERTY(QString estimateCaption READ estimateCaption NOTIFY estimateChanged)
    Q_PROPERTY(QString runArea READ runAreaText NOTIFY derivedChanged)
    Q_PROPERTY(QString runButtonText READ runButtonText NOTIFY derivedChanged)
    Q_PROPERTY(QString editorButtonText READ editorButtonText NOTIFY toolChanged)
    Q_PROPERTY(QString runAgainText READ runAgainText NOTIFY toolChanged)
    Q_PROPERTY(bool runDisabled READ runDisabled NOTIFY derivedChanged)
    Q_PROPERTY(QString readyNotice READ readyNotice NOTIFY derivedChanged)
    // The notice is the size warning rather than the "at least" one.
    Q_PROPERTY(bool readyWarns READ readyWarns NOTIFY derivedChanged)
    Q_PROPERTY(bool formEnabled READ formEnabled NOTIFY derivedChanged)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY derivedChanged)
    Q_PROPERTY(bool indeterminate READ indeterminate NOTIFY derivedChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY derivedChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY derivedChanged)
    Q_PROPERTY(QString doneTitle READ doneTitle NOTIFY derivedChanged)
    Q_PROPERTY(QString doneSubtitle READ doneSubtitle NOTIFY derivedChanged)
    // "1 file didn't work" under the summary; empty when every file worked.
    Q_PROPERTY(QString doneFailures READ doneFailures NOTIFY derivedChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY derivedChanged)
    // The files the shown run made, once it is done.
    Q_PROPERTY(QList<QUrl> results READ shownOutputs NOTIFY derivedChanged)
    // What dragging the done summary out of the window carries: the first result, or
    // nothing when the run made none.
    Q_PROPERTY(QUrl dragFile READ dragFile NOTIFY derivedChanged)
    // The shown run made nothing new and kept originals: there is nothing to open.
    Q_PROPERTY(bool resultsKeptOnly READ resultsKeptOnly NOTIFY derivedChanged)
    Q_PROPERTY(int waitingCount READ waitingCount NOTIFY derivedChanged)
    // The done summary's button that runs the files waiting beyond the per-run limit.
    Q_PROPERTY(bool runNextShown READ runNextShown NOTIFY derivedChanged)
    // Over the file rows while files wait beyond the per-run limit; empty otherwise.
    Q_PROPERTY(QString overLimitText READ overLimitText NOTIFY derivedChanged)
    Q_PROPERTY(QString runNextText READ runNextText NOTIFY derivedChanged)
    // The add button: while the tool takes more files and none wait for a later run.
    Q_PROPERTY(bool addShown READ addShown NOTIFY derivedChanged)
    Q_PROPERTY(QString acceptedText READ acceptedText NOTIFY toolChanged)
    // The first card: "fileList", "editorCard" (an editor or AI tool that takes no
    // files) or "nothingToAdd".
    Q_PROPERTY(QString inputArea READ inputArea NOTIFY toolChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY derivedChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY derivedChanged)
    Q_PROPERTY(QString hintText READ hintText NOTIFY derivedChanged)
    // The rows show their places and move: the tool's result follows their order.
    Q_PROPERTY(bool canMove READ canMove NOTIFY derivedChanged)
    Q_PROPERTY(QString dropZoneText READ dropZoneText NOTIFY derivedChanged)
    Q_PROPERTY(QString nextStepsHeading READ nextStepsHeading NOTIFY derivedChanged)
    Q_PROPERTY(NextStepListModel *nextStepRows READ nextStepRows CONSTANT)
    // The tool's runs, newest first; the page leaves the shown one out of its card.
    Q_PROPERTY(JobListModel *toolJobs READ toolJobs CONSTANT)
    Q_PROPERTY(int earlierCount READ earlierCount NOTIFY derivedChanged)
    Q_PROPERTY(bool earlierLeadsToRecent READ earlierLeadsToRecent NOTIFY derivedChanged)
    Q_PROPERTY(bool earlierHasFinished READ earlierHasFinished NOTIFY derivedChanged)
    // The ids of the runs the earlier-runs card lists (the first four of five or more).
    Q_PROPERTY(QStringList earlierShown READ earlierShown NOTIFY derivedChanged)

public:
    // The page of QML, on the shared model and page counts.
    explicit ToolPageModel(QObject *parent = nullptr);
    ToolPageModel(AppModel &model, PageCounts *pageCounts, QObject *parent = nullptr);

    QString slug() const { return m_tool ? m_tool->slug : QString(); }
    // Shows the catalogue's tool of that slug; done once, a page never changes tool.
    void setSlug(const QString &slug);
    // The same for a tool at hand; runs the start-up: the deck's files, the values,
    // the run still under way.
    void show(const Tool &tool);
    const std::optional<Tool> &tool() const { return m_tool; }

    const OptionValues &values() const { return m_values; }
    QVariantMap valuesForViews() const;
    // An edit of one value; a "number" option keeps only its digits, dots and signs.
    Q_INVOKABLE void setValue(const QString &key, const QString &text);
    void setValues(const OptionValues &values);
    // A slider's position, stored rounded to the option's step.
    Q_INVOKABLE void setSliderValue(const QString &key, double value);
    Q_INVOKABLE void setColorValue(const QString &key, const QColor &color);
    Q_INVOKABLE void setChecked(const QString &key, bool on);

    std::optional<QUuid> shownJob() const { return m_shownJob; }
    QString shownJobText() const;
    std::optional<Runner::Job> shown() const;
    bool dropping() const { return m_dropping; }
    void setDropping(bool dropping);
    double width() const { return m_width; }
    void setWidth(double width);
    bool twoColumns() const { return m_width >= 760; }
    int rightColumnWidth() const { return m_width < 900 ? 330 : 392; }
    InputListModel *inputs() const { return m_inputs; }
    OptionRowModel *optionRows() const { return m_optionRows; }
    PresetListModel *presetRows() const { return m_presetRows; }
    QString optionsHeading() const { return m_derived.optionsHeading; }
    QString optionsBody() const { return ToolPageRules::optionsBodyName(m_derived.optionsBody); }
    QString optionsText() const { return m_derived.optionsText; }
    QString whereItRuns() const { return ToolPageRules::whereItRunsName(m_derived.whereItRuns); }
    QString whereItRunsText() const { return ToolPageRules::whereItRunsText(m_derived.whereItRuns); }
    QString presetKey() const { return m_tool && m_tool->presets ? m_tool->presets->key : QString(); }
    // The estimate line under the preset cards; empty without a figure for the choice.
    QString estimateText() const { return m_estimateText; }
    QString estimateCaption() const { return m_estimateCaption; }
    SizeEstimator *estimator() const { return m_estimator; }
    QList<QUrl> inputFiles() const;
    QList<QUrl> shownOutputs() const;
    QUrl dragFile() const { return shownOutputs().value(0); }
    bool resultsKeptOnly() const;

    // Derived, recomputed once per change of what they read.
    ToolPageRules::RunArea runArea() const { return m_derived.area; }
    QString runAreaText() const { return ToolPageRules::runAreaName(m_derived.area); }
    QString runButtonText() const { return m_derived.runButtonText; }
    QString runAgainText() const { return m_tool ? ToolPageRules::runAgainText(*m_tool) : QString(); }
    QString editorButtonText() const { return m_tool ? ToolPageRules::editorButtonText(*m_tool) : QString(); }
    bool runDisabled() const { return m_derived.runDisabled; }
    QString readyNotice() const { return m_derived.readyNotice; }
    bool readyWarns() const { return m_derived.readyWarns; }
    bool formEnabled() const { return m_derived.formEnabled; }
    double progressFraction() const { return m_derived.fraction; }
    bool indeterminate() const { return m_derived.indeterminate; }
    QString percentText() const { return m_derived.percentText; }
    QString statusText() const { return m_derived.statusText; }
    QString doneTitle() const { return m_derived.done.title; }
    QString doneSubtitle() const { return m_derived.done.subtitle; }
    QString doneFailures() const { return m_derived.done.failures; }
    QString failureMessage() const { return m_derived.failureMessage; }
    int waitingCount() const { return m_derived.waiting; }
    bool runNextShown() const { return m_derived.runNextShown; }
    QString overLimitText() const { return m_derived.overLimitText; }
    QString runNextText() const { return m_derived.runNextText; }
    bool addShown() const { return m_derived.addShown; }
    QString inputArea() const;
    QString acceptedText() const { return m_tool ? ToolPageRules::acceptedText(m_tool->accept) : QString(); }
    QString countText() const { return m_derived.countText; }
    QString sizeText() const { return m_derived.sizeText; }
    QString hintText() const { return m_derived.hintText; }
    bool canMove() const { return m_derived.canMove; }
    QString dropZoneText() const { return m_derived.dropZoneText; }
    QString nextStepsHeading() const { return m_derived.nextStepsHeading; }
    QStringList nextStepSlugs() const;
    NextStepListModel *nextStepRows() const { return m_nextStepRows; }
    JobListModel *toolJobs() const { return m_toolJobs; }
    int earlierCount() const { return m_derived.earlier; }
    bool earlierLeadsToRecent() const { return ToolPageRules::earlierLeadsToRecent(m_derived.earlier); }
    bool earlierHasFinished() const { return m_derived.earlierFinished; }
    QStringList earlierShown() const { return m_derived.earlierShown; }
    const QList<ToolPageRules::NextStep> &nextSteps() const { return m_derived.nextSteps; }
    bool runsHere() const;
    bool runsOnServer(const Runner::Job &job) const;

    // The actions of the page.
    Q_INVOKABLE void run();
    Q_INVOKABLE void cancelRun();
    Q_INVOKABLE void runNextBatch();
    Q_INVOKABLE void runAgain();
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void continueWith(const QString &slug);
    Q_INVOKABLE void openEditor();
    // The add button: the file dialog for the tool's files; what the user picks joins
    // the inputs as a drop would.
    Q_INVOKABLE void chooseFiles();
    // An input row's menu: one place up (-1) or down (+1); removing a file lets a waiting
    // one take its place.
    Q_INVOKABLE void moveInput(int row, int step);
    Q_INVOKABLE void removeInput(const QUrl &file);
    // "Cancel" on one of the tool's earlier runs (the shown run has its own).
    Q_INVOKABLE void cancelJob(const QString &id);
    // The earlier-runs card's "Clear" and its way to the Recent page.
    Q_INVOKABLE void clearFinished();
    Q_INVOKABLE void seeAllInRecent();
    // The done summary's "Open": every result in order (the file opener: anything that
    // would run is only shown). Its "Show in Finder": the results, or the kept originals
    // when the run kept them all, picked out together.
    Q_INVOKABLE void openResults();
    Q_INVOKABLE void revealResults();
    // A job row's "Open" on one of its results.
    Q_INVOKABLE void openResult(const QUrl &file);
    // An input row's or a job row's "Show in Finder".
    Q_INVOKABLE void revealResult(const QUrl &file);
    // A drop on the page: its local files join the inputs when the tool takes files;
    // the answer is whether the page took the drop.
    Q_INVOKABLE bool drop(const QList<QUrl> &urls);

Q_SIGNALS:
    void toolChanged();
    void valuesChanged();
    void shownJobChanged();
    void droppingChanged();
    void widthChanged();
    void derivedChanged();
    void estimateChanged();

private:
    struct Derived {
        ToolPageRules::RunArea area = ToolPageRules::RunArea::ready;
        ToolPageRules::OptionsBody optionsBody = ToolPageRules::OptionsBody::form;
        QString optionsHeading;
        QString optionsText;
        ToolPageRules::WhereItRuns whereItRuns = ToolPageRules::WhereItRuns::none;
        QString runButtonText;
        bool runDisabled = true;
        QString readyNotice;
        bool readyWarns = false;
        bool formEnabled = true;
        double fraction = 0;
        bool indeterminate = false;
        QString percentText;
        QString statusText;
        ToolPageRules::DoneTexts done;
        QString failureMessage;
        int waiting = 0;
        bool runNextShown = false;
        QString overLimitText;
        QString runNextText;
        bool addShown = false;
        QString countText;
        QString sizeText;
        QString hintText;
        bool canMove = false;
        QString dropZoneText;
        QString nextStepsHeading;
        QList<ToolPageRules::NextStep> nextSteps;
        int earlier = 0;
        bool earlierFinished = false;
        QStringList earlierShown;
        bool operator==(const Derived &) const = default;
    };

    void connectSources();
    void setShownJob(const std::optional<QUuid> &id);
    void valuesEdited();
    void runnerInputsChanged();
    void jobsChanged();
    void refresh();
    void refreshDerived(bool inputsToo);
    void refreshForm();

    AppModel *m_model = nullptr;
    PageCounts *m_pageCounts = nullptr;
    std::optional<Tool> m_tool;
    OptionValues m_values;
    std::optional<QUuid> m_shownJob;
    bool m_dropping = false;
    double m_width = 1100;
    InputListModel *m_inputs = nullptr;
    SizeEstimator *m_estimator = nullptr;
    OptionRowModel *m_optionRows = nullptr;
    PresetListModel *m_presetRows = nullptr;
    NextStepListModel *m_nextStepRows = nullptr;
    JobListModel *m_toolJobs = nullptr;
    QString m_estimateText;
    QString m_estimateCaption;
    Derived m_derived;
    // The shown job's last state, so that a change elsewhere in the runner's list
    // leaves the rows alone.
    std::optional<Runner::State> m_shownState;
};
