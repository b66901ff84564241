/*
 * Drives one tool page from the moment a tool is set: it loads the tool's files, option values and
 * any unfinished run, then keeps the page's texts and flags in step with the runner, session,
 * updater and catalogue. Two refresh paths carry the data. refreshForm() rebuilds the option rows,
 * preset rows and estimate from the values and the estimator, while refreshDerived() recomputes
 * the rest into one record and signals once if it differs. The shown run is held by id and looked
 * up in the runner when needed, so its details are not copied here apart from the last state seen.
 * Nothing useful happens before show() has set the tool, and that happens once per page.
 */
#include "toolpagemodel.h"

#include "accountcards.h"
#include "appmodel.h"
#include "droppedurls.h"
#include "filekinds.h"
#include "fileopener.h"
#include "files.h"
#include "optionrules.h"
#include "pagecounts.h"
#include "session.h"
#include "sizeestimator.h"
#include "suggestions.h"
#include "texts.h"

// QML creates the page through this one. The other constructor takes the model and page counts as
// arguments, and there the page counts may be null.
ToolPageModel::ToolPageModel(QObject *parent)
    : ToolPageModel(AppModel::shared(), &PageCounts::shared(), parent)
{
}

ToolPageModel::ToolPageModel(AppModel &model, PageCounts *pageCounts, QObject *parent)
    : QObject(parent)
    , m_model(&model)
    , m_pageCounts(pageCounts)
    , m_inputs(new InputListModel(pageCounts, this))
    , m_estimator(new SizeEstimator(this))
    , m_optionRows(new OptionRowModel(this))
    , m_presetRows(new PresetListModel(this))
    , m_nextStepRows(new NextStepListModel([this](const QString &slug) { return m_model->tool(slug); }, this))
    , m_toolJobs(new JobListModel(this))
{
    // Figures may arrive after update() has returned, so the form is rebuilt on the estimator's
    // signals as well as on edits.
    connect(m_estimator, &SizeEstimator::figuresChanged, this, &ToolPageModel::refreshForm);
    connect(m_estimator, &SizeEstimator::workingChanged, this, &ToolPageModel::refreshForm);
    // The callback looks up the shown run at the time it is asked, so a row's status can change
    // without the file list changing. That is why statusesChanged() has to be called wherever the
    // shown run or its state changes.
    m_inputs->setStatusOf([this](const QUrl &url) {
        const std::optional<Runner::Job> job = shown();
        return ToolPageRules::fileStatus(url, job, job && runsOnServer(*job));
    });
}

void ToolPageModel::setSlug(const QString &slug)
{
    // A slug the catalogue does not know leaves m_tool empty, so a later call can still set the
    // page.
    if (m_tool || slug.isEmpty())
        return;
    if (const std::optional<Tool> found = m_model->tool(slug))
        show(*found);
}

void ToolPageModel::show(const Tool &tool)
{
    if (m_tool)
        return;
    // The page keeps its own copy of the tool. A later catalogue change triggers refresh() but
    // does not replace this copy.
    m_tool = tool;
    m_toolJobs->setSlug(tool.slug);
    m_toolJobs->setSource(&m_model->runner());
    // The deck has to be emptied into the runner's inputs before inputFiles() is read below. The
    // sources are not connected yet, so this does not come back through runnerInputsChanged().
    m_model->fillInputsFromDeck(tool);
    m_inputs->setFiles(inputFiles());
    // Values set before the tool was known are passed in along with the stored preferences.
    // Assigning m_values directly, not through setValues(), keeps valuesEdited() from storing a
    // preset the user did not pick.
    m_values = OptionRules::startValues(tool, m_values, m_model->prefs(tool));
    m_estimator->update(tool, inputFiles(), m_values);
    const QList<Runner::Job> jobs = m_model->runner().jobsForTool(tool.slug);
    // Only the first of the tool's runs is considered, and only while it is unfinished. With a
    // finished run in first place the page opens ready to run, and that run counts among the
    // earlier ones.
    if (!jobs.isEmpty() && !jobs.constFirst().state.isFinished())
        m_shownJob = jobs.constFirst().id;
    // Recorded before the sources are connected, so the first jobsChanged() compares with the
    // state the page opened on.
    m_shownState = shown() ? std::optional(shown()->state) : std::nullopt;
    connectSources();
    refresh();
    refreshForm();
    Q_EMIT toolChanged();
    Q_EMIT valuesChanged();
    Q_EMIT shownJobChanged();
    m_inputs->statusesChanged();
}

