#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The home page's fixed sentences, translated when read, and the sentences that take a
// number or a name. Key names in the guide come from the shortcut table in the form the
// desktop writes them.
class HomeTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString cantReach READ cantReach CONSTANT)
    Q_PROPERTY(QString tryAgain READ tryAgain CONSTANT)
    Q_PROPERTY(QString hide READ hide CONSTANT)
    Q_PROPERTY(QString open READ open CONSTANT)
    Q_PROPERTY(QString openAi READ openAi CONSTANT)
    Q_PROPERTY(QString openEditor READ openEditor CONSTANT)
    Q_PROPERTY(QString loading READ loading CONSTANT)

public:
    using QObject::QObject;
    static HomeTexts *create(QQmlEngine *, QJSEngine *) { return new HomeTexts; }

    QString cantReach() const;
    QString tryAgain() const;
    QString hide() const;
    QString open() const;
    QString openAi() const;
    QString openEditor() const;
    QString loading() const;

    // The guide's three steps (1 to 3).
    Q_INVOKABLE QString stepTitle(int step) const;
    Q_INVOKABLE QString stepText(int step) const;
    Q_INVOKABLE QString stepSymbol(int step) const;
    Q_INVOKABLE QString stepName(int step) const;
    Q_INVOKABLE QString convertTo(const QString &label) const;
    Q_INVOKABLE QString more(int hidden) const;
    Q_INVOKABLE QString seeAllOf(int total) const;
    Q_INVOKABLE QString count(int count) const;
    // The pick card's key badge: the shortcut of pick `key` (1 to 3).
    Q_INVOKABLE QString pickKey(int key) const;
};

// The home page's measures and the few colours of its cards that the palette does not
// hold.
class HomeLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal pagePadding MEMBER pagePadding CONSTANT)
    Q_PROPERTY(qreal pageTop MEMBER pageTop CONSTANT)
    Q_PROPERTY(qreal pageBottom MEMBER pageBottom CONSTANT)
    Q_PROPERTY(qreal pageBottomWithBar MEMBER pageBottomWithBar CONSTANT)
    Q_PROPERTY(qreal cellHeight MEMBER cellHeight CONSTANT)
    Q_PROPERTY(qreal pickHeight MEMBER pickHeight CONSTANT)
    Q_PROPERTY(qreal gridSpacing MEMBER gridSpacing CONSTANT)
    Q_PROPERTY(qreal pickSpacing MEMBER pickSpacing CONSTANT)
    Q_PROPERTY(qreal narrowPicks MEMBER narrowPicks CONSTANT)
    Q_PROPERTY(qreal cellRadius MEMBER cellRadius CONSTANT)
    Q_PROPERTY(qreal pickRadius MEMBER pickRadius CONSTANT)
    Q_PROPERTY(qreal chipHeight MEMBER chipHeight CONSTANT)
    Q_PROPERTY(qreal convertHeight MEMBER convertHeight CONSTANT)
    Q_PROPERTY(qreal convertMinWidth MEMBER convertMinWidth CONSTANT)
    Q_PROPERTY(qreal seeAllHeight MEMBER seeAllHeight CONSTANT)
    Q_PROPERTY(qreal headerTitle MEMBER headerTitle CONSTANT)
    Q_PROPERTY(qreal searchTitle MEMBER searchTitle CONSTANT)
    Q_PROPERTY(qreal sectionTitle MEMBER sectionTitle CONSTANT)
    Q_PROPERTY(qreal pickTitle MEMBER pickTitle CONSTANT)
    Q_PROPERTY(qreal cellTitle MEMBER cellTitle CONSTANT)
    Q_PROPERTY(qreal cellAbout MEMBER cellAbout CONSTANT)
    Q_PROPERTY(qreal moreCount MEMBER moreCount CONSTANT)
    Q_PROPERTY(qreal errorSymbol MEMBER errorSymbol CONSTANT)
    Q_PROPERTY(qreal guideBadge MEMBER guideBadge CONSTANT)
    Q_PROPERTY(int appearStep MEMBER appearStep CONSTANT)
    Q_PROPERTY(int appearSteps MEMBER appearSteps CONSTANT)
    Q_PROPERTY(int appear MEMBER appear CONSTANT)
    Q_PROPERTY(int select MEMBER select CONSTANT)
    Q_PROPERTY(int scroll MEMBER scroll CONSTANT)
    Q_PROPERTY(int hover MEMBER hover CONSTANT)
    Q_PROPERTY(int pickHover MEMBER pickHover CONSTANT)
    // The run bar comes in from this far below its place, and goes back there, over
    // this long.
    Q_PROPERTY(int barSlide MEMBER barSlide CONSTANT)
    Q_PROPERTY(int barAppear MEMBER barAppear CONSTANT)
    Q_PROPERTY(QColor cardHover MEMBER cardHover CONSTANT)
    Q_PROPERTY(QColor cardBorder MEMBER cardBorder CONSTANT)
    Q_PROPERTY(QColor moreBorder MEMBER moreBorder CONSTANT)
    Q_PROPERTY(QColor chipHoverBorder MEMBER chipHoverBorder CONSTANT)
    // The same under the PDF edition's dark appearance (`Color.dark`).
    Q_PROPERTY(QColor cardHoverDark MEMBER cardHoverDark CONSTANT)
    Q_PROPERTY(QColor cardBorderDark MEMBER cardBorderDark CONSTANT)
    Q_PROPERTY(QColor moreBorderDark MEMBER moreBorderDark CONSTANT)
    Q_PROPERTY(QColor chipHoverBorderDark MEMBER chipHoverBorderDark CONSTANT)
    Q_PROPERTY(QVariantList appearCurve READ appearCurve CONSTANT)

