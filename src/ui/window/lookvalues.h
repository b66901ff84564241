#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The groups of the look table; `Look` holds one of each. Generated once from the
// design values and kept by hand since.

class LookSize : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal brandName MEMBER brandName CONSTANT)
    Q_PROPERTY(qreal barTitle MEMBER barTitle CONSTANT)
    Q_PROPERTY(qreal body MEMBER body CONSTANT)
    Q_PROPERTY(qreal bodySmall MEMBER bodySmall CONSTANT)
    Q_PROPERTY(qreal caption MEMBER caption CONSTANT)
    Q_PROPERTY(qreal captionLarge MEMBER captionLarge CONSTANT)
    Q_PROPERTY(qreal keyCap MEMBER keyCap CONSTANT)
    Q_PROPERTY(qreal cardName MEMBER cardName CONSTANT)
    Q_PROPERTY(qreal cardRemove MEMBER cardRemove CONSTANT)
    Q_PROPERTY(qreal signIn MEMBER signIn CONSTANT)
    Q_PROPERTY(qreal menuName MEMBER menuName CONSTANT)
    Q_PROPERTY(qreal dropTitle MEMBER dropTitle CONSTANT)
    Q_PROPERTY(qreal brandButton MEMBER brandButton CONSTANT)
    Q_PROPERTY(qreal modeSymbol MEMBER modeSymbol CONSTANT)
    Q_PROPERTY(qreal backChevron MEMBER backChevron CONSTANT)
    Q_PROPERTY(qreal backArrow MEMBER backArrow CONSTANT)
    Q_PROPERTY(qreal dropBadge MEMBER dropBadge CONSTANT)
    Q_PROPERTY(qreal badgeSmall MEMBER badgeSmall CONSTANT)
    Q_PROPERTY(qreal badgeLarge MEMBER badgeLarge CONSTANT)
    Q_PROPERTY(qreal topBar MEMBER topBar CONSTANT)
    // The main window's menu bar: each title's least width and the bar's height.
    Q_PROPERTY(qreal menuBar MEMBER menuBar CONSTANT)
    Q_PROPERTY(qreal sidebar MEMBER sidebar CONSTANT)
    Q_PROPERTY(qreal avatar MEMBER avatar CONSTANT)
    Q_PROPERTY(qreal menuWidth MEMBER menuWidth CONSTANT)
    Q_PROPERTY(qreal menuRow MEMBER menuRow CONSTANT)
    Q_PROPERTY(qreal sidebarRow MEMBER sidebarRow CONSTANT)
    Q_PROPERTY(qreal searchMin MEMBER searchMin CONSTANT)
    Q_PROPERTY(qreal searchIdeal MEMBER searchIdeal CONSTANT)
    Q_PROPERTY(qreal searchHeight MEMBER searchHeight CONSTANT)
    Q_PROPERTY(qreal thumbWidth MEMBER thumbWidth CONSTANT)
    Q_PROPERTY(qreal thumbHeight MEMBER thumbHeight CONSTANT)
    Q_PROPERTY(qreal cardControl MEMBER cardControl CONSTANT)
    Q_PROPERTY(qreal dropZone MEMBER dropZone CONSTANT)
    Q_PROPERTY(qreal dropZoneCompact MEMBER dropZoneCompact CONSTANT)
    // The large drop zone grows by this factor while files hover over the sidebar.
    Q_PROPERTY(qreal dropZoneHoverScale MEMBER dropZoneHoverScale CONSTANT)
    Q_PROPERTY(qreal appIcon MEMBER appIcon CONSTANT)
    Q_PROPERTY(qreal titleBand MEMBER titleBand CONSTANT)
    Q_PROPERTY(qreal headerInitials MEMBER headerInitials CONSTANT)
    Q_PROPERTY(qreal deckCard MEMBER deckCard CONSTANT)
    // The tray panel: its width, the drop zone's symbol and the tools' icons.
    Q_PROPERTY(qreal panelWidth MEMBER panelWidth CONSTANT)
    Q_PROPERTY(qreal panelSymbol MEMBER panelSymbol CONSTANT)
    Q_PROPERTY(qreal panelIcon MEMBER panelIcon CONSTANT)
    // A dashed outline: its line width, then each dash and gap in points.
    Q_PROPERTY(qreal dashLine MEMBER dashLine CONSTANT)
    Q_PROPERTY(qreal dashOn MEMBER dashOn CONSTANT)
    Q_PROPERTY(qreal dashOff MEMBER dashOff CONSTANT)
    // The finer outline of a more tile, a preset chip and the tool page's drop zone:
    // a one-point line, and the shorter dashes and gaps of the tile and the chip.
    Q_PROPERTY(qreal hairline MEMBER hairline CONSTANT)
    Q_PROPERTY(qreal shortDashOn MEMBER shortDashOn CONSTANT)
    Q_PROPERTY(qreal shortDashOff MEMBER shortDashOff CONSTANT)
    // The small sentences under a tool's options: where its runs go and the run area's
    // notices.
    Q_PROPERTY(qreal note MEMBER note CONSTANT)
    // The small switch of an option that is on or off: its track and its knob.
    Q_PROPERTY(qreal switchWidth MEMBER switchWidth CONSTANT)
    Q_PROPERTY(qreal switchHeight MEMBER switchHeight CONSTANT)
    Q_PROPERTY(qreal switchKnob MEMBER switchKnob CONSTANT)
    // The account screens: page titles and their tracking, the panels' titles and
    // symbols, the large avatar and its ring, the file table and the Macs list.
    Q_PROPERTY(qreal pageTitle MEMBER pageTitle CONSTANT)
    Q_PROPERTY(qreal pageTitleTracking MEMBER pageTitleTracking CONSTANT)
    Q_PROPERTY(qreal panelTitle MEMBER panelTitle CONSTANT)
    Q_PROPERTY(qreal emptyTitle MEMBER emptyTitle CONSTANT)
    Q_PROPERTY(qreal sectionTitle MEMBER sectionTitle CONSTANT)
    Q_PROPERTY(qreal pageSymbol MEMBER pageSymbol CONSTANT)
    Q_PROPERTY(qreal avatarLarge MEMBER avatarLarge CONSTANT)
    Q_PROPERTY(qreal avatarRing MEMBER avatarRing CONSTANT)
    Q_PROPERTY(qreal backButton MEMBER backButton CONSTANT)
    Q_PROPERTY(qreal smallIcon MEMBER smallIcon CONSTANT)
    Q_PROPERTY(qreal tableHeader MEMBER tableHeader CONSTANT)
    Q_PROPERTY(qreal tableRow MEMBER tableRow CONSTANT)
    Q_PROPERTY(qreal sizeColumn MEMBER sizeColumn CONSTANT)
    Q_PROPERTY(qreal addedColumn MEMBER addedColumn CONSTANT)
    Q_PROPERTY(qreal blurbWidth MEMBER blurbWidth CONSTANT)
    Q_PROPERTY(qreal accountCard MEMBER accountCard CONSTANT)
    Q_PROPERTY(qreal signInButton MEMBER signInButton CONSTANT)
    Q_PROPERTY(qreal macBadge MEMBER macBadge CONSTANT)
    Q_PROPERTY(qreal macSymbol MEMBER macSymbol CONSTANT)
    Q_PROPERTY(qreal macName MEMBER macName CONSTANT)
    // The widest the Recent page's column grows.
    Q_PROPERTY(qreal recentWidth MEMBER recentWidth CONSTANT)

