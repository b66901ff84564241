/*
 * Turns the app model, the runner, the session and the size estimator into one View value and a
 * list of preset chips, and carries out the bar's buttons. Signals from those sources end in
 * refresh(), which picks a state from the shown job or the session, fills a new View and announces
 * it only if it differs. The files to run are derived from the staged deck: those the tool takes,
 * less a count already handed on, cut to the limit for one run. Actions change the model or the
 * runner, and the View follows from there.
 */
#include "runbarmodel.h"

#include "appmodel.h"
#include "filekinds.h"
#include "fileopener.h"
#include "files.h"
#include "keytable.h"
#include "palette.h"
#include "session.h"
#include "sizeestimator.h"
#include "suggestions.h"
#include "texts.h"
#include "toolgroups.h"
#include "valuetexts.h"

#include <QFileInfo>

#include <algorithm>

// ---- preset chips

void PresetChips::setChips(const QList<Chip> &chips)
{
    // Ids are compared in order, so the same chips in another order also count as a new set. With
    // equal ids only the changed rows are announced, which lets a view keep its delegates while
    // estimates come in; a reset would make it build them again.
    bool sameIds = chips.size() == m_chips.size();
    for (qsizetype i = 0; sameIds && i < chips.size(); ++i)
        sameIds = chips.at(i).id == m_chips.at(i).id;
    if (!sameIds) {
        beginResetModel();
        m_chips = chips;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < chips.size(); ++i) {
        if (chips.at(i) == m_chips.at(i))
            continue;
        m_chips[i] = chips.at(i);
        const QModelIndex changed = index(int(i));
        Q_EMIT dataChanged(changed, changed);
    }
}

int PresetChips::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a chip, and chips have no children.
    return parent.isValid() ? 0 : int(m_chips.size());
}

