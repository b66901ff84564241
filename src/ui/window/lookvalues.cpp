#include "lookvalues.h"

#include "texts.h"

QString WindowTexts::allTools() const
{
    return Texts::tr("All tools");
}

QString WindowTexts::backToAllTools() const
{
    return Texts::tr("Back to all tools (%1)");
}

QString WindowTexts::recent() const
{
    return Texts::tr("Recent");
}

QString WindowTexts::myFiles() const
{
    return Texts::tr("My files");
}

QString WindowTexts::account() const
{
    return Texts::tr("Account");
}

QString WindowTexts::tools() const
{
    return Texts::tr("Tools");
}

QString WindowTexts::clear() const
{
    return Texts::tr("Clear");
}

QString WindowTexts::backToOriginals() const
{
    return Texts::tr("Back to the originals");
}

QString WindowTexts::mergeOrder() const
{
    return Texts::tr("Drag to set the merge order");
}

QString WindowTexts::dropHint() const
{
    return Texts::tr("Drop files here, or click to choose them (%1)");
}

QString WindowTexts::dropFiles() const
{
    return Texts::tr("Drop files here");
}

QString WindowTexts::orPress() const
{
    return Texts::tr("or press");
}

QString WindowTexts::toChoose() const
{
    return Texts::tr("to choose");
}

QString WindowTexts::addMore() const
{
    return Texts::tr("Add more files");
}

QString WindowTexts::remove() const
{
    return Texts::tr("Remove");
}

QString WindowTexts::showInFinder() const
{
    return Texts::tr("Show in Folder");
}

QString WindowTexts::signIn() const
{
    return Texts::tr("Sign in");
}

QString WindowTexts::waitingForBrowser() const
{
    return Texts::tr("Waiting for Browser…");
}

QString WindowTexts::helpAndSupport() const
{
    return Texts::tr("Help and support");
}

QString WindowTexts::settings() const
{
    return Texts::tr("Settings…");
}

QString WindowTexts::signOut() const
{
    return Texts::tr("Sign Out");
}

QString WindowTexts::search() const
{
    return Texts::tr("Search");
}

QString WindowTexts::clearSearch() const
{
    return Texts::tr("Clear the search");
}

QString WindowTexts::profile() const
{
    return Texts::tr("Account menu");
}