// Called once, from show(). A second call would connect the same signals again and run each slot
// twice per change.
void ToolPageModel::connectSources()
{
    Runner &runner = m_model->runner();
    connect(&runner, &Runner::inputsChanged, this, &ToolPageModel::runnerInputsChanged);
    connect(&runner, &Runner::waitingChanged, this, &ToolPageModel::refresh);
    // These signals cover the runner's whole list, including runs of other tools. jobsChanged()
    // sorts out whether the shown run is affected.
    connect(&runner, &QAbstractItemModel::dataChanged, this, &ToolPageModel::jobsChanged);
    connect(&runner, &QAbstractItemModel::rowsInserted, this, &ToolPageModel::jobsChanged);
    connect(&runner, &QAbstractItemModel::rowsRemoved, this, &ToolPageModel::jobsChanged);
    connect(&runner, &QAbstractItemModel::modelReset, this, &ToolPageModel::jobsChanged);
    connect(&m_model->session(), &Session::stateChanged, this, &ToolPageModel::refresh);
    connect(&m_model->session(), &Session::meChanged, this, &ToolPageModel::refresh);
    connect(&m_model->updater(), &Updater::requiredChanged, this, &ToolPageModel::refresh);
    connect(m_model, &AppModel::toolsChanged, this, &ToolPageModel::refresh);
    // A page may open before the engine is up (a launch link, a Service, a quick click).
    connect(m_model, &AppModel::localSlugsChanged, this, &ToolPageModel::refresh);
    if (m_pageCounts)
        connect(m_pageCounts, &PageCounts::countArrived, this, &ToolPageModel::refresh);
}

QList<QUrl> ToolPageModel::inputFiles() const
{
    // Read from the runner on each call, so the runner stays the owner of the list; m_inputs holds
    // a copy for the rows.
    return m_tool ? m_model->runner().inputs().value(m_tool->slug) : QList<QUrl>();
}

