/*
 * Turns facts about a tool, its inputs and a run into the states, sentences and fractions a tool
 * page displays. Most areas are decided in two steps: a function such as runArea, optionsBody or
 * whereItRuns picks an enum value, and name or text functions translate that value. A row's status
 * is built once by fileStatus, whose progress, sizes and failure reason then feed barFraction,
 * filePercentText and the row's texts. The progress of a whole run goes through progressFraction,
 * which progressIndeterminate reads too. File sizes are read when firstOversizedInput, fileStatus
 * or doneTexts is called, so they reflect the disk at that moment.
 */
#include "toolpagerules.h"

#include "filekinds.h"
#include "files.h"
#include "optionrules.h"
#include "suggestions.h"
#include "texts.h"
#include "valuetexts.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ToolPageRules {

namespace {

// The comparison is exact and case-sensitive: another spelling of the mode is treated as an
// ordinary tool.
bool isAi(const Tool &tool)
{
    return tool.mode == QLatin1String("ai");
}

// A tool that leaves the flag unset counts as no editor.
bool isEditor(const Tool &tool)
{
    return tool.editor.value_or(false);
}

// An empty list gives 0, which doneTexts takes as having no size to compare.
qint64 totalSize(const QList<QUrl> &files)
{
    qint64 total = 0;
    for (const QUrl &file : files)
        total += fileSize(file);
    return total;
}

// The path is made absolute as text and symbolic links are not resolved, so one folder reached by
// two paths compares as two folders.
QString folderOf(const QUrl &url)
{
    return QFileInfo(url.toLocalFile()).absolutePath();
}

}

// Without a default label the compiler can warn when a new enumerator is not handled. The last
// case breaks to the final return, so every path still returns a value; the other switches here
// follow the same pattern.
QString runAreaName(RunArea area)
{
    switch (area) {
    case RunArea::updateRequired:
        return QStringLiteral("updateRequired");
    case RunArea::signIn:
        return QStringLiteral("signIn");
    case RunArea::editorButton:
        return QStringLiteral("editorButton");
    case RunArea::ready:
        return QStringLiteral("ready");
    case RunArea::working:
        return QStringLiteral("working");
    case RunArea::done:
        return QStringLiteral("done");
    case RunArea::failed:
        break;
    }
    return QStringLiteral("failed");
}

// The order of the tests is the priority: a required update hides everything else, then sign-in,
// then the button of an editor or AI tool, and only then the shown job.
RunArea runArea(const RunAreaFacts &facts)
{
    if (facts.updateRequired)
        return RunArea::updateRequired;
    // An editor or a tool that runs on this machine needs no account here. The ai flag gives no
    // such exemption, so a signed-out AI tool that does not run here asks for sign-in before its
    // button appears.
    if (!facts.signedIn && !facts.editor && !facts.runsHere)
        return RunArea::signIn;
    // This comes before the job's state, so an editor or AI tool keeps its button even when a job
    // is shown.
    if (facts.editor || facts.ai)
        return RunArea::editorButton;
    // Must stay ahead of the switch, which dereferences the optional.
    if (!facts.shown)
        return RunArea::ready;
    switch (*facts.shown) {
    case Runner::State::Case::uploading:
    case Runner::State::Case::working:
        return RunArea::working;
    case Runner::State::Case::done:
        return RunArea::done;
    case Runner::State::Case::failed:
        break;
    }
    return RunArea::failed;
}

QString runVerb(const QString &title)
{
    // The blanks around "to" and "en" keep words that merely contain those letters from matching:
    // "PDF to Word" gives "Convert", while "Tools" does not.
    if (title.contains(QLatin1String(" to ")) || title.contains(QLatin1String(" en "))
        || title.toLower().startsWith(QLatin1String("convert")))
        return Texts::tr("Convert");
    const QStringList words = title.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A title that is empty or all blanks yields no words; the title itself then stands in and
    // fails the next test, which leads to "Run".
    const QString word = words.isEmpty() ? title : words.constFirst();
    // The length test comes first, so at(0) is never reached on an empty word. "Merge PDF" gives
    // "Merge", while "OCR PDF" starts with an all-capital word and gives "Run".
    if (word.size() >= 3 && word.at(0).isUpper()) {
        const bool allCapitals = std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.isUpper(); });
        if (!allCapitals)
            return word;
    }
    return Texts::tr("Run");
}