QVariant PresetChips::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Chip &chip = m_chips.at(index.row());
    switch (role) {
    case IdRole:
        return chip.id;
    case Qt::DisplayRole:
    case NameRole:
        return chip.name;
    case EstimateRole:
        return chip.estimate;
    case ToneRole:
        return chip.tone;
    case HintRole:
        return chip.hint;
    case SelectedRole:
        return chip.selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> PresetChips::roleNames() const
{
    return { { IdRole, "presetId" }, { NameRole, "name" }, { EstimateRole, "estimate" },
             { ToneRole, "tone" },   { HintRole, "hint" }, { SelectedRole, "selected" } };
}

// ---- the bar

namespace {

// The system's orange, for a failed run's tile.
const QColor failedTile(255, 149, 0);

// Tells whether an option starts with nothing filled in: no default, a null one or an empty
// string. A default of another type, such as false or 0, counts as filled in.
bool emptyDefault(const ToolOption &option)
{
    if (!option.defaultValue || option.defaultValue->isNull())
        return true;
    return option.defaultValue->isString() && option.defaultValue->text().isEmpty();
}

qint64 totalSize(const QList<QUrl> &files)
{
    qint64 total = 0;
    for (const QUrl &file : files)
        total += fileSize(file);
    return total;
}

QString folderOf(const QUrl &file)
{
    return QFileInfo(file.toLocalFile()).absolutePath();
}

}

// The order matters: offeredRecoveryTools() keeps it and cuts the list from the end, so the first
// slug is the one that remains in a compact bar.
const QStringList &RunBarModel::recoveryToolSlugs()
{
    static const QStringList slugs { QStringLiteral("repair-pdf"), QStringLiteral("unlock-pdf") };
    return slugs;
}

RunBarModel::RunBarModel(QObject *parent)
    : RunBarModel(AppModel::shared(), parent)
{
}

RunBarModel::RunBarModel(AppModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_estimator(new SizeEstimator(this))
{
    connectSources();
}

RunBarModel::~RunBarModel() = default;

void RunBarModel::connectSources()
{
    // One handler serves all sources, since refresh() works everything out anew and needs no word
    // of what changed. Several signals for one change cost only the work, as an equal View is not
    // announced again.
    const auto refresh = [this] {
        this->refresh();
    };
    connect(&m_model, &AppModel::stagedChanged, this, refresh);
    connect(&m_model, &AppModel::barSentChanged, this, refresh);
    connect(&m_model, &AppModel::barJobChanged, this, refresh);
    connect(&m_model, &AppModel::jobTitlesChanged, this, refresh);
    connect(&m_model, &AppModel::toolPrefsChanged, this, refresh);
    connect(&m_model, &AppModel::toolsChanged, this, refresh);
    // The runner is itself an item model, so job progress arrives as dataChanged and new or
    // removed jobs as row changes.
    Runner *runner = &m_model.runner();
    connect(runner, &QAbstractItemModel::dataChanged, this, refresh);
    connect(runner, &QAbstractItemModel::rowsInserted, this, refresh);
    connect(runner, &QAbstractItemModel::rowsRemoved, this, refresh);
    connect(runner, &QAbstractItemModel::modelReset, this, refresh);
    connect(&m_model.session(), &Session::stateChanged, this, refresh);
    connect(m_estimator, &SizeEstimator::figuresChanged, this, refresh);
    connect(m_estimator, &SizeEstimator::workingChanged, this, refresh);
}

void RunBarModel::setSlug(const QString &slug)
{
    if (m_slug == slug)
        return;
    m_slug = slug;
    // The bar shows the tool as it was selected.
    const std::optional<Tool> &selected = m_model.selected();
    // The tool is kept as a copy. The model's selected tool is preferred when its slug matches,
    // and otherwise the slug is looked up. If that finds nothing, m_tool is empty and refresh()
    // leaves the last View in place.
    m_tool = selected && selected->slug == slug ? selected : m_model.tool(slug);
    Q_EMIT slugChanged();
    refresh();
}

void RunBarModel::setEngineTools(const QStringList &slugs)
{
    // Compared as sets, so a list that differs only in order or repeats sets off no signal. These
    // slugs feed runsHere(), and with it the sign-in state and the wording of the subtitle.
    const QSet<QString> set(slugs.begin(), slugs.end());
    if (m_engineTools == set)
        return;
    m_engineTools = set;
    Q_EMIT localToolsChanged();
    refresh();
}

void RunBarModel::setNativeSlugs(const QStringList &slugs)
{
    const QSet<QString> set(slugs.begin(), slugs.end());
    if (m_nativeSlugs == set)
        return;
    m_nativeSlugs = set;
    Q_EMIT localToolsChanged();
    refresh();
}

void RunBarModel::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    Q_EMIT compactChanged();
    refresh();
}

// Works one way: false is ignored and nothing here clears the flag. From then on refresh() returns
// at once, which freezes the last View while the bar goes away.
void RunBarModel::setLeaving(bool leaving)
{
    if (!leaving || m_leaving)
        return;
    m_leaving = true;
    Q_EMIT leavingChanged();
}

// ---- derived values

std::optional<Runner::Job> RunBarModel::job() const
{
    const std::optional<QUuid> id = m_model.barJob();
    return id ? m_model.runner().job(*id) : std::nullopt;
}

// The files still waiting for this tool, in deck order. What was handed on is kept as a count per
// tool, not as a list, so it is taken off the front: with five fitting files and two sent, the
// last three remain. This holds only while the deck keeps its order.
QList<QUrl> RunBarModel::pending() const
{
    if (!m_tool)
        return {};
    QList<QUrl> taken;
    for (const QUrl &file : m_model.staged()) {
        if (Suggestions::takes(*m_tool, file))
            taken.append(file);
    }
    const qint64 sent = std::max<qint64>(0, m_model.barSent().value(m_tool->slug, 0));
    // A count larger than the list, for instance after files left the deck, is clamped to its size
    // and gives an empty list.
    return taken.mid(std::min<qint64>(sent, taken.size()));
}

qint64 RunBarModel::limit() const
{
    // Without a tool the limit is 1, but pending() is empty then, so batch() is empty as well.
    return m_tool ? m_model.runner().perRunLimit(*m_tool) : 1;
}

QList<QUrl> RunBarModel::batch() const
{
    return pending().mid(0, limit());
}

// How many waiting files do not fit into the next run: 25 waiting with a limit of 20 gives 5, and
// 12 waiting gives 0.
qint64 RunBarModel::overflow() const
{
    const qsizetype waiting = pending().size();
    return std::max<qint64>(0, waiting - std::min<qint64>(waiting, limit()));
}

std::optional<QString> RunBarModel::selectedPreset() const
{
    if (!m_tool || !m_tool->presets)
        return std::nullopt;
    return m_tool->presets->selectedId(m_model.prefs(*m_tool));
}

// A title stored for the job wins over the name of its tool. The job's own tool is asked before
// m_tool, because the selection can have moved on since the job began.
QString RunBarModel::jobName() const
{
    const std::optional<Runner::Job> shown = job();
    if (shown) {
        const auto title = m_model.jobTitles().constFind(shown->id);
        if (title != m_model.jobTitles().constEnd())
            return *title;
        return shown->tool.title();
    }
    return m_tool ? m_tool->title() : QString();
}

// The bar's fill from 0 to 1, or nothing when no job is uploading or working. A server run shares
// the bar between two phases: an upload at 0.4 shows 0.2, and work at 0.4 shows 0.7. A local run
// has no upload to share with and shows its progress as it is. The floor of 0.02 keeps a sliver
// visible at the start.
std::optional<double> RunBarModel::displayedProgress() const
{
    const std::optional<Runner::Job> shown = job();
    if (!shown)
        return std::nullopt;
    const Runner::State &state = shown->state;
    switch (state.kind) {
    case Runner::State::Case::uploading:
        return std::max(state.progress * 0.5, 0.02);
    case Runner::State::Case::working:
        if (m_model.runner().runsOnServer(*shown))
            return 0.5 + 0.5 * std::max(state.progress, 0.02);
        return std::max(state.progress, 0.02);
    default:
        return std::nullopt;
    }
}

bool RunBarModel::runsHere(const Tool &tool) const
{
    return m_engineTools.contains(tool.slug) || m_nativeSlugs.contains(tool.slug);
}

// A session that is still signing in counts as signed out here. Editors and tools that run on this
// computer need no account.
bool RunBarModel::signedOutCondition() const
{
    return m_tool && m_model.session().state() != Session::State::signedIn && !m_tool->editor.value_or(false)
        && !runsHere(*m_tool);
}

// A shown job decides before the session does, so a run in progress or its result stays on the bar
// even if the user signs out meanwhile. Done and Failed therefore come only with a job, which
// subtitleFor() and refresh() rely on when they dereference it.
RunBarModel::State RunBarModel::stateFor(const std::optional<Runner::Job> &shown) const
{
    if (shown) {
        switch (shown->state.kind) {
        case Runner::State::Case::uploading:
        case Runner::State::Case::working:
            return Running;
        case Runner::State::Case::done:
            return Done;
        case Runner::State::Case::failed:
            return Failed;
        }
    }
    return signedOutCondition() ? SignedOut : Ready;
}

// The custom preset is kept apart from the items, so it is added to the search. An id that is not
// found, or an item without a label, falls back to choiceLabel().
QString RunBarModel::presetName(const QString &id) const
{
    if (m_tool && m_tool->presets) {
        QList<ToolPresets::Item> items = m_tool->presets->items;
        if (m_tool->presets->custom)
            items.append(*m_tool->presets->custom);
        for (const ToolPresets::Item &item : std::as_const(items)) {
            if (item.id == id)
                return item.label ? *item.label : choiceLabel(id);
        }
    }
    return choiceLabel(id);
}

// The cases run from the most particular to the plainest, and the order matters: kept files come
// before any talk of size, and an estimate comes before the sentence for a single file. With an
// estimate of 5 MB, a run from 10 MB to 4 MB names all three figures.
QString RunBarModel::doneSubtitle(const Runner::Job &done) const
{
    const QList<QUrl> &outputs = done.state.outputs;
    const qint64 count = outputs.size();
    // A file that failed made nothing: it is no part of what shrank.
    const qint64 before = totalSize(done.inputsThatWorked());
    const qint64 after = totalSize(outputs);
    // Results that could not be written next to the first original went to Downloads.
    const bool inDownloads
        = !outputs.isEmpty() && !done.inputs.isEmpty() && folderOf(outputs.first()) != folderOf(done.inputs.first());
    // Files may be kept because compressing would not shrink them. With no outputs at all this
    // sentence must come before "No new file." below.
    if (count == 0 && done.kept >= 1)
        return Texts::tr("Compressing wouldn't make them smaller, so your files were left as they are.");
    if (count >= 1 && done.kept >= 1) {
        return keptSentence(int(count), int(done.kept), inDownloads);
    }
    // The sizes must show a real saving. If the results are no smaller than what went in, or add
    // up to 0, the arrow from before to after is left out and a later sentence is used.
    if (done.estimate && after > 0 && after < before) {
        return (inDownloads ? Texts::tr("%1 → %2 (estimated ≈ %3). Saved to Downloads.", nullptr, int(count))
                            : Texts::tr("%1 → %2 (estimated ≈ %3). Saved next to the originals.", nullptr, int(count)))
            .arg(byteCountText(before), byteCountText(after), byteCountText(*done.estimate));
    }
    if (count == 1) {
        // Both values go into one arg call, which fills the places in a single pass. With two
        // chained calls, a file name containing "%2" would have the size written into it.
        return (inDownloads ? Texts::tr("%1 · %2. Saved to Downloads.")
                            : Texts::tr("%1 · %2. Saved next to the originals."))
            .arg(outputs.first().fileName(), byteCountText(after));
    }
    if (after > 0 && after < before) {
        return (inDownloads ? Texts::tr("%n files, %1 → %2. Saved to Downloads.", nullptr, int(count))
                            : Texts::tr("%n files, %1 → %2. Saved next to the originals.", nullptr, int(count)))
            .arg(byteCountText(before), byteCountText(after));
    }
    // A run that made nothing and kept nothing saved nothing.
    if (count == 0)
        return Texts::tr("No new file.");
    return inDownloads ? Texts::tr("%n files. Saved to Downloads.", nullptr, int(count))
                       : Texts::tr("%n files. Saved next to the originals.", nullptr, int(count));
}

// The state has to be the one stateFor() gave for the same job, since Done and Failed read the job
// without a check.
QString RunBarModel::subtitleFor(const std::optional<Runner::Job> &shown, State state) const
{
    if (!m_tool)
        return {};
    switch (state) {
    case SignedOut:
        return Texts::tr("Runs on our server: sign in first. A free account is enough.");
    case Ready: {
        // A tool with minFiles of 0 can run on an empty batch, so it is not told to choose files
        // and goes on to the sentences below.
        if (batch().isEmpty() && m_tool->minFiles >= 1)
            return Texts::tr("Open it to choose files.");
        // A known estimate for the chosen preset takes the place of the sentence about where the
        // tool runs. While no figure has come in, the code falls through to that sentence.
        if (const std::optional<QString> preset = selectedPreset()) {
            const auto figure = m_estimator->figures().constFind(*preset);
            if (figure != m_estimator->figures().constEnd())
                return Texts::tr("%1: %2 (estimate).").arg(presetName(*preset), figure->longText());
        }
        const ModeStyle mode = ModeStyles::forTool(*m_tool, m_engineTools, m_nativeSlugs);
        if (m_tool->options.isEmpty()) {
            switch (mode) {
            case ModeStyle::mac:
                return Texts::tr("Runs on this computer. Your files don't leave it.");
            case ModeStyle::server:
                return Texts::tr("Runs on our server. Results land next to your files.");
            case ModeStyle::ai:
                return Texts::tr("Only the text goes to the AI. Nothing is kept.");
            }
        }
        switch (mode) {
        case ModeStyle::mac:
            return Texts::tr("On this computer, with the recommended settings. Click Options to change them.");
        case ModeStyle::server:
            return Texts::tr("On our server, with the recommended settings. Click Options to change them.");
        case ModeStyle::ai:
            return Texts::tr("With the AI and the recommended settings. Click Options to change them.");
        }
        return {};
    }
    // The wording goes by where the tool runs, not by the phase, so a server run keeps one
    // sentence through upload and work.
    case Running:
        if (m_tool->editor.value_or(false) || runsHere(*m_tool))
            return Texts::tr("Working on this computer. Your files don't leave it.");
        return Texts::tr("Sending to our server, then working.");
    case Done:
        return doneSubtitle(*shown);
    case Failed:
        return shown->state.message;
    }
    return {};
}

// Offers repair or unlock after a failure, but only if a PDF is among the waiting or failed files.
// The current tool is left out, since it is the one that just failed: with "repair-pdf" selected
// only "unlock-pdf" remains. Slugs the model does not know are skipped.
QList<Tool> RunBarModel::offeredRecoveryTools() const
{
    // The files that failed are the ones to repair; a run of the whole deck leaves none
    // waiting.
    QList<QUrl> files = batch();
    if (const std::optional<Runner::Job> shown = job(); shown && shown->state.kind == Runner::State::Case::failed)
        files += shown->inputs;
    const bool pdf = std::any_of(files.begin(), files.end(), [](const QUrl &file) {
        return QFileInfo(file.path()).suffix().toLower() == QLatin1String("pdf");
    });
    if (!pdf || !m_tool)
        return {};
    QList<Tool> tools;
    for (const QString &slug : recoveryToolSlugs()) {
        if (slug == m_tool->slug)
            continue;
        if (const std::optional<Tool> tool = m_model.tool(slug))
            tools.append(*tool);
    }
    return tools.mid(0, m_compact ? 1 : 2);
}

// Builds the chips from the presets, the stored choice and the estimates so far. The custom preset
// is not among them; refresh() gives it its own fields in the View.
QList<PresetChips::Chip> RunBarModel::chipsFor(bool working) const
{
    QList<PresetChips::Chip> chips;
    if (!m_tool || !m_tool->presets)
        return chips;
    const std::optional<QString> selected = selectedPreset();
    for (const ToolPresets::Item &item : m_tool->presets->items) {
        PresetChips::Chip chip;
        chip.id = item.id;
        chip.name = item.label ? *item.label : choiceLabel(item.id);
        if (const std::optional<QString> summary = item.summary())
            chip.name += QStringLiteral(" · ") + *summary;
        chip.hint = item.hint.value_or(QString());
        chip.selected = selected == item.id;
        const auto figure = m_estimator->figures().constFind(item.id);
        if (figure == m_estimator->figures().constEnd()) {
            // The line keeps its height while there is nothing to say.
            chip.estimate = working ? QStringLiteral("…") : QStringLiteral(" ");
        } else {
            chip.estimate = figure->shortText();
        }
        // Selection decides first. Otherwise a chip is marked as having nothing to gain when its
        // figure saves 3 percent or less: 100 MB to 98 MB is marked, 100 MB to 96 MB is not.
        // Figures given as text, figures that can grow and chips with no figure yet keep the
        // Saving tone.
        if (chip.selected)
            chip.tone = PresetChips::OnSelected;
        else if (figure != m_estimator->figures().constEnd() && !figure->text && !figure->canGrow
                 && double(figure->after) >= 0.97 * double(figure->before))
            chip.tone = PresetChips::NothingToGain;
        else
            chip.tone = PresetChips::Saving;
        chips.append(chip);
    }
    return chips;
}

void RunBarModel::refreshEstimate()
{
    if (!m_tool)
        return;
    const QList<QUrl> files = batch();
    const OptionValues values = m_model.prefs(*m_tool);
    // The estimator's own signals lead back into refresh() and so to here. Without this check each
    // new figure would ask for another estimate.
    if (m_estimatedValues && files == m_estimatedBatch && values == *m_estimatedValues)
        return;
    // Stored before the call to update(), so that a signal sent from inside it finds the new
    // values and stops at the check above.
    m_estimatedBatch = files;
    m_estimatedValues = values;
    m_estimator->update(*m_tool, files, values);
}

// Rebuilds the whole View from the current sources, so no field is left over from an earlier
// state. It needs a tool, and it does nothing once the bar is leaving.
void RunBarModel::refresh()
{
    if (!m_tool || m_leaving)
        return;
    refreshEstimate();
    const std::optional<Runner::Job> shown = job();
    const State state = stateFor(shown);
    const QList<QUrl> files = batch();
    const bool finished = shown && shown->state.isFinished();

    View view;
    view.state = state;
    switch (state) {
    case Ready:
    case SignedOut:
        view.title = m_tool->title();
        break;
    case Running:
        view.title = jobName() + QStringLiteral("…");
        break;
    case Done:
        view.title = shown->state.outputs.isEmpty() && shown->kept >= 1 ? Texts::tr("Already as small as it gets")
                                                                        : Texts::tr("%1: done").arg(jobName());
        break;
    case Failed:
        view.title = Texts::tr("%1 didn't work").arg(jobName());
        break;
    }
    if ((!shown || state == Running) && !files.isEmpty())
        view.countText = Texts::tr("· %n files", nullptr, int(files.size()));
    view.subtitle = subtitleFor(shown, state);
    if (state == Done)
        view.failures = failedFilesText(shown->failedInputs.size());

    if (state == Done) {
        view.tileColor = Palette::color(Palette::Role::success, false);
        view.tileSymbol = QStringLiteral("checkmark");
    } else if (state == Failed) {
        view.tileColor = failedTile;
        view.tileSymbol = QStringLiteral("exclamationmark");
    } else {
        view.tileColor = ToolLooks::colors(*m_tool);
        view.tileSymbol = ToolLooks::symbol(*m_tool);
    }

    if (const std::optional<double> fraction = displayedProgress())
        view.progress = *fraction;
    if (state == Running) {
        const Runner::State &run = shown->state;
        // The spinner stands in for the percentage while a local run has hardly begun: 0.005
        // spins, 0.01 shows a number. Server work is left out because its bar already stands past
        // the middle.
        view.spinner
            = run.kind == Runner::State::Case::working && run.progress < 0.01 && !m_model.runner().runsOnServer(*shown);
        if (!view.spinner)
            view.percent = percentText(view.progress >= 0 ? view.progress : run.progress);
    }

    const qint64 beyond = overflow();
    // The notice about files beyond the limit appears before a run and after one has ended, but
    // not during it.
    if (beyond > 0 && (!shown || finished) && !files.isEmpty())
        view.notice = batchNotice(*m_tool, limit(), beyond);

    const bool presets = m_tool->presets.has_value();
    // Chips are hidden as long as a job is shown, finished or not, because a choice made then
    // would not change that job.
    view.presetsShown = presets && !shown && !files.isEmpty();
    view.customShown = presets && m_tool->presets->custom.has_value();
    // With no preset selected the optional is empty and compares unequal to "custom".
    view.customSelected = selectedPreset() == QStringLiteral("custom");
    view.customText = Texts::tr("Custom…");
    if (view.customSelected) {
        const auto figure = m_estimator->figures().constFind(QStringLiteral("custom"));
        if (figure != m_estimator->figures().constEnd())
            view.customText = Texts::tr("Custom · %1").arg(figure->shortText());
    }
    // The chips live in their own model and announce their own changes, so they are set apart from
    // the comparison of Views at the end.
    m_chips.setChips(chipsFor(m_estimator->working()));

    switch (state) {
    case Ready:
        view.controls = { QStringLiteral("options"), QStringLiteral("run") };
        break;
    case SignedOut:
        view.controls = { QStringLiteral("options"), QStringLiteral("signIn") };
        view.signInText = m_model.session().state() == Session::State::signingIn ? Texts::tr("Waiting for Browser…")
                                                                                 : Texts::tr("Sign in");
        break;
    case Running:
        view.controls = { QStringLiteral("cancel") };
        break;
    case Done: {
        const QList<QUrl> &outputs = shown->state.outputs;
        // With no results there is nothing to open or continue with. Show in Folder stays, and
        // reveal() then turns to the originals.
        if (outputs.isEmpty()) {
            view.controls = { QStringLiteral("reveal"), QStringLiteral("ok") };
            break;
        }
        view.revealAsSymbol = m_compact;
        view.controls = { QStringLiteral("reveal"), QStringLiteral("open") };
        // If files still wait, the next batch is offered instead of going on with the results. A
        // join tool is the exception: its waiting files do not lead to a next run here. Continue
        // appears only when the model has a suggestion for the outputs.
        if (files.isEmpty() || isJoinTool(*m_tool)) {
            if (!m_model.suggestions(outputs).isEmpty()) {
                view.controls.append(QStringLiteral("continue"));
                view.continueText = m_compact ? Texts::tr("Continue") : Texts::tr("Continue with the results");
            }
        } else {
            view.controls.append(QStringLiteral("runNext"));
            view.runNextText = runNextLabel(files.size());
        }
        break;
    }
    case Failed:
        // Recovery tools come before the retry button, and retry is there even when none is
        // offered.
        for (const Tool &tool : offeredRecoveryTools()) {
            view.recoveryTools.append(
                QVariantMap { { QStringLiteral("slug"), tool.slug }, { QStringLiteral("title"), tool.title() } });
        }
        if (!view.recoveryTools.isEmpty())
            view.controls.append(QStringLiteral("recovery"));
        view.controls.append(QStringLiteral("retry"));
        break;
    }

    // Progress and estimates call this often, so bindings are woken only when something on the bar
    // has changed.
    if (view == m_view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

QVariantMap RunBarModel::labels()
{
    return {
        { QStringLiteral("options"), Texts::tr("Options") },
        { QStringLiteral("run"), Texts::tr("Run") },
        { QStringLiteral("cancel"), Texts::tr("Cancel") },
        { QStringLiteral("reveal"), Texts::tr("Show in Folder") },
        { QStringLiteral("open"), Texts::tr("Open") },
        { QStringLiteral("ok"), Texts::tr("OK") },
        { QStringLiteral("retry"), Texts::tr("Try again") },
        { QStringLiteral("continueTip"), Texts::tr("Put the results on deck and see what you can do with them next") },
        { QStringLiteral("customTip"), Texts::tr("Choose the settings yourself on the tool's page") },
    };
}

void RunBarModel::setWidth(qreal width)
{
    // A width of 819 is compact and 820 is not. setCompact() ignores an unchanged value, so
    // resizing refreshes the bar only when it crosses this line.
    setCompact(width < 820);
}

QString RunBarModel::runHint() const
{
    // This is the text to show to the user, while runShortcut() gives the key sequence of the same
    // table entry.
    return KeyTable::nativeText(QStringLiteral("run"));
}

QString RunBarModel::cancelHint() const
{
    return KeyTable::nativeText(QStringLiteral("cancelRun"));
}

QString RunBarModel::runShortcut() const
{
    return KeyTable::sequence(QStringLiteral("run"));
}

QString RunBarModel::cancelShortcut() const
{
    return KeyTable::sequence(QStringLiteral("cancelRun"));
}

// ---- actions

bool RunBarModel::opensPageInstead(const QList<QUrl> &files) const
{
    if (m_tool->editor.value_or(false) || m_tool->mode == QLatin1String("ai"))
        return true;
    for (const ToolOption &option : m_tool->options) {
        if (option.required.value_or(false) && emptyDefault(option))
            return true;
    }
    if (m_tool->minFiles > 0 && files.size() < m_tool->minFiles)
        return true;
    // Signed out, only the server could run it.
    return m_model.session().state() != Session::State::signedIn && !runsHere(*m_tool);
}

void RunBarModel::runBatch()
{
    run(batch());
}

void RunBarModel::run(const QList<QUrl> &files)
{
    if (!m_tool)
        return;
    if (opensPageInstead(files)) {
        openToolPage();
        return;
    }
    // A copy, because the setters below send signals that can reach back into this object while
    // the run is still being put together.
    const Tool tool = *m_tool;
    // Only the files that fit are counted as sent, so the rest stay waiting. With 25 files and a
    // limit of 20 the count rises by 20, and the next batch holds the other 5.
    const QList<QUrl> runFiles = files.mid(0, limit());
    const std::optional<QString> preset = selectedPreset();
    // The estimate of the batch, taken before handing the files on empties it.
    const auto figure = preset ? m_estimator->figures().value(*preset) : SizeFigure();
    const bool hasFigure = preset && m_estimator->figures().contains(*preset);
    QMap<QString, qint64> sent = m_model.barSent();
    sent[tool.slug] = sent.value(tool.slug, 0) + runFiles.size();
    m_model.setBarSent(sent);
    OptionValues values = m_model.prefs(tool);
    // The chosen preset is written into the values explicitly, so the run and the stored
    // preferences name it even if it was not stored before.
    if (preset)
        values.insert(tool.presets->key, *preset);
    if (!values.isEmpty())
        m_model.setPrefs(tool, values);

    Runner &runner = m_model.runner();
    runner.start(tool, runFiles, values, m_model.session().bearer(), std::nullopt);
    // The new job is read from the front of the runner's list, so this depends on start() putting
    // the newest job first.
    m_model.setBarJob(runner.jobs().isEmpty() ? std::nullopt : std::optional<QUuid>(runner.jobs().constFirst().id));

    const std::optional<QUuid> started = m_model.barJob();
    // The figure belongs to the full list of files. If the limit cut that list, the estimate would
    // not match the run and is not attached; a figure given as text has no number to compare.
    if (hasFigure && !figure.text && runFiles.size() == files.size() && started)
        runner.setEstimate(*started, figure.after);
}

void RunBarModel::cancel()
{
    if (const std::optional<Runner::Job> shown = job())
        m_model.runner().cancel(shown->id);
    // With the job gone, stateFor() falls back to Ready or SignedOut.
    m_model.setBarJob(std::nullopt);
}

// Takes the failed job off the bar and runs its files again. The job is held as a copy, so its
// inputs can still be read after the bar has let go of it.
void RunBarModel::retry()
{
    const std::optional<Runner::Job> shown = job();
    if (shown && m_tool) {
        const bool titled = m_model.jobTitles().contains(shown->id);
        m_model.setBarJob(std::nullopt);
        // A job with a stored title is only cleared from the bar and is not started again from
        // here.
        if (titled)
            return;
        // The failed files are run again: they no longer count as handed on.
        QMap<QString, qint64> sent = m_model.barSent();
        // Lowering the count moves the start of pending() back: with 5 sent and a failed job of 2,
        // it becomes 3 and those two files are waiting again. It does not go below 0.
        sent[m_tool->slug] = std::max<qint64>(0, sent.value(m_tool->slug, 0) - shown->inputs.size());
        m_model.setBarSent(sent);
    }
    run(batch());
}

void RunBarModel::runNext()
{
    // The finished job is cleared first, so the bar does not keep its result if run() opens the
    // tool's page instead. The count of sent files already points past it, so batch() gives the
    // files that come next.
    m_model.setBarJob(std::nullopt);
    run(batch());
}

// Continue and OK take the selection away: the bar leaves as it stands, not as the
// cleared job would show it for the moment before the selection goes.
void RunBarModel::continueWithResults()
{
    const std::optional<Runner::Job> shown = job();
    // Returns before the leaving flag is set, since without results the bar has to stay and keep
    // refreshing.
    if (!shown || shown->state.outputs.isEmpty())
        return;
    setLeaving(true);
    m_model.replaceDeck(shown->state.outputs);
}

void RunBarModel::dismiss()
{
    setLeaving(true);
    m_model.setBarJob(std::nullopt);
    m_model.setSelected(std::nullopt);
}

void RunBarModel::signIn()
{
    m_model.session().signIn();
}

void RunBarModel::pickRecoveryTool(const QString &slug)
{
    const std::optional<Tool> tool = m_model.tool(slug);
    // An unknown slug changes nothing, so the failed job stays on the bar with its buttons.
    if (!tool)
        return;
    m_model.setSelected(tool);
    m_model.setBarJob(std::nullopt);
}

void RunBarModel::reveal()
{
    const std::optional<Runner::Job> shown = job();
    // A finished run can have no results, for example when all files were kept. The originals are
    // shown then, so the button still has something to point to.
    if (shown && !shown->state.outputs.isEmpty())
        revealResults();
    else
        revealInputs();
}

void RunBarModel::revealResults()
{
    if (const std::optional<Runner::Job> shown = job(); shown && !shown->state.outputs.isEmpty())
        FileOpener::shared().reveal(shown->state.outputs);
}

void RunBarModel::revealInputs()
{
    if (const std::optional<Runner::Job> shown = job(); shown && !shown->inputs.isEmpty())
        FileOpener::shared().reveal(shown->inputs);
}

void RunBarModel::openResults()
{
    if (const std::optional<Runner::Job> shown = job())
        FileOpener::shared().open(shown->state.outputs);
}

void RunBarModel::openToolPage()
{
    if (m_tool)
        m_model.openToolPage(*m_tool);
}

void RunBarModel::pickPreset(const QString &id)
{
    if (!m_tool || !m_tool->presets)
        return;
    // The stored values are read first and only the preset's key is replaced, which keeps the
    // tool's other options. The bar reads the choice back through selectedPreset().
    OptionValues values = m_model.prefs(*m_tool);
    values.insert(m_tool->presets->key, id);
    m_model.setPrefs(*m_tool, values);
}