QVariantMap ToolPageModel::valuesForViews() const
{
    QVariantMap map;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

void ToolPageModel::setValue(const QString &key, const QString &text)
{
    if (!m_tool)
        return;
    QString value = text;
    // The filter applies only to an option whose type is "number". A key that matches no option is
    // still stored, with its text unchanged.
    for (const ToolOption &option : m_tool->options) {
        if (option.key == key && option.type == QLatin1String("number"))
            value = OptionRules::numberFilter(text);
    }
    OptionValues values = m_values;
    values.insert(key, value);
    setValues(values);
}

void ToolPageModel::setValues(const OptionValues &values)
{
    // Stops here for equal values, so a view writing back what it was just given neither dismisses
    // a finished run nor restarts the estimate.
    if (values == m_values)
        return;
    m_values = values;
    Q_EMIT valuesChanged();
    valuesEdited();
}

void ToolPageModel::setSliderValue(const QString &key, double value)
{
    if (!m_tool)
        return;
    // Unlike setValue(), a key without a matching option is ignored here, because the step for the
    // rounding comes from the option.
    for (const ToolOption &option : m_tool->options) {
        if (option.key == key)
            setValue(key, OptionRules::stepText(value, option.step));
    }
}

void ToolPageModel::setColorValue(const QString &key, const QColor &color)
{
    setValue(key, OptionRules::hexTextOfColor(color));
}

void ToolPageModel::setChecked(const QString &key, bool on)
{
    setValue(key, on ? QStringLiteral("true") : QStringLiteral("false"));
}

void ToolPageModel::refreshForm()
{
    if (!m_tool)
        return;
    m_optionRows->update(*m_tool, m_values);
    m_presetRows->update(m_tool->presets, m_values, m_estimator->figures(), m_estimator->working());
    QString text;
    QString caption;
    if (m_tool->presets) {
        // Falls back to the preset's default while the values hold no choice, so the estimate can
        // still show a figure.
        const QString selected = m_values.value(m_tool->presets->key, m_tool->presets->defaultValue);
        const auto figure = m_estimator->figures().constFind(selected);
        if (figure != m_estimator->figures().cend()) {
            text = figure->longText();
            // A figure that carries its own text gets no caption. Otherwise the caption says how
            // much was measured: with counted 3 and files 5 it reads "Estimated from 3 of 5
            // files.", and with 5 of 5 it drops the numbers.
            if (!figure->text) {
                caption = figure->counted < figure->files
                    ? Texts::tr("Estimated from %n of %1 files. The real size depends on the content.", nullptr,
                                int(figure->counted))
                          .arg(figure->files)
                    : Texts::tr("Estimated. The real size depends on the content.");
            }
        }
    }
    if (text == m_estimateText && caption == m_estimateCaption)
        return;
    m_estimateText = text;
    m_estimateCaption = caption;
    Q_EMIT estimateChanged();
}

void ToolPageModel::valuesEdited()
{
    if (!m_tool)
        return;
    // A finished run gives way to the run button once the options change.
    if (const std::optional<Runner::Job> job = shown(); job && job->state.isFinished())
        setShownJob(std::nullopt);
    m_estimator->update(*m_tool, inputFiles(), m_values);
    refreshForm();
    if (m_tool->presets && m_values.contains(m_tool->presets->key)) {
        const QString &key = m_tool->presets->key;
        // Starts from the stored preferences, not from m_values, so that picking a preset does not
        // also store other edits that have not been run yet.
        OptionValues stored = m_model->prefs(*m_tool);
        if (!stored.contains(key) || stored.value(key) != m_values.value(key)) {
            stored.insert(key, m_values.value(key));
            m_model->setPrefs(*m_tool, stored);
        }
    }
    // The run button's disabled state depends on the values, so the derived record is recomputed
    // even when no preset changed.
    refresh();
}

void ToolPageModel::runnerInputsChanged()
{
    if (!m_tool)
        return;
    const QList<QUrl> files = inputFiles();
    // The runner's signal is not tied to this tool. With the same files the shown run and the
    // estimate are left alone, and only the derived record is brought up to date.
    if (files == m_inputs->files()) {
        refresh();
        return;
    }
    if (const std::optional<Runner::Job> job = shown(); job && job->state.isFinished())
        setShownJob(std::nullopt);
    m_inputs->setFiles(files);
    m_estimator->update(*m_tool, files, m_values);
    refresh();
}

void ToolPageModel::jobsChanged()
{
    const std::optional<Runner::Job> job = shown();
    const std::optional<Runner::State> state = job ? std::optional(job->state) : std::nullopt;
    if (state == m_shownState) {
        // The shown run is as it was, but another run of this tool may have come, gone or
        // finished, so the earlier runs still need a recount.
        refreshDerived(false);
        return;
    }
    // A report of progress leaves the files and what the run made as they were.
    const bool sameCase = state && m_shownState && state->kind == m_shownState->kind;
    m_shownState = state;
    m_inputs->statusesChanged();
    refreshDerived(!sameCase);
}

QString ToolPageModel::shownJobText() const
{
    return m_shownJob ? m_shownJob->toString(QUuid::WithoutBraces) : QString();
}

std::optional<Runner::Job> ToolPageModel::shown() const
{
    return m_shownJob ? m_model->runner().job(*m_shownJob) : std::nullopt;
}

void ToolPageModel::setShownJob(const std::optional<QUuid> &id)
{
    if (id == m_shownJob)
        return;
    // The new id goes in before shown() is called, and m_shownState follows it. Otherwise the next
    // jobsChanged() would compare the new run with the old one's state.
    m_shownJob = id;
    Q_EMIT shownJobChanged();
    const std::optional<Runner::Job> job = shown();
    m_shownState = job ? std::optional(job->state) : std::nullopt;
    m_inputs->statusesChanged();
    refresh();
}

void ToolPageModel::setDropping(bool dropping)
{
    if (dropping == m_dropping)
        return;
    m_dropping = dropping;
    Q_EMIT droppingChanged();
}

void ToolPageModel::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    Q_EMIT widthChanged();
}

bool ToolPageModel::runsHere() const
{
    // localSlugs is a callback that may be unset; the tool then counts as not running here.
    return m_tool && m_model->localSlugs && m_model->localSlugs().contains(m_tool->slug);
}