QString runButtonText(const Tool &tool, qsizetype inputs)
{
    const QString verb = runVerb(tool.title());
    if (tool.minFiles == 0)
        return verb;
    // tr fills in %n and picks the plural form from the count; %1 survives that step and takes the
    // verb afterwards.
    return Texts::tr("%1 %n files", nullptr, int(inputs)).arg(verb);
}

bool missingRequired(const Tool &tool, const OptionValues &values)
{
    // An option that does not say whether it is required counts as optional.
    return std::any_of(tool.options.cbegin(), tool.options.cend(), [&values](const ToolOption &option) {
        return option.required.value_or(false) && values.value(option.key).isEmpty();
    });
}

bool runDisabled(const Tool &tool, qsizetype inputs, const OptionValues &values)
{
    // The two conditions are independent: a tool that takes no files is still held back by an
    // empty required option, and one that needs 2 files stays off with 1 even when its options are
    // complete.
    return (tool.minFiles > 0 && inputs < tool.minFiles) || missingRequired(tool, values);
}

std::optional<QUrl> firstOversizedInput(const QList<QUrl> &inputs, std::optional<qint64> maxMb, bool editor,
                                        bool runsHere)
{
    // No limit given means nothing to check, and inputs of an editor or a local run are not
    // measured at all.
    if (!maxMb || editor || runsHere)
        return std::nullopt;
    // A limit beyond what 64 bits of bytes can hold is one that no file reaches.
    if (*maxMb > std::numeric_limits<qint64>::max() / 1048576)
        return std::nullopt;
    // One MB is 1024 × 1024 bytes here, so a limit of 10 gives 10485760. A file of exactly that
    // size passes and one of 10485761 is returned. The test above keeps this product from
    // overflowing.
    const qint64 limit = *maxMb * 1048576;
    // The search stops at the first hit, so later files are not measured.
    for (const QUrl &input : inputs) {
        if (fileSize(input) > limit)
            return input;
    }
    return std::nullopt;
}

QString readyNotice(const Tool &tool, const QList<QUrl> &inputs, const std::optional<QUrl> &oversized,
                    std::optional<qint64> maxMb)
{
    // Both values are needed because the sentence quotes the limit. Passing both texts to a single
    // arg call replaces them in one pass, so a file name that contains "%2" is not mistaken for a
    // placeholder.
    if (oversized && maxMb)
        return Texts::tr("%1 is over your plan's %2 MB.").arg(oversized->fileName(), QString::number(*maxMb));
    // A tool that needs just one file gets no notice when its list is empty, although runDisabled
    // keeps its button off.
    if (tool.minFiles >= 2 && inputs.size() < tool.minFiles)
        return Texts::tr("Add at least %1 files.").arg(tool.minFiles);
    return QString();
}

QString editorButtonText(const Tool &tool)
{
    // A tool that is both AI and editor gets the AI wording, as it does in optionsHeading and
    // optionsText.
    return isAi(tool) ? Texts::tr("Open the AI Window") : Texts::tr("Open Editor…");
}

QString optionsBodyName(OptionsBody body)
{
    switch (body) {
    case OptionsBody::explanation:
        return QStringLiteral("explanation");
    case OptionsBody::nothingToSet:
        return QStringLiteral("nothingToSet");
    case OptionsBody::form:
        break;
    }
    return QStringLiteral("form");
}

OptionsBody optionsBody(const Tool &tool)
{
    // Tested before the options, so an editor or AI tool shows its explanation even if it lists
    // options.
    if (isEditor(tool) || isAi(tool))
        return OptionsBody::explanation;
    return tool.options.isEmpty() ? OptionsBody::nothingToSet : OptionsBody::form;
}

QString optionsHeading(const Tool &tool)
{
    // Switching on optionsBody, as optionsText does, keeps the heading and the sentence below it
    // about the same kind of card.
    switch (optionsBody(tool)) {
    case OptionsBody::explanation:
        return isAi(tool) ? Texts::tr("How it works") : Texts::tr("Visual editor");
    case OptionsBody::nothingToSet:
        return Texts::tr("Options");
    case OptionsBody::form:
        break;
    }
    return OptionRules::optionsTitle(tool);
}