public:
    using QObject::QObject;
    static HomeLook *create(QQmlEngine *, QJSEngine *) { return new HomeLook; }

    QVariantList appearCurve() const { return { 0.2, 0.8, 0.2, 1.0, 1.0, 1.0 }; }

    qreal pagePadding = 28;
    qreal pageTop = 26;
    qreal pageBottom = 30;
    qreal pageBottomWithBar = 100;
    qreal cellHeight = 124;
    qreal pickHeight = 124;
    qreal gridSpacing = 12;
    qreal pickSpacing = 14;
    qreal narrowPicks = 780;
    qreal cellRadius = 10;
    qreal pickRadius = 12;
    qreal chipHeight = 34;
    qreal convertHeight = 40;
    qreal convertMinWidth = 64;
    qreal seeAllHeight = 48;
    qreal headerTitle = 22;
    qreal searchTitle = 26;
    qreal sectionTitle = 15.5;
    qreal pickTitle = 16.5;
    qreal cellTitle = 13;
    qreal cellAbout = 11.5;
    qreal moreCount = 19;
    qreal errorSymbol = 34;
    qreal guideBadge = 34;
    // A card waits its index times this before it appears, at most `appearSteps` steps.
    static constexpr int appearStepMs = 30;
    static constexpr int appearStepsMax = 20;
    int appearStep = appearStepMs;
    int appearSteps = appearStepsMax;
    int appear = 450;
    int select = 200;
    int scroll = 150;
    int hover = 120;
    int pickHover = 160;
    int barSlide = 40;
    int barAppear = 200;
    // How long a change of the page's blocks animates: closing the guide and See all,
    // and a group's more tile.
    static constexpr int pageChangeMs = 200;
    static constexpr int groupChangeMs = 160;
    QColor cardHover = QColor(0xF6, 0xF7, 0xF9);
    QColor cardBorder = QColor(0xE3, 0xE5, 0xE9);
    QColor moreBorder = QColor(0xD5, 0xDA, 0xE3);
    QColor chipHoverBorder = QColor(0xC9, 0xCE, 0xD8);
    QColor cardHoverDark = QColor(0x24, 0x27, 0x2D);
    QColor cardBorderDark = QColor(0x2E, 0x31, 0x38);
    QColor moreBorderDark = QColor(0x3A, 0x3E, 0x46);
    QColor chipHoverBorderDark = QColor(0x4A, 0x4F, 0x5A);
};

// The rules the grids ask while they lay out.
class HomeRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    static HomeRules *create(QQmlEngine *, QJSEngine *) { return new HomeRules; }

    Q_INVOKABLE int gridColumns(qreal width) const;
    // A card's wait before it appears: its index times the step, capped.
    Q_INVOKABLE int appearDelay(int index, bool capped) const;
};