bool ToolPageModel::runsOnServer(const Runner::Job &job) const
{
    return m_model->runner().runsOnServer(job);
}

QList<QUrl> ToolPageModel::shownOutputs() const
{
    const std::optional<Runner::Job> job = shown();
    if (job && job->state.kind == Runner::State::Case::done)
        return job->state.outputs;
    return {};
}

bool ToolPageModel::resultsKeptOnly() const
{
    const std::optional<Runner::Job> job = shown();
    // Done, with no outputs and at least one original kept. A done run with neither outputs nor
    // kept files does not count.
    return job && job->state.kind == Runner::State::Case::done && job->state.outputs.isEmpty() && job->kept > 0;
}

QStringList ToolPageModel::nextStepSlugs() const
{
    QStringList slugs;
    for (const ToolPageRules::NextStep &step : m_derived.nextSteps)
        slugs.append(step.slug);
    return slugs;
}

void ToolPageModel::refresh()
{
    refreshDerived(true);
}

void ToolPageModel::refreshDerived(bool inputsToo)
{
    if (!m_tool)
        return;
    const Tool &tool = *m_tool;
    const std::optional<Runner::Job> job = shown();
    const bool local = runsHere();
    const bool editor = tool.editor.value_or(false);
    const Session &session = m_model->session();

    // Starts from the present record, so that with inputsToo false the file-based fields keep
    // their values and take part in the comparison at the end unchanged.
    Derived next = m_derived;
    next.area = ToolPageRules::runArea({ m_model->updater().required(), session.state() == Session::State::signedIn,
                                         editor, tool.mode == QLatin1String("ai"), local,
                                         job ? std::optional(job->state.kind) : std::nullopt });
    next.optionsBody = ToolPageRules::optionsBody(tool);
    next.optionsHeading = ToolPageRules::optionsHeading(tool);
    next.optionsText = ToolPageRules::optionsText(tool, m_model->orderMatters(tool), AccountCards::serviceHost());
    next.whereItRuns = ToolPageRules::whereItRuns(tool, local);
    next.formEnabled = !job || job->state.isFinished();
    const bool onServer = job && runsOnServer(*job);
    next.fraction = ToolPageRules::progressFraction(job, onServer);
    next.indeterminate = ToolPageRules::progressIndeterminate(job, onServer);
    // Built from the fraction and the indeterminate flag set just above, so it must come after
    // them. runNextShown below depends on area and waiting in the same way.
    next.percentText = ToolPageRules::progressPercentText(next.fraction, next.indeterminate);
    // The wording follows the tool, not where its job went.
    const bool macTool = editor || local;
    next.statusText = ToolPageRules::statusText(job && job->state.kind == Runner::State::Case::uploading, macTool);
    next.done = job && job->state.kind == Runner::State::Case::done
        ? ToolPageRules::doneTexts(tool, *job, job->state.outputs)
        : ToolPageRules::DoneTexts();
    next.failureMessage = job && job->state.kind == Runner::State::Case::failed ? job->state.message : QString();
    next.waiting = int(m_model->runner().waiting().value(tool.slug).size());
    next.runNextShown = ToolPageRules::runNextShown(next.area, next.waiting, isJoinTool(tool));
    next.runNextText = ToolPageRules::runNextText(next.waiting, m_model->runner().perRunLimit(tool));
    next.overLimitText
        = next.waiting > 0 ? batchNotice(tool, m_model->runner().perRunLimit(tool), next.waiting) : QString();
    next.nextStepsHeading = ToolPageRules::nextStepsHeading(job && job->state.kind == Runner::State::Case::done);
    const QList<Runner::Job> earlier = ToolPageRules::earlierRuns(m_model->runner().jobsForTool(tool.slug), m_shownJob);
    next.earlier = int(earlier.size());
    next.earlierFinished
        = std::any_of(earlier.cbegin(), earlier.cend(), [](const Runner::Job &run) { return run.state.isFinished(); });
    next.earlierShown.clear();
    // Of five or more earlier runs the first four are listed. These ids keep the braces of
    // QUuid::toString(), while shownJobText() leaves them off.
    for (const Runner::Job &run : earlier.mid(0, ToolPageRules::earlierRowsShown(earlier.size())))
        next.earlierShown.append(run.id.toString());

    // What reads the files (sizes, pages, suggestions for them) waits for a change of
    // the files or of what the run made, not for each progress report.
    if (inputsToo) {
        const QList<QUrl> files = inputFiles();
        // Without account details there is no limit to compare with, so maxMb stays empty and
        // readyWarns is false.
        const std::optional<qint64> maxMb = session.me() ? std::optional(session.me()->limits.maxMb) : std::nullopt;
        next.runButtonText = ToolPageRules::runButtonText(tool, files.size());
        next.runDisabled = ToolPageRules::runDisabled(tool, files.size(), m_values);
        const std::optional<QUrl> oversized = ToolPageRules::firstOversizedInput(files, maxMb, editor, local);
        next.readyNotice = ToolPageRules::readyNotice(tool, files, oversized, maxMb);
        next.readyWarns = oversized && maxMb;
        next.countText = ToolPageRules::countText(files.size());
        next.sizeText.clear();
        if (!files.isEmpty()) {
            qint64 bytes = 0;
            qint64 pages = 0;
            for (const QUrl &file : files) {
                bytes += fileSize(file);
                // A file without a known count adds 0 pages for now. When its count arrives,
                // countArrived leads back here and the sum is made again.
                if (m_pageCounts)
                    pages += m_pageCounts->pdfPageCount(file).value_or(0);
            }
            next.sizeText = ToolPageRules::sizeText(bytes, pages);
        }
        // With maxFiles 20, the button shows at 19 files and goes at 20. Files waiting for a later
        // run hide it too, whatever the number of inputs.
        next.addShown = files.size() < tool.maxFiles && next.waiting == 0;
        next.hintText = ToolPageRules::hintText(m_model->orderMatters(tool), files.size());
        next.canMove = m_model->orderMatters(tool) && files.size() >= 2;
        next.dropZoneText = ToolPageRules::dropZoneText(tool, files.size());
        const QList<QUrl> outputs = shownOutputs();
        // Suggestions follow the shown run's outputs once there are some, and the inputs until
        // then. continueWith() picks its files by the same rule.
        next.nextSteps = ToolPageRules::nextSteps(
            tool, outputs.isEmpty() ? files : outputs, [this](const QString &slug) { return m_model->tool(slug); },
            [this](const QList<QUrl> &f) { return m_model->suggestions(f); }, m_model->popularTools());
    }
    if (next == m_derived)
        return;
    m_derived = next;
    // The rows are set before the signal, so a view that reacts to derivedChanged finds them
    // matching nextSteps().
    m_nextStepRows->setSteps(m_derived.nextSteps);
    Q_EMIT derivedChanged();
}