public:
    using QObject::QObject;

    qreal brandName = 17;
    qreal barTitle = 15;
    qreal body = 13;
    qreal bodySmall = 12;
    qreal caption = 11;
    qreal captionLarge = 11.5;
    qreal keyCap = 10.5;
    qreal cardName = 12.5;
    qreal cardRemove = 9.5;
    qreal signIn = 12.5;
    qreal menuName = 14.5;
    qreal dropTitle = 13.5;
    qreal brandButton = 15.5;
    qreal modeSymbol = 9.5;
    qreal backChevron = 11;
    qreal backArrow = 10;
    qreal dropBadge = 16;
    qreal badgeSmall = 7;
    qreal badgeLarge = 8;
    qreal topBar = 52;
    qreal menuBar = 40;
    qreal sidebar = 272;
    qreal avatar = 30;
    qreal menuWidth = 304;
    qreal menuRow = 32;
    qreal sidebarRow = 28;
    qreal searchMin = 200;
    qreal searchIdeal = 290;
    qreal searchHeight = 28;
    qreal thumbWidth = 34;
    qreal thumbHeight = 44;
    qreal cardControl = 20;
    qreal dropZone = 136;
    qreal dropZoneCompact = 44;
    qreal dropZoneHoverScale = 1.015;
    qreal appIcon = 32;
    qreal titleBand = 40;
    qreal headerInitials = 42;
    qreal deckCard = 58;
    qreal panelWidth = 280;
    qreal panelSymbol = 26;
    qreal panelIcon = 20;
    qreal dashLine = 1.5;
    qreal dashOn = 5;
    qreal dashOff = 4;
    qreal hairline = 1;
    qreal shortDashOn = 4;
    qreal shortDashOff = 3;
    qreal note = 12.5;
    qreal switchWidth = 32;
    qreal switchHeight = 18;
    qreal switchKnob = 14;
    qreal pageTitle = 30;
    qreal pageTitleTracking = -0.6;
    qreal panelTitle = 22;
    qreal emptyTitle = 17;
    qreal sectionTitle = 15;
    qreal pageSymbol = 40;
    qreal avatarLarge = 66;
    qreal avatarRing = 3;
    qreal backButton = 30;
    qreal smallIcon = 16;
    qreal tableHeader = 26;
    qreal tableRow = 28;
    qreal sizeColumn = 90;
    qreal addedColumn = 160;
    qreal blurbWidth = 420;
    qreal accountCard = 520;
    qreal signInButton = 220;
    qreal macBadge = 36;
    qreal macSymbol = 14;
    qreal macName = 260;
    qreal recentWidth = 900;
};

