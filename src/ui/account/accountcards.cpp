/*
 * Supplies the wording of the account cards and the two decisions behind them: whether the update
 * banner shows, and whether a download address may be opened. Each getter asks Texts::tr at the
 * moment it is called and keeps no copy. AccountCardRules hands the banner question on to the
 * plain function in AccountCards, so QML and C++ callers get the same answer.
 */
#include "accountcards.h"

#include "appconfig.h"
#include "externalopener.h"
#include "texts.h"

bool AccountCards::bannerShown(const QString &available, bool required, const QString &hidden)
{
    // Versions are compared as text for equality, not by order. With \"2.1\" available, a hidden
    // \"2.0\" lets the banner show and a hidden \"2.1\" keeps it away.
    return !available.isEmpty() && !required && hidden != available;
}

QString AccountCards::serviceHost()
{
    return AppConfig::shared().builtInOrigin().host();
}

QString AccountCardTexts::signInTitle() const
{
    return Texts::tr("Sign in to run tools");
}

QString AccountCardTexts::signInBody() const
{
    return Texts::tr("A free Lumaro account is all you need. You sign in on %1 in your browser, with email, "
                     "Google or Apple, and come straight back here.")
        .arg(AccountCards::serviceHost());
}

QString AccountCardTexts::signIn() const
{
    return Texts::tr("Sign In…");
}

QString AccountCardTexts::waitingForBrowser() const
{
    return Texts::tr("Waiting for Browser…");
}

QString AccountCardTexts::cancel() const
{
    return Texts::tr("Cancel");
}

QString AccountCardTexts::installUpdate() const
{
    return Texts::tr("Open Download Page");
}

QString AccountCardTexts::later() const
{
    return Texts::tr("Later");
}

QString AccountCardTexts::updateRequired() const
{
    return Texts::tr("Update required");
}

QString AccountCardTexts::updateRequiredBody() const
{
    return Texts::tr("This version of Lumaro can't run tools anymore. Updating takes a minute and keeps your "
                     "settings.");
}

QString AccountCardTexts::downloadFromWebsite() const
{
    return Texts::tr("Download from the website");
}

bool AccountCardRules::bannerShown(const QString &available, bool required, const QString &hidden) const
{
    return AccountCards::bannerShown(available, required, hidden);
}

QString AccountCardRules::bannerText(const QString &version) const
{
    return Texts::tr("Lumaro %1 is available.").arg(version);
}

void AccountCardRules::openDownloadPage(const QUrl &url) const
{
    // An address without a host, or with a scheme such as file, is dropped silently; the caller
    // gets no sign of it.
    const QString scheme = url.scheme().toLower();
    if (url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return;
    ExternalOpener::shared().openURL(url);
}
