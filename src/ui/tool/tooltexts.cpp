#include "tooltexts.h"

#include "filekinds.h"
#include "texts.h"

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
    return Texts::tr("Show in Finder");
}

QString ToolTexts::tryAgain() const
{
    return Texts::tr("Try again");
}

QString ToolTexts::runAgain() const
{
    return Texts::tr("Run again");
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

QString ToolTexts::runNext(int waiting) const
{
    return runNextLabel(waiting);
}