void ToolPageModel::run()
{
    if (!m_tool)
        return;
    m_model->setPrefs(*m_tool, m_values);
    Runner &runner = m_model->runner();
    runner.start(*m_tool, inputFiles(), m_values, m_model->session().bearer(), std::nullopt);
    // The first job in the runner's list is taken as the one just started, which relies on the
    // runner listing the newest first.
    setShownJob(runner.jobs().isEmpty() ? std::nullopt : std::optional(runner.jobs().constFirst().id));
    std::optional<qint64> estimate;
    // Only a figure without its own text gives an estimate. Otherwise the run is handed an empty
    // one.
    if (const std::optional<SizeFigure> figure = m_estimator->figure(*m_tool, m_values); figure && !figure->text)
        estimate = figure->after;
    if (m_shownJob)
        runner.setEstimate(*m_shownJob, estimate);
}

void ToolPageModel::cancelRun()
{
    // The runner tells the engine, marks the id cancelled and fails the job, in that
    // order; a finished job stays as it is.
    if (const std::optional<Runner::Job> job = shown())
        m_model->runner().cancel(job->id);
    // Comes last, because shown() above needs the id that this clears.
    setShownJob(std::nullopt);
}

void ToolPageModel::runNextBatch()
{
    if (!m_tool)
        return;
    // run() reads the inputs from the runner, so the next batch has to be in place before it
    // starts.
    m_model->runner().takeNextBatch(*m_tool);
    run();
}