QString optionsText(const Tool &tool, bool orderMatters, const QString &serviceHost)
{
    switch (optionsBody(tool)) {
    case OptionsBody::explanation:
        if (isAi(tool))
            return Texts::tr("Opens a window with the files on the left. Your files stay on this computer: only "
                             "their text goes to the AI, and nothing is kept. What you save goes to Downloads.");
        // An editor that needs no input files gets the "Fill it in" sentence instead, because
        // nothing would stand on the left when it opens.
        if (tool.minFiles > 0)
            return Texts::tr("Place, draw and pick pages with the mouse, as on %1. It opens with the files on the "
                             "left. Saved files go to Downloads.")
                .arg(serviceHost);
        return Texts::tr("Fill it in and preview it as you go. Saved files go to Downloads.");
    case OptionsBody::nothingToSet:
        // A tool that joins files has one thing left for the user to decide, the order of the
        // list, so the sentence points there.
        if (orderMatters)
            return Texts::tr("Nothing to set. Pages are joined in the order on the left.");
        return Texts::tr("Nothing to set for %1. It uses the best settings for these files.").arg(tool.title());
    case OptionsBody::form:
        break;
    }
    return QString();
}

QString whereItRunsName(WhereItRuns where)
{
    switch (where) {
    case WhereItRuns::here:
        return QStringLiteral("here");
    case WhereItRuns::service:
        return QStringLiteral("service");
    // Unlike the other name functions, the value left for the end has no name: none gives an empty
    // string.
    case WhereItRuns::none:
        break;
    }
    return QString();
}

WhereItRuns whereItRuns(const Tool &tool, bool runsHere)
{
    // An editor or AI tool has no footer, whatever runsHere says.
    if (isEditor(tool) || isAi(tool))
        return WhereItRuns::none;
    return runsHere ? WhereItRuns::here : WhereItRuns::service;
}

QString whereItRunsText(WhereItRuns where)
{
    switch (where) {
    case WhereItRuns::here:
        return Texts::tr("Runs on this computer: your files don't leave it. Results are saved next to them.");
    case WhereItRuns::service:
        return Texts::tr("Results are saved next to your files.");
    case WhereItRuns::none:
        break;
    }
    return QString();
}

// Upload progress of 0.5 gives 0.25, server work at 0.4 gives 0.5 + 0.2 = 0.7, and local work at
// 0.4 stays 0.4. The two halves meet at 0.5, so the bar does not jump back when the upload ends.
double progressFraction(const std::optional<Runner::Job> &job, bool runsOnServer)
{
    if (!job)
        return 0;
    switch (job->state.kind) {
    case Runner::State::Case::uploading:
        return job->state.progress * 0.5;
    case Runner::State::Case::working:
        return runsOnServer ? 0.5 + job->state.progress * 0.5 : job->state.progress;
    // A finished job gives 0, not 1: the fraction describes only a run under way.
    case Runner::State::Case::done:
    case Runner::State::Case::failed:
        break;
    }
    return 0;
}

bool progressIndeterminate(const std::optional<Runner::Job> &job, bool runsOnServer)
{
    // The answer has meaning only while a job is under way, because a finished job's fraction is 0
    // and would pass the test for a local run. Without a job it is false, and a server run always
    // shows a measured bar.
    return job && !runsOnServer && progressFraction(job, runsOnServer) < 0.01;
}

QString progressPercentText(double fraction, bool indeterminate)
{
    if (indeterminate)
        return QString();
    // A fraction of 0.005 is raised to 0.02 before it is formatted.
    return percentText(std::max(fraction, 0.02));
}

QString statusText(bool uploading, bool macTool)
{
    if (uploading)
        return macTool ? Texts::tr("Sending to our server…") : Texts::tr("Uploading…");
    return macTool ? Texts::tr("Working on this computer…") : Texts::tr("Working…");
}

InputArea inputArea(const Tool &tool)
{
    // An editor that does take files falls through to the file list; only one that needs none gets
    // the card.
    if ((isEditor(tool) || isAi(tool)) && tool.minFiles == 0)
        return InputArea::editorCard;
    if (tool.minFiles > 0)
        return InputArea::fileList;
    return InputArea::nothingToAdd;
}

QString fileStatusName(FileStatus::Case kind)
{
    switch (kind) {
    case FileStatus::Case::working:
        return QStringLiteral("working");
    case FileStatus::Case::done:
        return QStringLiteral("done");
    case FileStatus::Case::ready:
        return QStringLiteral("ready");
    case FileStatus::Case::failed:
        break;
    }
    return QStringLiteral("failed");
}

