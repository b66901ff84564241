/*
 * Gives the account pages their wording and turns the account record into the values they display.
 * The record arrives as a nested map in a QVariant with `user`, `limits` and `links` parts, and is
 * read afresh on each call. The rules here pick out the fields, treating missing ones as absent or
 * as a default, and AccountText makes the wording and the decisions from them. The sentences that
 * name the service take its host from AccountCards::serviceHost(), the same source the sign-in
 * card uses.
 */
#include "accountrules.h"

#include "accountcards.h"
#include "accounttext.h"
#include "config.h"
#include "externalopener.h"
#include "texts.h"

#include <QVariantMap>

QString AccountTexts::myFiles() const
{
    return Texts::tr("My files");
}

QString AccountTexts::upload() const
{
    return Texts::tr("Upload…");
}

QString AccountTexts::uploadTooltip() const
{
    // The host is put in after translation, so a translated sentence must keep its %1.
    return Texts::tr("Choose files to keep on %1, or drop them here").arg(AccountCards::serviceHost());
}

QString AccountTexts::enclosingFolder() const
{
    return Texts::tr("Enclosing folder");
}

QString AccountTexts::yourFiles() const
{
    return Texts::tr("Your files on %1").arg(AccountCards::serviceHost());
}

QString AccountTexts::signInToSee() const
{
    return Texts::tr("Sign in to see the files you keep on %1, and to upload or download them from here.")
        .arg(AccountCards::serviceHost());
}

QString AccountTexts::cantLoad() const
{
    return Texts::tr("Can't Load My Files");
}

QString AccountTexts::tryAgain() const
{
    return Texts::tr("Try Again");
}

QString AccountTexts::noFilesYet() const
{
    return Texts::tr("No files yet");
}

QString AccountTexts::dropToKeep() const
{
    return Texts::tr("Drop files here to keep them on %1.").arg(AccountCards::serviceHost());
}

QString AccountTexts::name() const
{
    return Texts::tr("Name");
}

QString AccountTexts::size() const
{
    return Texts::tr("Size");
}

QString AccountTexts::added() const
{
    return Texts::tr("Added");
}

QString AccountTexts::open() const
{
    return Texts::tr("Open");
}

QString AccountTexts::download() const
{
    return Texts::tr("Download");
}

QString AccountTexts::downloadAndOpen() const
{
    return Texts::tr("Download and Open");
}

QString AccountTexts::moveToTrash() const
{
    return Texts::tr("Move to Trash");
}

QString AccountTexts::accountAndPlan() const
{
    return Texts::tr("Account and plan");
}

QString AccountTexts::signOut() const
{
    return Texts::tr("Sign Out");
}

// The name speaks of Macs, but the sentence shown speaks of computers; the same holds for
// thisMac() and thisMacMark().
QString AccountTexts::macsSignedIn() const
{
    return Texts::tr("Computers signed in");
}

QString AccountTexts::thisMac() const
{
    return Texts::tr("This computer");
}

// The same words as thisMac() with a leading dot; both are separate strings to translate, so a
// change to one needs the other checked.
QString AccountTexts::thisMacMark() const
{
    return Texts::tr("· This computer");
}

QString AccountTexts::activeNow() const
{
    return Texts::tr("Active now");
}

QString AccountTexts::updates() const
{
    return Texts::tr("Updates");
}

QString AccountTexts::betaVersions() const
{
    return Texts::tr("Beta versions");
}

QString AccountTexts::checkForUpdates() const
{
    return Texts::tr("Check for Updates…");
}

QString AccountTexts::general() const
{
    return Texts::tr("General");
}

QString AccountTexts::account() const
{
    return Texts::tr("Account");
}

// The sentence is about the system tray, whatever the name says; QML binds to the name, so
// renaming it means changing the pages too.
QString AccountTexts::showInMenuBar() const
{
    return Texts::tr("Show Lumaro in the system tray");
}

QString AccountTexts::finder() const
{
    return Texts::tr("File manager");
}

QString AccountTexts::shortcutsAndServices() const
{
    return Texts::tr("File Manager Actions…");
}