void ToolPageModel::runAgain()
{
    // Only lets go of the shown run, which brings back the ready page with the same files and
    // values. The run itself stays in the runner's list.
    setShownJob(std::nullopt);
}

void ToolPageModel::tryAgain()
{
    setShownJob(std::nullopt);
    run();
}

void ToolPageModel::continueWith(const QString &slug)
{
    const std::optional<Tool> next = m_model->tool(slug);
    if (!next)
        return;
    const QList<QUrl> outputs = shownOutputs();
    // Gathered before anything is changed. If the next tool is this same one, emptying its inputs
    // below would empty inputFiles() too.
    const QList<QUrl> files = outputs.isEmpty() ? inputFiles() : outputs;
    Runner &runner = m_model->runner();
    // From here on the code uses locals and no members of the page. With no files to carry, the
    // next tool opens with its inputs left as they are.
    m_model->setPath({ *next });
    if (files.isEmpty())
        return;
    // Inputs and waiting files are both emptied first, so the carried files replace what the next
    // tool held instead of joining it. Only those it accepts are added.
    runner.setInputs(next->slug, {});
    runner.setWaiting(next->slug, {});
    runner.addInputs(ToolPageRules::acceptedFiles(*next, files), *next);
}

void ToolPageModel::openEditor()
{
    if (m_tool && m_model->openEditor)
        m_model->openEditor(*m_tool, inputFiles());
}

QString ToolPageModel::inputArea() const
{
    if (!m_tool)
        return QString();
    switch (ToolPageRules::inputArea(*m_tool)) {
    case ToolPageRules::InputArea::editorCard:
        return QStringLiteral("editorCard");
    case ToolPageRules::InputArea::nothingToAdd:
        return QStringLiteral("nothingToAdd");
    case ToolPageRules::InputArea::fileList:
        // Leaves the switch for the return below, which also serves as the answer for a value not
        // listed here.
        break;
    }
    return QStringLiteral("fileList");
}

void ToolPageModel::chooseFiles()
{
    if (m_tool)
        m_model->chooseForTool(*m_tool);
}

void ToolPageModel::moveInput(int row, int step)
{
    // The step is relative: row 2 with step -1 asks for a move from 2 to 1. The range is not
    // checked here.
    m_model->moveInDeck(row, row + step);
}

void ToolPageModel::removeInput(const QUrl &file)
{
    if (!m_tool)
        return;
    // The file goes first, so that refill() finds the free place for a waiting one.
    m_model->runner().remove(file, m_tool->slug);
    m_model->runner().refill(*m_tool);
}

void ToolPageModel::clearFinished()
{
    m_model->runner().clearFinished();
}

void ToolPageModel::seeAllInRecent()
{
    m_model->setPath({});
    m_model->setSection(AppModel::Section::recent);
}

void ToolPageModel::cancelJob(const QString &id)
{
    const QUuid job(id);
    // QUuid gives a null id for text it cannot parse, and such a request is dropped. Ids with or
    // without braces are both read.
    if (!job.isNull())
        m_model->runner().cancel(job);
}

void ToolPageModel::openResults()
{
    if (resultsKeptOnly())
        return;
    FileOpener::shared().open(shownOutputs());
}

void ToolPageModel::revealResults()
{
    const std::optional<Runner::Job> job = shown();
    if (!job || job->state.kind != Runner::State::Case::done)
        return;
    // When the run only kept originals its output list is empty, so the inputs are revealed in its
    // place.
    FileOpener::shared().reveal(resultsKeptOnly() ? job->inputs : job->state.outputs);
}

void ToolPageModel::openResult(const QUrl &file)
{
    FileOpener::shared().open(file);
}

void ToolPageModel::revealResult(const QUrl &file)
{
    FileOpener::shared().reveal(file);
}

bool ToolPageModel::drop(const QList<QUrl> &urls)
{
    // A page that shows the drop as refused takes nothing: files of a tool that takes
    // none would be hidden inputs that a run on the service still uploads.
    if (!m_tool || m_tool->minFiles <= 0)
        return false;
    // The answer depends on the tool alone, not on how many of the urls droppedURLs() lets
    // through.
    m_model->addToDeck(droppedURLs(urls));
    return true;
}