class LookRadius : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal thumb MEMBER thumb CONSTANT)
    Q_PROPERTY(qreal keyCap MEMBER keyCap CONSTANT)
    Q_PROPERTY(qreal sidebarRow MEMBER sidebarRow CONSTANT)
    Q_PROPERTY(qreal field MEMBER field CONSTANT)
    Q_PROPERTY(qreal menuRow MEMBER menuRow CONSTANT)
    Q_PROPERTY(qreal softButton MEMBER softButton CONSTANT)
    Q_PROPERTY(qreal bottomBox MEMBER bottomBox CONSTANT)
    Q_PROPERTY(qreal card MEMBER card CONSTANT)
    Q_PROPERTY(qreal dropZone MEMBER dropZone CONSTANT)
    Q_PROPERTY(qreal menu MEMBER menu CONSTANT)
    Q_PROPERTY(qreal badge MEMBER badge CONSTANT)
    Q_PROPERTY(qreal highlight MEMBER highlight CONSTANT)
    Q_PROPERTY(qreal panelZone MEMBER panelZone CONSTANT)
    Q_PROPERTY(qreal panelRow MEMBER panelRow CONSTANT)
    Q_PROPERTY(qreal accountCard MEMBER accountCard CONSTANT)
    Q_PROPERTY(qreal macBadge MEMBER macBadge CONSTANT)

public:
    using QObject::QObject;

    qreal thumb = 4;
    qreal keyCap = 4;
    qreal sidebarRow = 6;
    qreal field = 7;
    qreal menuRow = 7;
    qreal softButton = 9;
    qreal bottomBox = 11;
    qreal card = 12;
    qreal dropZone = 16;
    qreal menu = 16;
    qreal badge = 2;
    qreal highlight = 12;
    qreal panelZone = 10;
    qreal panelRow = 5;
    qreal accountCard = 18;
    qreal macBadge = 9;
};