QString AccountTexts::servicesFooter() const
{
    return Texts::tr("Right-click files in the file manager, then Open With or Actions: Open in Lumaro, Compress "
                     "with Lumaro, Convert to PDF with Lumaro.");
}

QString AccountTexts::servicesHelp() const
{
    return Texts::tr("Lumaro's services are in your file manager: right-click files, then Open in Lumaro, Compress "
                     "with Lumaro or Convert to PDF with Lumaro (in Dolphin and Nemo, under Actions). The application "
                     "menu of your desktop lists the same actions on Lumaro's entry.");
}

QString AccountTexts::notSignedIn() const
{
    return Texts::tr("Not signed in.");
}

QString AccountTexts::signedInAs() const
{
    return Texts::tr("Signed in as");
}

QString AccountTexts::largestFile() const
{
    return Texts::tr("Largest file");
}

QString AccountTexts::manageAccount() const
{
    return Texts::tr("Manage account");
}

QString AccountTexts::version() const
{
    return Texts::tr("Version");
}

QString AccountTexts::close() const
{
    return Texts::tr("Close");
}

namespace {

// Reads one text field of the record's `user` part. A record that is not a map, a missing `user`
// and a missing key all end in an invalid value, because toMap() gives an empty map for what it
// cannot convert. So {\"user\": {\"name\": null}} gives no value for `name`, and none for `email`
// either.
std::optional<QString> userText(const QVariant &me, const char *key)
{
    const QVariant value = me.toMap().value(QStringLiteral("user")).toMap().value(QLatin1String(key));
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

}

QString AccountRules::versionText() const
{
    return AccountText::versionText(appVersion(), appBuild());
}

QString AccountRules::displayName(const QVariant &me) const
{
    // Both fields go over as optionals, so AccountText can tell a missing name from one that is
    // there and choose between name and email itself.
    return AccountText::displayName(userText(me, "name"), userText(me, "email"));
}

QString AccountRules::email(const QVariant &me) const
{
    // A missing address becomes an empty string here; a page that must tell the two apart asks
    // hasEmail().
    return userText(me, "email").value_or(QString());
}

bool AccountRules::hasEmail(const QVariant &me) const
{
    return userText(me, "email").has_value();
}

QString AccountRules::signedInAs(const QVariant &me) const
{
    return AccountText::signedInAs(userText(me, "name"), userText(me, "email"));
}

QString AccountRules::largestFile(const QVariant &me) const
{
    // A missing or non-numeric `maxMb` reaches AccountText as 0, since toLongLong() gives 0 for
    // what it cannot convert; a limit of 100 arrives as 100.
    return AccountText::largestFile(
        me.toMap().value(QStringLiteral("limits")).toMap().value(QStringLiteral("maxMb")).toLongLong());
}

bool AccountRules::showsSignedInFace(int state, const QVariant &me) const
{
    // The second argument says whether there is a record at all: undefined and null from QML count
    // as none, while a map counts even when it is empty.
    return AccountText::showsSignedInFace(state, me.isValid() && !me.isNull() && me.canConvert<QVariantMap>());
}

bool AccountRules::tight(qreal headerWidth) const
{
    return AccountText::tight(headerWidth);
}

QString AccountRules::accountLinkLabel(bool tight) const
{
    return AccountText::accountLinkLabel(tight);
}

QString AccountRules::accountLinkTooltip() const
{
    return AccountText::accountLinkTooltip();
}

QString AccountRules::updateStatus(const QString &available) const
{
    // The running version is added here, so a page passes only the version it knows to be
    // available.
    return AccountText::updateStatus(available, appVersion());
}

void AccountRules::openAccountPage(const QVariant &me) const
{
    // Without `links` or `account` this is an empty string. The page opens only if
    // AccountText::accountPage() returns an address for the link.
    const QString link = me.toMap().value(QStringLiteral("links")).toMap().value(QStringLiteral("account")).toString();
    if (const std::optional<QUrl> page = AccountText::accountPage(link))
        ExternalOpener::shared().openURL(*page);
}
