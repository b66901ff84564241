/*
 * Supplies the wording of the tool and Recent views to QML. The fixed sentences are looked up
 * through Texts::tr on each read and nothing is stored, so the object has no state and its methods
 * can be called in any order. The methods for a run's row take plain values from QML and hand them
 * to ToolPageRules or the value texts; where a state name comes in, it is first turned into the
 * runner's enum.
 */
#include "tooltexts.h"

#include "files.h"
#include "texts.h"
#include "toolpagerules.h"
#include "valuetexts.h"

QString ToolTexts::cancel() const
{
    return Texts::tr("Cancel");
}

QString ToolTexts::open() const
{
    return Texts::tr("Open");
}

QString ToolTexts::showInFinder() const
{
    return Texts::tr("Show in Folder");
}

QString ToolTexts::tryAgain() const
{
    return Texts::tr("Try again");
}

QString ToolTexts::recent() const
{
    return Texts::tr("Recent");
}

QString ToolTexts::clearHistory() const
{
    return Texts::tr("Clear History");
}

QString ToolTexts::nothingRunYet() const
{
    return Texts::tr("Nothing run yet");
}

QString ToolTexts::runsShowUpHere() const
{
    return Texts::tr("Each run shows up here with its results, also after you quit Lumaro.");
}

QString ToolTexts::toolsUsedLately() const
{
    return Texts::tr("Tools you used lately");
}

QString ToolTexts::remove() const
{
    return Texts::tr("Remove");
}

QString ToolTexts::moveUp() const
{
    return Texts::tr("Move Up");
}

QString ToolTexts::moveDown() const
{
    return Texts::tr("Move Down");
}

QString ToolTexts::earlierRuns() const
{
    return Texts::tr("Earlier runs");
}

QString ToolTexts::clear() const
{
    return Texts::tr("Clear");
}

QString ToolTexts::nothingToAdd() const
{
    return Texts::tr("Nothing to add");
}

QString ToolTexts::nothingToAddBody() const
{
    return Texts::tr("This tool makes a new file from the settings on the right.");
}

QString ToolTexts::visualEditor() const
{
    return Texts::tr("Visual editor");
}

QString ToolTexts::visualEditorBody() const
{
    return Texts::tr("Fill it in and preview it as you go. Saved files go to Downloads.");
}

QString ToolTexts::openEditor() const
{
    return Texts::tr("Open Editor…");
}

QString ToolTexts::seeAllInRecent(int count) const
{
    // A translation must keep the %1, or the count is dropped. Without an L in the marker the
    // number gets no group separators: 1200 stays "1200".
    return Texts::tr("See all %1 in Recent").arg(count);
}

namespace {

// Turns the state name into the runner's enum for jobProgress and jobIndeterminate. The match is
// exact, case included.
Runner::State::Case stateCase(const QString &state)
{
    if (state == QLatin1String("uploading"))
        return Runner::State::Case::uploading;
    if (state == QLatin1String("working"))
        return Runner::State::Case::working;
    if (state == QLatin1String("done"))
        return Runner::State::Case::done;
    // Whatever is not named above lands here, the empty string too, so a new state needs its own
    // line or its rows read as failed.
    return Runner::State::Case::failed;
}

}

QString ToolTexts::jobTitle(const QList<QUrl> &inputs) const
{
    return ToolPageRules::jobRowTitle(inputs);
}

QString ToolTexts::jobProgress(const QString &state, double progress, bool onServer) const
{
    return ToolPageRules::jobProgressText(stateCase(state), progress, onServer);
}

bool ToolTexts::jobIndeterminate(const QString &state, double progress) const
{
    return ToolPageRules::jobProgressIndeterminate(stateCase(state), progress);
}

QString ToolTexts::jobDoneNote(int outputs, int kept) const
{
    return ToolPageRules::jobDoneNote(outputs, kept);
}

QString ToolTexts::jobFailures(int failed) const
{
    return failedFilesText(failed);
}

QString ToolTexts::sizeOf(const QUrl &file) const
{
    // The size is asked for again on each call; nothing is cached here.
    return byteCountText(fileSize(file));
}