double barFraction(const FileStatus &status)
{
    switch (status.kind) {
    case FileStatus::Case::ready:
        return 0;
    case FileStatus::Case::working:
        // The floor also covers the negative value that stands for unknown progress, so such a row
        // shows a sliver instead of a negative width.
        return std::max(status.progress, 0.02);
    // Requiring at least 1 byte before rules out a division by zero, and the conversion to double
    // keeps the quotient from being cut to 0. From 1000 bytes to 250 the bar is 0.25 full; a
    // result larger than its original is capped at 1.
    case FileStatus::Case::done:
        // Beside "1 MB → 250 KB" the bar is the result's share of the original.
        if (status.before && status.after && *status.before >= 1)
            return std::min(double(*status.after) / double(*status.before), 1.0);
        break;
    case FileStatus::Case::failed:
        break;
    }
    return 1;
}

QString sizeBeforeText(const FileStatus &status)
{
    return status.before ? byteCountText(*status.before) : QString();
}

QString sizeAfterText(const FileStatus &status)
{
    return status.after ? byteCountText(*status.after) : QString();
}

QString fileStatusText(const FileStatus &status)
{
    switch (status.kind) {
    case FileStatus::Case::working:
        return status.uploading ? Texts::tr("Uploading…") : Texts::tr("Working…");
    case FileStatus::Case::done:
        // The arrow is used only when both sizes are known, since sizeAfterText supplies what
        // follows it; otherwise it would point at nothing.
        if (status.before && status.after)
            return Texts::tr("%1 →").arg(byteCountText(*status.before));
        return Texts::tr("Done");
    case FileStatus::Case::ready:
        return Texts::tr("Ready");
    case FileStatus::Case::failed:
        break;
    }
    return Texts::tr("Didn't work");
}

QString filePercentText(const FileStatus &status)
{
    // Written as a negated comparison so that a progress that is not a number is left out as well
    // as a negative one.
    if (status.kind != FileStatus::Case::working || !(status.progress >= 0))
        return QString();
    return percentText(std::max(status.progress, 0.02));
}

FileStatus fileStatus(const QUrl &url, const std::optional<Runner::Job> &job, bool runsOnServer)
{
    // The default FileStatus is ready, which serves both for no job and for a file that was added
    // after the job's inputs were fixed.
    if (!job)
        return {};
    const qsizetype index = job->inputs.indexOf(url);
    if (index < 0)
        return {};
    const Runner::State &state = job->state;
    switch (state.kind) {
    case Runner::State::Case::uploading:
        // The whole job has one progress, so each of its inputs shows the same fraction, scaled as
        // in progressFraction: an upload at 0.3 reads 0.15.
        return { FileStatus::Case::working, state.progress * 0.5, true, {}, {} };
    case Runner::State::Case::working:
        if (runsOnServer)
            return { FileStatus::Case::working, 0.5 + state.progress * 0.5, false, {}, {} };
        // Local work below 1% is marked as unknown with -1: filePercentText then shows nothing and
        // barFraction draws its minimum.
        return { FileStatus::Case::working, state.progress < 0.01 ? -1.0 : state.progress, false, {}, {} };
    case Runner::State::Case::done: {
        // Failures are looked up before results, because a run that is done as a whole can still
        // contain files that failed. Only this path carries a reason.
        for (const Runner::FileFailure &failure : job->failedInputs) {
            if (failure.input == url)
                return { FileStatus::Case::failed, 0, false, {}, {}, failure.message };
        }
        // The results are those of the files that worked, in their order.
        const QList<QUrl> worked = job->inputsThatWorked();
        // The position is taken in the list without failed files, not in the job's inputs; one
        // failure near the front would otherwise shift each later file to its neighbour's result.
        const qsizetype at = worked.indexOf(url);
        // Results are paired by position, which holds only when there is one for each file that
        // worked. Three files merged into one give 1 against 3, so the row says done without
        // sizes.
        if (state.outputs.size() == worked.size() && at >= 0)
            return { FileStatus::Case::done, 0, false, fileSize(url), fileSize(state.outputs.at(at)) };
        return { FileStatus::Case::done, 0, false, std::nullopt, std::nullopt };
    }
    case Runner::State::Case::failed:
        break;
    }
    // The run failed as a whole, so each input is shown as failed with an empty reason.
    return { FileStatus::Case::failed, 0, false, {}, {} };
}

