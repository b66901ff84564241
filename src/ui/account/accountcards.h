#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The rules of the account cards that a test checks without a window.
namespace AccountCards {

// The update banner shows a known newer version, unless the service already refuses
// this build (the update-required card speaks then) or the user put that very version
// off with "Later".
bool bannerShown(const QString &available, bool required, const QString &hidden);

// The host the sign-in card names: the built-in origin's, whatever base URL is set.
QString serviceHost();

}

// The cards' fixed sentences, translated when the view reads them.
class AccountCardTexts : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString signInTitle READ signInTitle CONSTANT)
    Q_PROPERTY(QString signInBody READ signInBody CONSTANT)
    Q_PROPERTY(QString signIn READ signIn CONSTANT)
    Q_PROPERTY(QString waitingForBrowser READ waitingForBrowser CONSTANT)
    Q_PROPERTY(QString cancel READ cancel CONSTANT)
    Q_PROPERTY(QString installUpdate READ installUpdate CONSTANT)
    Q_PROPERTY(QString later READ later CONSTANT)
    Q_PROPERTY(QString updateRequired READ updateRequired CONSTANT)
    Q_PROPERTY(QString updateRequiredBody READ updateRequiredBody CONSTANT)
    Q_PROPERTY(QString downloadFromWebsite READ downloadFromWebsite CONSTANT)

public:
    using QObject::QObject;

    QString signInTitle() const;
    QString signInBody() const;
    QString signIn() const;
    QString waitingForBrowser() const;
    QString cancel() const;
    QString installUpdate() const;
    QString later() const;
    QString updateRequired() const;
    QString updateRequiredBody() const;
    QString downloadFromWebsite() const;
};

// The cards' own measures, beside the window's look table.
class AccountCardLook : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal stack MEMBER stack CONSTANT)
    Q_PROPERTY(qreal buttons MEMBER buttons CONSTANT)
    Q_PROPERTY(qreal buttonsTop MEMBER buttonsTop CONSTANT)
    Q_PROPERTY(qreal title MEMBER title CONSTANT)
    Q_PROPERTY(qreal wideHeight MEMBER wideHeight CONSTANT)
    Q_PROPERTY(qreal wideRadius MEMBER wideRadius CONSTANT)
    Q_PROPERTY(qreal narrowHeight MEMBER narrowHeight CONSTANT)
    Q_PROPERTY(qreal narrowRadius MEMBER narrowRadius CONSTANT)
    Q_PROPERTY(qreal narrowMaxWidth MEMBER narrowMaxWidth CONSTANT)
    Q_PROPERTY(qreal bannerSides MEMBER bannerSides CONSTANT)
    Q_PROPERTY(qreal bannerEnds MEMBER bannerEnds CONSTANT)
    Q_PROPERTY(qreal bannerSymbol MEMBER bannerSymbol CONSTANT)
    Q_PROPERTY(qreal headline MEMBER headline CONSTANT)
    Q_PROPERTY(qreal largeButton MEMBER largeButton CONSTANT)
    Q_PROPERTY(QColor warning MEMBER warning CONSTANT)
    Q_PROPERTY(QColor bar MEMBER bar CONSTANT)

public:
    using QObject::QObject;

    qreal stack = 10;
    qreal buttons = 12;
    qreal buttonsTop = 4;
    qreal title = 15;
    qreal wideHeight = 50;
    qreal wideRadius = 13;
    qreal narrowHeight = 40;
    qreal narrowRadius = 11;
    qreal narrowMaxWidth = 240;
    qreal bannerSides = 16;
    qreal bannerEnds = 8;
    qreal bannerSymbol = 16;
    qreal headline = 13;
    qreal largeButton = 32;
    // The desktop's orange for a failed sign-in, and the translucent bar under the top bar.
    QColor warning = QColor(0xE6, 0x7E, 0x00);
    QColor bar = QColor(0xF6, 0xF7, 0xF9, 0xEE);
};

// `AccountCards` in QML: the texts, the measures and the rules of the sign-in card,
// the update banner and the update-required card.
class AccountCardRules : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AccountCards)
    QML_SINGLETON
    Q_PROPERTY(AccountCardTexts *texts READ texts CONSTANT)
    Q_PROPERTY(AccountCardLook *look READ look CONSTANT)

public:
    using QObject::QObject;

    AccountCardTexts *texts() { return &m_texts; }
    AccountCardLook *look() { return &m_look; }

    Q_INVOKABLE bool bannerShown(const QString &available, bool required, const QString &hidden) const;
    Q_INVOKABLE QString bannerText(const QString &version) const;
    // "Download from the website": the page goes to the browser, web addresses only.
    Q_INVOKABLE void openDownloadPage(const QUrl &url) const;

    static AccountCardRules *create(QQmlEngine *, QJSEngine *) { return new AccountCardRules; }

private:
    AccountCardTexts m_texts;
    AccountCardLook m_look;
};