class LookSpace : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal xs MEMBER xs CONSTANT)
    Q_PROPERTY(qreal s MEMBER s CONSTANT)
    Q_PROPERTY(qreal m MEMBER m CONSTANT)
    Q_PROPERTY(qreal row MEMBER row CONSTANT)
    Q_PROPERTY(qreal l MEMBER l CONSTANT)
    Q_PROPERTY(qreal xl MEMBER xl CONSTANT)
    Q_PROPERTY(qreal barLeading MEMBER barLeading CONSTANT)
    Q_PROPERTY(qreal menuTop MEMBER menuTop CONSTANT)
    Q_PROPERTY(qreal toolsTop MEMBER toolsTop CONSTANT)
    // Between the symbol, the sentence and the link of the tray panel's drop zone.
    Q_PROPERTY(qreal panelZone MEMBER panelZone CONSTANT)
    // The account screens: the page's edges, the header's, inside a card, and the
    // small gaps of names and cells.
    Q_PROPERTY(qreal page MEMBER page CONSTANT)
    Q_PROPERTY(qreal pageTop MEMBER pageTop CONSTANT)
    Q_PROPERTY(qreal headerTop MEMBER headerTop CONSTANT)
    Q_PROPERTY(qreal headerBottom MEMBER headerBottom CONSTANT)
    Q_PROPERTY(qreal panelBottom MEMBER panelBottom CONSTANT)
    Q_PROPERTY(qreal avatarGap MEMBER avatarGap CONSTANT)
    Q_PROPERTY(qreal card MEMBER card CONSTANT)
    Q_PROPERTY(qreal nameLines MEMBER nameLines CONSTANT)
    Q_PROPERTY(qreal cell MEMBER cell CONSTANT)
    Q_PROPERTY(qreal statusBar MEMBER statusBar CONSTANT)

public:
    using QObject::QObject;

    qreal xs = 2;
    qreal s = 4;
    qreal m = 8;
    qreal row = 10;
    qreal l = 12;
    qreal xl = 16;
    qreal barLeading = 28;
    qreal menuTop = 46;
    qreal toolsTop = 18;
    qreal panelZone = 6;
    qreal page = 28;
    qreal pageTop = 26;
    qreal headerTop = 22;
    qreal headerBottom = 14;
    qreal panelBottom = 60;
    qreal avatarGap = 18;
    qreal card = 20;
    qreal nameLines = 5;
    qreal cell = 6;
    qreal statusBar = 6;
};

// Opacities that tint a palette colour for a state.
class LookOpacity : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // The accent behind a drop zone while files hover over it.
    Q_PROPERTY(qreal dropFill MEMBER dropFill CONSTANT)
    // The accent behind a menu row under the pointer or pressed.
    Q_PROPERTY(qreal rowHover MEMBER rowHover CONSTANT)
    // The secondary colour of a drop zone's outline while nothing hovers.
    Q_PROPERTY(qreal idleOutline MEMBER idleOutline CONSTANT)

public:
    using QObject::QObject;

    qreal dropFill = 0.08;
    qreal rowHover = 0.18;
    qreal idleOutline = 0.5;
};

class LookDuration : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int profile MEMBER profile CONSTANT)
    Q_PROPERTY(int drop MEMBER drop CONSTANT)
    Q_PROPERTY(int reorder MEMBER reorder CONSTANT)
    Q_PROPERTY(int deck MEMBER deck CONSTANT)
    Q_PROPERTY(int group MEMBER group CONSTANT)
    Q_PROPERTY(int sway MEMBER sway CONSTANT)

public:
    using QObject::QObject;

    int profile = 160;
    int drop = 160;
    int reorder = 160;
    int deck = 200;
    int group = 120;
    int sway = 5000;
};

