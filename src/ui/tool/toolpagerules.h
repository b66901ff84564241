#pragma once

#include "records.h"
#include "runner.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The rules of a tool page: which view the run area shows, the sentences of the page,
// the status of each input in the shown run, the next steps and the done summary.
// Pure functions of what they are given; main thread only where they read files.
namespace ToolPageRules {

// -- the run area

enum class RunArea { updateRequired, signIn, editorButton, ready, working, done, failed };
QString runAreaName(RunArea area);

struct RunAreaFacts {
    bool updateRequired = false;
    bool signedIn = false;
    bool editor = false;
    bool ai = false;
    // The engine lists the tool or native code runs it.
    bool runsHere = false;
    // The shown job's state; none without a shown job.
    std::optional<Runner::State::Case> shown;
};
RunArea runArea(const RunAreaFacts &facts);

// "Convert" for a title with " to " or " en " or beginning with "convert"; else its
// first word when that is 3 or more characters, capitalised and not all capitals;
// else "Run".
QString runVerb(const QString &title);
// "Compress 1 file", "Compress 3 files"; the verb alone for a tool that takes no files.
QString runButtonText(const Tool &tool, qsizetype inputs);
// The run button is off while a tool that takes files has too few, or a required
// option is empty.
bool runDisabled(const Tool &tool, qsizetype inputs, const OptionValues &values);
// A required option whose value is absent or empty, in catalogue order.
bool missingRequired(const Tool &tool, const OptionValues &values);
// The first input over the account's limit, for a tool that runs on the service and a
// signed-in account only; a file exactly at the limit is not over it.
std::optional<QUrl> firstOversizedInput(const QList<QUrl> &inputs, std::optional<qint64> maxMb, bool editor,
                                        bool runsHere);
// The line above the run button: the size warning, else the "at least" notice, else
// nothing.
QString readyNotice(const Tool &tool, const QList<QUrl> &inputs, const std::optional<QUrl> &oversized,
                    std::optional<qint64> maxMb);
QString editorButtonText(const Tool &tool);

// -- the options card

// What stands under the card's heading: how an editor or AI tool works (it takes its
// settings in its own window), that a tool without options has nothing to set (its
// presets alone change nothing the user can see), or the options form.
enum class OptionsBody { explanation, nothingToSet, form };
QString optionsBodyName(OptionsBody body);
OptionsBody optionsBody(const Tool &tool);
// "How it works", "Visual editor", "Options", or the form's own title.
QString optionsHeading(const Tool &tool);
// The sentence of an explanation or of nothing to set, naming the service's host for
// an editor that takes files; empty over a form. `orderMatters`: the tool joins files
// in the order of the list.
QString optionsText(const Tool &tool, bool orderMatters, const QString &serviceHost);
// The footer under the options of a tool that runs from this page: on this machine, or
// on the service; none for an editor or AI tool.
enum class WhereItRuns { none, here, service };
QString whereItRunsName(WhereItRuns where);
WhereItRuns whereItRuns(const Tool &tool, bool runsHere);
QString whereItRunsText(WhereItRuns where);

// -- progress

// The run's progress as one number: an upload fills the first half of a server run,
// the server's work the second; a run on this machine is its own progress; 0 without a
// job under way.
double progressFraction(const std::optional<Runner::Job> &job, bool runsOnServer);
bool progressIndeterminate(const std::optional<Runner::Job> &job, bool runsOnServer);
// The working card's percentage of the whole run, never below 2% so that a bar that
// has started never reads 0%; empty over an indeterminate bar.
QString progressPercentText(double fraction, bool indeterminate);
// "Sending to our server…", "Uploading…", "Working on this Mac…" or "Working…".
QString statusText(bool uploading, bool macTool);

// -- the input area

enum class InputArea { editorCard, fileList, nothingToAdd };
InputArea inputArea(const Tool &tool);

struct FileStatus {
    enum class Case { working, done, ready, failed };
    Case kind = Case::ready;
    double progress = 0; // working; negative when not known
    bool uploading = false; // working
    std::optional<qint64> before; // done
    std::optional<qint64> after; // done
    QString reason; // failed: why this file failed, when its run went on without it
    bool operator==(const FileStatus &) const = default;
};
QString fileStatusName(FileStatus::Case kind);
// How far a row's bar is filled: the progress while working (never below 2%), the
// result's share of the original's size once done (at most full; full when either size
// is not known or the original weighed nothing), full when the file failed, and empty
// while ready.
double barFraction(const FileStatus &status);
// The formatted sizes of a done row; empty when not known.
QString sizeBeforeText(const FileStatus &status);
QString sizeAfterText(const FileStatus &status);
// The first line of a row's status column: "Uploading…", "Working…", "2.6 MB →" before
// the result's size, "Done", "Ready" or "Didn't work".
QString fileStatusText(const FileStatus &status);
// A working row's percentage, never below 2%; empty while the progress is not known
// and in every other status.
QString filePercentText(const FileStatus &status);
// The status of one input in the shown run; sizes are read from the files.
FileStatus fileStatus(const QUrl &url, const std::optional<Runner::Job> &job, bool runsOnServer);

// "1 file", "3 files", also "0 files".
QString countText(qsizetype count);
// The header's size: "2.6 MB", "2.6 MB · 1 page", "2.6 MB · 7 pages".
QString sizeText(qint64 bytes, qint64 pages);
QString hintText(bool orderMatters, qsizetype count);
QString dropZoneText(const Tool &tool, qsizetype inputs);
// "Any file", or the first 12 endings upper-cased without dots ("PDF, DOCX").
QString acceptedText(const QStringList &accept);
// The file's second line in its row: "1 page · 2.6 MB", "12 pages · 2.6 MB" or the size.
QString fileDetails(qint64 bytes, std::optional<int> pages);

// Earlier runs: the tool's jobs, newest first, without the shown one.
QList<Runner::Job> earlierRuns(const QList<Runner::Job> &jobsForTool, const std::optional<QUuid> &shownJob);
// How many rows the earlier-runs card shows and whether it leads to the Recent page.
qsizetype earlierRowsShown(qsizetype earlier);
bool earlierLeadsToRecent(qsizetype earlier);

// -- the job row

// One input's name, else "3 files" (also "0 files").
QString jobRowTitle(const QList<QUrl> &inputs);
// The label under a run's bar: "Uploading… 45 %", or, for a run handed to the service
// after this machine could not do it, "This Mac couldn't do it: sending it to our
// server… 45 %"; "Working…" while it works; empty once it is finished.
QString jobProgressText(Runner::State::Case state, double progress, bool onServer);
// A working run whose progress is not known yet shows a bar without an end.
bool jobProgressIndeterminate(Runner::State::Case state, double progress);
// The note of a done run without result files; empty when it made some.
QString jobDoneNote(qsizetype outputs, qint64 kept);

// -- the run-next button of the done summary

// Shown under a done run while files of a tool that does each file on its own wait.
bool runNextShown(RunArea area, qsizetype waiting, bool joinTool);
// "Run the next 10" for as many as the next run takes, "Run the last one" for one.
QString runNextText(qsizetype waiting, qint64 perRunLimit);

// -- next steps

struct NextStep {
    QString slug;
    QString why;
    bool operator==(const NextStep &) const = default;
};
// Up to three tools to use next: the built-in rows of compress-pdf and merge-pdf; else
// the suggestions for the files (the shown outputs, else the inputs), or the popular
// tools when there are no files; never the page's own tool.
QList<NextStep> nextSteps(const Tool &tool, const QList<QUrl> &files,
                          const std::function<std::optional<Tool>(const QString &)> &toolWithSlug,
                          const std::function<QList<Tool>(const QList<QUrl> &)> &suggestions,
                          const QList<Tool> &popular);
QString nextStepsHeading(bool shownDone);
// The files of a next step that the next tool takes, in their order.
QList<QUrl> acceptedFiles(const Tool &tool, const QList<QUrl> &files);

// -- the done summary

struct DoneTexts {
    QString title;
    QString subtitle;
    QString failures; // how many files failed while the others went on; empty when none
    bool operator==(const DoneTexts &) const = default;
};
// Sizes are read from the files; the kept originals count on both sides, a file that
// failed on neither.
DoneTexts doneTexts(const Tool &tool, const Runner::Job &job, const QList<QUrl> &outputs);
QString runAgainText(const Tool &tool);

// -- the Recent page

// The start time: the short time alone on the current day, else with the abbreviated
// date, in the interface language's locale.
QString startTimeText(const QDateTime &started, const QDateTime &now, const QLocale &locale);

}
