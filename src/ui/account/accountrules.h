/*
 * Offers QML one singleton through which the account pages get their labels and their answers
 * about the signed-in account. Fixed labels come from the `texts` object, while the invokable
 * rules take the record as an argument. The singleton stores no record, so an answer depends on
 * what the page passes in and a binding follows the page's own `me`. The properties are CONSTANT
 * and send no change signal, so they suit only values that stay the same while the pages live.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// Declarations are enough for these two, because create() takes the pointers without using them.
class QJSEngine;
class QQmlEngine;

// The fixed sentences of My Files, the account screen and the Settings window.
class AccountTexts : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString myFiles READ myFiles CONSTANT)
    Q_PROPERTY(QString upload READ upload CONSTANT)
    Q_PROPERTY(QString uploadTooltip READ uploadTooltip CONSTANT)
    Q_PROPERTY(QString enclosingFolder READ enclosingFolder CONSTANT)
    Q_PROPERTY(QString yourFiles READ yourFiles CONSTANT)
    Q_PROPERTY(QString signInToSee READ signInToSee CONSTANT)
    Q_PROPERTY(QString cantLoad READ cantLoad CONSTANT)
    Q_PROPERTY(QString tryAgain READ tryAgain CONSTANT)
    Q_PROPERTY(QString noFilesYet READ noFilesYet CONSTANT)
    Q_PROPERTY(QString dropToKeep READ dropToKeep CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString size READ size CONSTANT)
    Q_PROPERTY(QString added READ added CONSTANT)
    Q_PROPERTY(QString open READ open CONSTANT)
    Q_PROPERTY(QString download READ download CONSTANT)
    Q_PROPERTY(QString downloadAndOpen READ downloadAndOpen CONSTANT)
    Q_PROPERTY(QString moveToTrash READ moveToTrash CONSTANT)
    Q_PROPERTY(QString accountAndPlan READ accountAndPlan CONSTANT)
    Q_PROPERTY(QString signOut READ signOut CONSTANT)
    Q_PROPERTY(QString macsSignedIn READ macsSignedIn CONSTANT)
    Q_PROPERTY(QString thisMac READ thisMac CONSTANT)
    Q_PROPERTY(QString thisMacMark READ thisMacMark CONSTANT)
    Q_PROPERTY(QString activeNow READ activeNow CONSTANT)
    Q_PROPERTY(QString updates READ updates CONSTANT)
    Q_PROPERTY(QString betaVersions READ betaVersions CONSTANT)
    Q_PROPERTY(QString checkForUpdates READ checkForUpdates CONSTANT)
    Q_PROPERTY(QString general READ general CONSTANT)
    Q_PROPERTY(QString account READ account CONSTANT)
    Q_PROPERTY(QString showInMenuBar READ showInMenuBar CONSTANT)
    Q_PROPERTY(QString finder READ finder CONSTANT)
    Q_PROPERTY(QString shortcutsAndServices READ shortcutsAndServices CONSTANT)
    Q_PROPERTY(QString servicesFooter READ servicesFooter CONSTANT)
    Q_PROPERTY(QString servicesHelp READ servicesHelp CONSTANT)
    Q_PROPERTY(QString notSignedIn READ notSignedIn CONSTANT)
    Q_PROPERTY(QString signedInAs READ signedInAs CONSTANT)
    Q_PROPERTY(QString largestFile READ largestFile CONSTANT)
    Q_PROPERTY(QString manageAccount READ manageAccount CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString close READ close CONSTANT)

public:
    using QObject::QObject;

    // Each getter here backs the property of the same name above, so adding a sentence takes a
    // Q_PROPERTY line, a declaration and a definition.
    QString myFiles() const;
    QString upload() const;
    QString uploadTooltip() const;
    QString enclosingFolder() const;
    QString yourFiles() const;
    QString signInToSee() const;
    QString cantLoad() const;
    QString tryAgain() const;
    QString noFilesYet() const;
    QString dropToKeep() const;
    QString name() const;
    QString size() const;
    QString added() const;
    QString open() const;
    QString download() const;
    QString downloadAndOpen() const;
    QString moveToTrash() const;
    QString accountAndPlan() const;
    QString signOut() const;
    // The pages read this as \"Computers signed in\"; the Mac in this name and the next two does
    // not reach the user.
    QString macsSignedIn() const;
    QString thisMac() const;
    QString thisMacMark() const;
    QString activeNow() const;
    QString updates() const;
    QString betaVersions() const;
    QString checkForUpdates() const;
    QString general() const;
    QString account() const;
    QString showInMenuBar() const;
    // Reads \"File manager\" on screen, and shortcutsAndServices() reads \"File Manager
    // Actions…\".
    QString finder() const;
    QString shortcutsAndServices() const;
    QString servicesFooter() const;
    QString servicesHelp() const;
    QString notSignedIn() const;
    // Only the fixed label \"Signed in as\"; AccountRules::signedInAs() builds its text from the
    // record. largestFile() below is likewise a label here and a value there.
    QString signedInAs() const;
    QString largestFile() const;
    QString manageAccount() const;
    QString version() const;
    QString close() const;
};

// `AccountRules` in QML: the sentences and rules of the account area's pages, over the
// session's plain account record (SessionView::me).
class AccountRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AccountTexts *texts READ texts CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    using QObject::QObject;

    // The object is a member and must not be deleted by the caller. Reading it as a property
    // leaves it owned by C++; returned from an invokable method, an object without a parent would
    // pass to the JavaScript garbage collector.
    AccountTexts *texts() { return &m_texts; }
    QString versionText() const;

    // The record is taken as a QVariant so that a page can pass undefined or null before anyone
    // has signed in; the rules then work from missing fields.
    Q_INVOKABLE QString displayName(const QVariant &me) const;
    Q_INVOKABLE QString email(const QVariant &me) const;
    // True whenever the record holds a non-null email value, so it separates a missing email from
    // the empty string email() returns for it.
    Q_INVOKABLE bool hasEmail(const QVariant &me) const;
    Q_INVOKABLE QString signedInAs(const QVariant &me) const;
    Q_INVOKABLE QString largestFile(const QVariant &me) const;
    // The session state comes as a plain number and is passed on unchanged, so the caller's
    // numbering must match the one AccountText::showsSignedInFace() expects.
    Q_INVOKABLE bool showsSignedInFace(int state, const QVariant &me) const;
    Q_INVOKABLE bool tight(qreal headerWidth) const;
    // Takes the answer of tight() rather than a width, so the width limit is decided in one place
    // and the label agrees with the rest of the header.
    Q_INVOKABLE QString accountLinkLabel(bool tight) const;
    Q_INVOKABLE QString accountLinkTooltip() const;
    Q_INVOKABLE QString updateStatus(const QString &available) const;
    // Opens the account's page only when it is a web address with a host.
    Q_INVOKABLE void openAccountPage(const QVariant &me) const;

    // A factory with the signature QML recognises for singletons. Each call makes a new object
    // that belongs to whoever called.
    static AccountRules *create(QQmlEngine *, QJSEngine *) { return new AccountRules; }

private:
    // Held by value, so the sentences live exactly as long as the singleton, and a pointer from
    // texts() must not be kept beyond that.
    AccountTexts m_texts;
};