class LookTint : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor capeTop MEMBER capeTop CONSTANT)
    Q_PROPERTY(QColor capeMiddle MEMBER capeMiddle CONSTANT)
    Q_PROPERTY(QColor capeBottom MEMBER capeBottom CONSTANT)
    Q_PROPERTY(QColor redTop MEMBER redTop CONSTANT)
    Q_PROPERTY(QColor redMiddle MEMBER redMiddle CONSTANT)
    Q_PROPERTY(QColor redBottom MEMBER redBottom CONSTANT)
    Q_PROPERTY(QColor signOut MEMBER signOut CONSTANT)
    Q_PROPERTY(QColor cardShadow MEMBER cardShadow CONSTANT)
    Q_PROPERTY(QColor menuShadow MEMBER menuShadow CONSTANT)
    Q_PROPERTY(QColor white MEMBER white CONSTANT)
    Q_PROPERTY(QColor black MEMBER black CONSTANT)

public:
    using QObject::QObject;

    QColor capeTop = QColor(0x22, 0x66, 0xFF);
    QColor capeMiddle = QColor(0x1A, 0x5C, 0xFF);
    QColor capeBottom = QColor(0x16, 0x50, 0xE6);
    QColor redTop = QColor(0xFF, 0x5A, 0x4F);
    QColor redMiddle = QColor(0xE5, 0x32, 0x2D);
    QColor redBottom = QColor(0xA3, 0x17, 0x1C);
    QColor signOut = QColor(0xC0, 0x26, 0x2D);
    QColor cardShadow = QColor(10, 30, 90, 56);
    QColor menuShadow = QColor(15, 23, 42, 56);
    QColor white = QColor(Qt::white);
    QColor black = QColor(Qt::black);
};

// The window's fixed sentences, translated when the view reads them.
class WindowTexts : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString allTools READ allTools CONSTANT)
    Q_PROPERTY(QString backToAllTools READ backToAllTools CONSTANT)
    Q_PROPERTY(QString recent READ recent CONSTANT)
    Q_PROPERTY(QString myFiles READ myFiles CONSTANT)
    Q_PROPERTY(QString account READ account CONSTANT)
    Q_PROPERTY(QString tools READ tools CONSTANT)
    Q_PROPERTY(QString clear READ clear CONSTANT)
    Q_PROPERTY(QString backToOriginals READ backToOriginals CONSTANT)
    Q_PROPERTY(QString mergeOrder READ mergeOrder CONSTANT)
    Q_PROPERTY(QString dropHint READ dropHint CONSTANT)
    Q_PROPERTY(QString dropFiles READ dropFiles CONSTANT)
    Q_PROPERTY(QString orPress READ orPress CONSTANT)
    Q_PROPERTY(QString toChoose READ toChoose CONSTANT)
    Q_PROPERTY(QString addMore READ addMore CONSTANT)
    Q_PROPERTY(QString remove READ remove CONSTANT)
    Q_PROPERTY(QString showInFinder READ showInFinder CONSTANT)
    Q_PROPERTY(QString signIn READ signIn CONSTANT)
    Q_PROPERTY(QString waitingForBrowser READ waitingForBrowser CONSTANT)
    Q_PROPERTY(QString helpAndSupport READ helpAndSupport CONSTANT)
    Q_PROPERTY(QString settings READ settings CONSTANT)
    Q_PROPERTY(QString signOut READ signOut CONSTANT)
    Q_PROPERTY(QString search READ search CONSTANT)
    Q_PROPERTY(QString clearSearch READ clearSearch CONSTANT)
    Q_PROPERTY(QString profile READ profile CONSTANT)

public:
    using QObject::QObject;

    QString allTools() const;
    QString backToAllTools() const;
    QString recent() const;
    QString myFiles() const;
    QString account() const;
    QString tools() const;
    QString clear() const;
    QString backToOriginals() const;
    QString mergeOrder() const;
    QString dropHint() const;
    QString dropFiles() const;
    QString orPress() const;
    QString toChoose() const;
    QString addMore() const;
    QString remove() const;
    QString showInFinder() const;
    QString signIn() const;
    QString waitingForBrowser() const;
    QString helpAndSupport() const;
    QString settings() const;
    QString signOut() const;
    QString search() const;
    QString clearSearch() const;
    QString profile() const;
};