QString countText(qsizetype count)
{
    return Texts::tr("%n files", nullptr, int(count));
}

QString sizeText(qint64 bytes, qint64 pages)
{
    const QString size = byteCountText(bytes);
    // A page count of 0 or less falls through both tests and leaves the size alone.
    if (pages == 1)
        return size + QString::fromUtf8(" · 1 page");
    if (pages >= 2)
        return size + QString::fromUtf8(" · ") + QString::number(pages) + QStringLiteral(" pages");
    return size;
}

QString hintText(bool orderMatters, qsizetype count)
{
    // With fewer than two files there is neither an order to change nor a difference between joint
    // and separate work.
    if (count < 2)
        return QString();
    return orderMatters ? Texts::tr("Drag to change the order") : Texts::tr("Each file is done on its own");
}

QString dropZoneText(const Tool &tool, qsizetype inputs)
{
    if (inputs > 0) {
        // The list must hold exactly this one ending; a tool that accepts PDFs among other kinds
        // gets the general wording.
        if (tool.accept == QStringList { QStringLiteral(".pdf") })
            return Texts::tr("Add more PDFs, or drop them here");
        return Texts::tr("Add more files, or drop them here");
    }
    if (tool.maxFiles >= 2)
        return Texts::tr("Choose files, or drop them here");
    return Texts::tr("Choose a file, or drop it here");
}

QString acceptedText(const QStringList &accept)
{
    // A star anywhere in the list outweighs the endings beside it.
    if (accept.contains(QStringLiteral("*")))
        return Texts::tr("Any file");
    QStringList names;
    // mid stops at the end of a shorter list, so fewer than 12 entries are fine. Each entry is
    // copied because remove edits in place, and it drops every dot: ".tar.gz" becomes "TARGZ".
    for (const QString &entry : accept.mid(0, 12))
        names.append(QString(entry).remove(QLatin1Char('.')).toUpper());
    return names.join(QStringLiteral(", "));
}

QString fileDetails(qint64 bytes, std::optional<int> pages)
{
    const QString size = byteCountText(bytes);
    // The value test relies on the first half having ruled out an unset count; a count below 1 is
    // treated as unknown.
    if (!pages || *pages < 1)
        return size;
    if (*pages == 1)
        return Texts::tr("1 page · %1").arg(size);
    return Texts::tr("%1 pages · %2").arg(QString::number(*pages), size);
}

QList<Runner::Job> earlierRuns(const QList<Runner::Job> &jobsForTool, const std::optional<QUuid> &shownJob)
{
    // The given order is kept, so the caller must pass the jobs newest first. Without a shown job
    // all of them are earlier runs.
    QList<Runner::Job> earlier;
    for (const Runner::Job &job : jobsForTool) {
        if (!shownJob || job.id != *shownJob)
            earlier.append(job);
    }
    return earlier;
}

qsizetype earlierRowsShown(qsizetype earlier)
{
    // Four runs show four rows, but five also show four: from there on the way to the Recent page
    // takes the place of the fifth. The threshold must match the one in earlierLeadsToRecent, or
    // runs would be hidden with no way to reach them.
    return earlier < 5 ? earlier : 4;
}

bool earlierLeadsToRecent(qsizetype earlier)
{
    return earlier >= 5;
}

QString jobRowTitle(const QList<QUrl> &inputs)
{
    if (inputs.size() == 1)
        return inputs.constFirst().fileName();
    return Texts::tr("%n files", nullptr, int(inputs.size()));
}

QString jobProgressText(Runner::State::Case state, double progress, bool onServer)
{
    // Only an upload shows a number; the progress argument is ignored in the other states.
    switch (state) {
    case Runner::State::Case::uploading: {
        // The number is cut, not rounded; in this label a blank stands before the sign.
        const int number = wholePercent(progress);
        return onServer ? Texts::tr("This computer couldn't do it: sending it to our server… %1 %").arg(number)
                        : Texts::tr("Uploading… %1 %").arg(number);
    }
    case Runner::State::Case::working:
        return Texts::tr("Working…");
    case Runner::State::Case::done:
    case Runner::State::Case::failed:
        break;
    }
    return QString();
}

bool jobProgressIndeterminate(Runner::State::Case state, double progress)
{
    // The negated comparison also treats a value that is not a number as unknown, and exactly 0.01
    // still counts as unknown.
    return state == Runner::State::Case::working && !(progress > 0.01);
}

QString jobDoneNote(qsizetype outputs, qint64 kept)
{
    // Any result file silences the note, even when other originals were kept.
    if (outputs > 0)
        return QString();
    return kept >= 1 ? Texts::tr("Already as small as it gets: left as it was.") : Texts::tr("No new file.");
}

bool runNextShown(RunArea area, qsizetype waiting, bool joinTool)
{
    // A tool that joins its files is left out because running the waiting ones separately would
    // produce a second result instead of completing the first.
    return area == RunArea::done && waiting > 0 && !joinTool;
}

QString runNextText(qsizetype waiting, qint64 perRunLimit)
{
    // With 25 waiting and a limit of 10 the label is for 10; with 7 waiting it is for 7. A limit
    // of 0 or less is raised to 1 so that the button does not offer an empty run.
    return runNextLabel(std::min<qint64>(waiting, std::max<qint64>(perRunLimit, 1)));
}

QList<NextStep> nextSteps(const Tool &tool, const QList<QUrl> &files,
                          const std::function<std::optional<Tool>(const QString &)> &toolWithSlug,
                          const std::function<QList<Tool>(const QList<QUrl> &)> &suggestions,
                          const QList<Tool> &popular)
{
    struct Row {
        const char *after;
        const char *next;
        const char *why;
    };
    // QT_TRANSLATE_NOOP only marks a sentence for extraction. The static table keeps the source
    // text, and the translation happens when a step is built, so it follows the language in force
    // at that call.
    static const Row builtIn[] = {
        { "compress-pdf", "merge-pdf", QT_TRANSLATE_NOOP("Lumaro", "All of them in one file") },
        { "compress-pdf", "protect-pdf", QT_TRANSLATE_NOOP("Lumaro", "Add a password before sending") },
        { "compress-pdf", "sign-pdf", QT_TRANSLATE_NOOP("Lumaro", "Add your signature, or ask others to sign") },
        { "merge-pdf", "compress-pdf", QT_TRANSLATE_NOOP("Lumaro", "Lighter for email") },
        { "merge-pdf", "add-page-numbers", QT_TRANSLATE_NOOP("Lumaro", "Number the merged pages") },
        { "merge-pdf", "protect-pdf", QT_TRANSLATE_NOOP("Lumaro", "Add a password before sending") },
    };
    QList<NextStep> steps;
    bool tabled = false;
    for (const Row &row : builtIn) {
        if (tool.slug != QLatin1String(row.after))
            continue;
        // Set before the lookup, so a tool with rows here never falls back to suggestions, even if
        // none of its next tools can be found and the result is empty.
        tabled = true;
        if (const std::optional<Tool> next = toolWithSlug(QString::fromLatin1(row.next)))
            steps.append({ next->slug, Texts::tr(row.why) });
    }
    if (tabled)
        return steps;
    // The fallback order is that of the list received; nothing is ranked here.
    const QList<Tool> candidates = files.isEmpty() ? popular : suggestions(files);
    for (const Tool &candidate : candidates) {
        // Skipped before counting, so the page's own tool does not use up one of the three places.
        if (candidate.slug == tool.slug)
            continue;
        steps.append({ candidate.slug, candidate.about() });
        if (steps.size() == 3)
            break;
    }
    return steps;
}

QString nextStepsHeading(bool shownDone)
{
    return shownDone ? Texts::tr("Next, maybe") : Texts::tr("Often done after");
}

QList<QUrl> acceptedFiles(const Tool &tool, const QList<QUrl> &files)
{
    QList<QUrl> kept;
    for (const QUrl &file : files) {
        if (Suggestions::takes(tool, file))
            kept.append(file);
    }
    return kept;
}

DoneTexts doneTexts(const Tool &tool, const Runner::Job &job, const QList<QUrl> &outputs)
{
    // A file that failed made nothing and was not kept: it is no part of what shrank.
    const qint64 before = totalSize(job.inputsThatWorked());
    // An original left as it was is part of what the user now has: counting it only
    // before would read as if the whole batch had shrunk.
    const qint64 after = totalSize(outputs) + totalSize(job.keptInputs);
    // The sizes are compared only for tools whose slug starts with "compress"; elsewhere a smaller
    // result is not an achievement to announce. Requiring before to be above 0 also protects the
    // division below.
    const bool shrinking = tool.slug.startsWith(QLatin1String("compress")) && before > 0 && after > 0 && after < before;
    // Cut, not rounded, so the saving is not overstated: 1000 bytes to 250 gives 75, while 1000 to
    // 996 gives 0.4 and thus 0. In that second case the title stays "Done", but the subtitle still
    // shows both sizes.
    const int percent = shrinking ? int(std::trunc((1.0 - double(after) / double(before)) * 100.0)) : 0;
    const qint64 kept = job.kept;
    // Needs an empty result list: with even one new file the run counts as mixed and keptSentence
    // describes it.
    const bool allKept = outputs.isEmpty() && kept > 0;
    // Results land next to the first original unless that folder could not be written.
    const bool inDownloads = !outputs.isEmpty() && !job.inputs.isEmpty()
        && folderOf(outputs.constFirst()) != folderOf(job.inputs.constFirst());

    // The French past participle agrees with how many files were saved.
    const int saved = int(outputs.size());
    DoneTexts texts;
    if (allKept)
        texts.title = Texts::tr("Already as small as it gets");
    else if (shrinking && percent > 0)
        texts.title = Texts::tr("%1% lighter").arg(percent);
    else
        texts.title = Texts::tr("Done");

    // The order of these branches matters. Kept files are handled before shrinking, so a mixed run
    // mentions them instead of only two totals, and the empty case comes before the branch that
    // reads the first output.
    if (allKept) {
        texts.subtitle = Texts::tr("Compressing wouldn't make them smaller, so your files were left as they are.");
    } else if (kept > 0) {
        texts.subtitle = ::keptSentence(int(outputs.size()), int(kept), inDownloads);
    } else if (shrinking && job.estimate) {
        // The count passed to tr only selects the plural form, as the text has no %n; the sizes go
        // in afterwards through arg.
        texts.subtitle
            = (inDownloads ? Texts::tr("%1 → %2 (estimated ≈ %3). Saved to Downloads.", nullptr, saved)
                           : Texts::tr("%1 → %2 (estimated ≈ %3). Saved next to the originals.", nullptr, saved))
                  .arg(byteCountText(before), byteCountText(after), byteCountText(*job.estimate));
    } else if (shrinking) {
        texts.subtitle = (inDownloads ? Texts::tr("%1 → %2. Saved to Downloads.", nullptr, saved)
                                      : Texts::tr("%1 → %2. Saved next to the originals.", nullptr, saved))
                             .arg(byteCountText(before), byteCountText(after));
    } else if (outputs.isEmpty()) {
        texts.subtitle = Texts::tr("No new file.");
    } else if (outputs.size() == 1) {
        // As in readyNotice, one arg call with both texts keeps a percent sign in the file name
        // from being read as a placeholder.
        texts.subtitle = (inDownloads ? Texts::tr("%1 · %2. Saved to Downloads.")
                                      : Texts::tr("%1 · %2. Saved next to the originals."))
                             .arg(outputs.constFirst().fileName(), byteCountText(after));
    } else {
        texts.subtitle = inDownloads ? Texts::tr("%n files. Saved to Downloads.", nullptr, saved)
                                     : Texts::tr("%n files. Saved next to the originals.", nullptr, saved);
    }
    // Set whatever branch was taken above, so failures are reported beside any title.
    texts.failures = failedFilesText(job.failedInputs.size());
    return texts;
}

QString runAgainText(const Tool &tool)
{
    // "Other settings" is offered only when the tool has options to change.
    return tool.options.isEmpty() ? Texts::tr("Run again") : Texts::tr("Run again with other settings");
}

QString startTimeText(const QDateTime &started, const QDateTime &now, const QLocale &locale)
{
    const QDateTime local = started.toLocalTime();
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
    // Both moments are converted to local time before their dates are compared. A start at 23:30
    // UTC falls on the next day two hours further east, and comparing unconverted dates could put
    // it on the wrong day.
    if (local.date() == now.toLocalTime().date())
        return time;
    // The abbreviated date: day, short month name and year.
    const QString date = locale.toString(local.date(), QStringLiteral("d MMM yyyy"));
    return Texts::tr("%1, %2").arg(date, time);
}

}
