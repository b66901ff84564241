pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.qmlmodels
import Lumaro.App
import Lumaro.Window
import Lumaro.Home

// The tool finder: one scrolling column of blocks built by HomeModel, the run bar's
// place at the bottom, and the keys of the grid and of the picks. It lays out and binds;
// what shows and what the keys do is decided in HomeModel.
FocusScope {
    id: root
    objectName: "homeView"

    // The run bar goes here; it shows while a tool is selected.
    property alias runBarSlot: runBarSlot
    readonly property bool gridFocus: list.activeFocus
    readonly property string selectedSlug: AppModel.selected ? AppModel.selected.slug : ""
    readonly property alias home: home

    HomeModel {
        id: home
        model: AppModel
        onAnimatedChange: ms => list.followChange(ms)
    }

    Rectangle {
        anchors.fill: parent
        color: Color.page
    }

    BusyIndicator {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: home.state === HomeModel.Loading
        running: visible
        Accessible.name: HomeTexts.loading
    }

    Column {
        objectName: "loadError"
        anchors.centerIn: parent
        visible: home.state === HomeModel.Error
        spacing: 12
        Symbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "wifi.exclamationmark"
            size: HomeLook.errorSymbol
            color: Color.inkFaint
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: HomeTexts.cantReach
            textFormat: Text.PlainText
            color: Color.ink
            font.family: Look.fontFamily
            font.pixelSize: HomeLook.headerTitle
            font.weight: Font.Black
        }
        Text {
            objectName: "loadErrorText"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, 420)
            text: home.loadError
            textFormat: Text.PlainText
            color: Color.inkTertiary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Look.fontFamily
            font.pixelSize: Look.size.body
        }
        SoftButton {
            objectName: "tryAgain"
            anchors.horizontalCenter: parent.horizontalCenter
            text: HomeTexts.tryAgain
            onClicked: home.tryAgain()
        }
    }

    HomeList {
        id: list
        objectName: "homeList"
        anchors.fill: parent
        visible: home.state === HomeModel.Content
        focus: true
        activeFocusOnTab: true
        clip: true
        model: home.blocks
        topMargin: HomeLook.pageTop
        bottomMargin: root.selectedSlug.length > 0 ? HomeLook.pageBottomWithBar : HomeLook.pageBottom
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        reuseItems: false
        // Blocks are made as they come into view, never ahead of it: a block made
        // ahead would be thrown away by the next keystroke's page.
        cacheBuffer: 0
        ScrollBar.vertical: ScrollBar {}
        Behavior on bottomMargin {
            EaseOut {
                duration: HomeLook.select
            }
        }

        // Closing the guide, See all and a group's more tile animate what they change:
        // blocks that go fade out where they stood, new ones fade in, and the others
        // move to their new places. Any other change shows at once.
        add: Transition {
            enabled: home.animation > 0
            EaseOut {
                property: "opacity"
                from: 0
                to: 1
                duration: home.animation
            }
        }
        remove: Transition {
            enabled: home.animation > 0
            EaseOut {
                property: "opacity"
                to: 0
                duration: home.animation
            }
        }
        displaced: Transition {
            enabled: home.animation > 0
            EaseOut {
                property: "y"
                duration: home.animation
            }
            // A block that was still fading in when it was moved ends whole.
            EaseOut {
                property: "opacity"
                to: 1
                duration: home.animation
            }
        }

        Keys.onPressed: event => {
            const directions = {
                [Qt.Key_Up]: HomeModel.Up,
                [Qt.Key_Down]: HomeModel.Down,
                [Qt.Key_Left]: HomeModel.Left,
                [Qt.Key_Right]: HomeModel.Right
            };
            if (event.key in directions) {
                event.accepted = true;
                const moved = home.moveSelection(directions[event.key]);
                if (moved.slug !== undefined)
                    list.reveal(moved.block, moved.index);
            } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                       && (event.modifiers & (Qt.ControlModifier | Qt.MetaModifier | Qt.AltModifier)) === 0) {
                // Ctrl+Return is the run bar's: never a plain Return here.
                event.accepted = home.openSelected();
            } else if (event.key === Qt.Key_Escape) {
                event.accepted = true;
                home.dismissSelection();
            }
        }

        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: "header"
                HomeBlock {
                    id: headerBlock
                    page: root.home
                    view: list
                    HomeHeader {
                        width: parent.width
                        search: headerBlock.kind === "searchHeader"
                        title: headerBlock.title
                        detail: headerBlock.note
                    }
                }
            }
            DelegateChoice {
                roleValue: "searchHeader"
                HomeBlock {
                    id: searchHeaderBlock
                    page: root.home
                    view: list
                    HomeHeader {
                        width: parent.width
                        search: searchHeaderBlock.kind === "searchHeader"
                        title: searchHeaderBlock.title
                        detail: searchHeaderBlock.note
                    }
                }
            }
            DelegateChoice {
                roleValue: "guide"
                HomeBlock {
                    id: guideBlock
                    page: root.home
                    view: list
                    GuideStrip {
                        width: parent.width
                        page: guideBlock.page
                    }
                }
            }
            DelegateChoice {
                roleValue: "converts"
                HomeBlock {
                    id: convertsBlock
                    page: root.home
                    view: list
                    Column {
                        width: parent.width
                        spacing: 10
                        SectionHeading {
                            symbol: "arrow.triangle.2.circlepath"
                            text: convertsBlock.title
                        }
                        Flow {
                            width: parent.width
                            spacing: 8
                            Repeater {
                                model: convertsBlock.tools
                                delegate: ConvertChip {
                                    required label
                                    required target
                                    required slug
                                    page: convertsBlock.page
                                }
                            }
                        }
                    }
                }
            }
            DelegateChoice {
                roleValue: "recent"
                HomeBlock {
                    id: recentBlock
                    page: root.home
                    view: list
                    Column {
                        width: parent.width
                        spacing: 10
                        SectionHeading {
                            symbol: "clock.arrow.circlepath"
                            text: recentBlock.title
                            color: Color.inkTertiary
                        }
                        ListView {
                            width: parent.width
                            height: HomeLook.chipHeight + 4
                            orientation: ListView.Horizontal
                            spacing: 8
                            interactive: contentWidth > width
                            model: recentBlock.tools
                            topMargin: 2
                            delegate: RecentChip {
                                required tool
                                required slug
                                required title
                                required about
                                page: recentBlock.page
                            }
                        }
                    }
                }
            }
            DelegateChoice {
                roleValue: "picks"
                HomeBlock {
                    id: picksBlock
                    page: root.home
                    view: list
                    Column {
                        width: parent.width
                        id: picks
                        readonly property bool compact: width < HomeLook.narrowPicks
                        spacing: 12
                        SectionHeading {
                            text: picksBlock.title
                            color: Color.inkTertiary
                        }
                        Row {
                            id: picksGrid
                            width: parent.width
                            spacing: HomeLook.pickSpacing
                            // The cards of one row stand as tall as the tallest.
                            readonly property real cardHeight: {
                                let tallest = 0;
                                for (let i = 0; i < children.length; ++i)
                                    tallest = Math.max(tallest, children[i].implicitHeight);
                                return tallest;
                            }
                            Component.onCompleted: picksBlock.cardRow = picksGrid
                            Repeater {
                                id: pickCards
                                model: picksBlock.tools
                                delegate: PickCard {
                                    required tool
                                    required slug
                                    required title
                                    required about
                                    required index
                                    page: picksBlock.page
                                    key: index + 1
                                    compact: picks.compact
                                    // The picks share the row, however many there are.
                                    width: (picksGrid.width - (pickCards.count - 1) * HomeLook.pickSpacing)
                                        / Math.max(1, pickCards.count)
                                    height: picksGrid.cardHeight
                                }
                            }
                        }
                    }
                }
            }
            DelegateChoice {
                roleValue: "emptySearch"
                HomeBlock {
                    id: emptySearchBlock
                    page: root.home
                    view: list
                    Column {
                        width: parent.width
                        spacing: 14
                        Text {
                            objectName: "emptySearchTitle"
                            text: emptySearchBlock.title
                            textFormat: Text.PlainText
                            color: Color.ink
                            font.family: Look.fontFamily
                            font.pixelSize: HomeLook.headerTitle
                            font.weight: Font.Black
                        }
                        Text {
                            text: emptySearchBlock.note
                            textFormat: Text.PlainText
                            color: Color.inkTertiary
                            font.family: Look.fontFamily
                            font.pixelSize: 14
                        }
                        Flow {
                            width: parent.width
                            spacing: 8
                            Repeater {
                                model: emptySearchBlock.tools
                                delegate: SoftButton {
                                    id: chip
                                    required property var tool
                                    required property string slug
                                    required property string title
                                    objectName: "popularChip-" + slug
                                    text: title
                                    leftPadding: 10
                                    contentItem: Row {
                                        spacing: 6
                                        ToolIcon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            tool: chip.tool
                                            size: 18
                                        }
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: chip.title
                                            textFormat: Text.PlainText
                                            color: Color.ink
                                            font.family: Look.fontFamily
                                            font.pixelSize: Look.size.body
                                            font.weight: Font.DemiBold
                                        }
                                    }
                                    onClicked: emptySearchBlock.page.openFromEmptySearch(chip.tool)
                                }
                            }
                        }
                    }
                }
            }
            DelegateChoice {
                roleValue: "tiles"
                HomeBlock {
                    id: tilesBlock
                    page: root.home
                    view: list
                    TileSection {
                        width: parent.width
                        id: tiles
                        Component.onCompleted: tilesBlock.cardGrid = tiles.grid
                        page: tilesBlock.page
                        title: tilesBlock.title
                        tools: tilesBlock.tools
                    }
                }
            }
            DelegateChoice {
                roleValue: "group"
                HomeBlock {
                    id: groupBlock
                    page: root.home
                    view: list
                    GroupSection {
                        width: parent.width
                        id: group
                        Component.onCompleted: groupBlock.cardGrid = group.grid
                        page: groupBlock.page
                        key: groupBlock.key.slice("group-".length)
                        title: groupBlock.title
                        note: groupBlock.note
                        count: groupBlock.count
                        hidden: groupBlock.hidden
                        total: groupBlock.total
                        tools: groupBlock.tools
                    }
                }
            }
            DelegateChoice {
                roleValue: "seeAll"
                HomeBlock {
                    id: seeAllBlock
                    page: root.home
                    view: list
                    Item {
                        width: parent.width
                        objectName: "seeAll"
                        implicitHeight: HomeLook.seeAllHeight
                        Accessible.role: Accessible.Button
                        Accessible.name: seeAllBlock.title
                        Rectangle {
                            anchors.fill: parent
                            radius: Look.radius.dropZone - 2
                            color: Color.page
                        }
                        DashedOutline {
                            anchors.fill: parent
                            radius: Look.radius.dropZone - 2
                            color: Color.stroke
                        }
                        Row {
                            anchors.centerIn: parent
                            spacing: 8
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "square.grid.2x2"
                                size: Look.size.body
                                color: Color.ink
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: seeAllBlock.title
                                textFormat: Text.PlainText
                                color: Color.ink
                                font.family: Look.fontFamily
                                font.pixelSize: Look.size.dropTitle
                                font.weight: Font.DemiBold
                            }
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "chevron.down"
                                size: Look.size.backArrow
                                color: Color.ink
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: seeAllBlock.page.seeAll()
                        }
                    }
                }
            }
        }
    }

    // The run bar's place, over the bottom of the page. It takes no clicks itself.
    Item {
        id: runBarSlot
        objectName: "runBarSlot"
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 16

        // One bar per selected tool: another slug makes a new bar with its own estimate.
        // A bar moves in from the bottom edge while it fades in, and leaves the same way
        // when its tool is no longer selected, showing what it showed until it is gone.
        Repeater {
            model: home.bars
            delegate: RunBar {
                id: runBar
                required property int barId
                required slug
                required leaving
                anchors.bottom: runBarSlot.bottom
                width: runBarSlot.width
                enabled: !leaving
                opacity: 0
                transform: Translate {
                    id: slide
                    y: HomeLook.barSlide
                }
                Component.onCompleted: leaving ? leave.start() : appear.start()
                onLeavingChanged: {
                    if (!leaving)
                        return;
                    appear.stop();
                    leave.start();
                }
                ParallelAnimation {
                    id: appear
                    EaseOut {
                        target: runBar
                        property: "opacity"
                        to: 1
                        duration: HomeLook.barAppear
                    }
                    EaseOut {
                        target: slide
                        property: "y"
                        to: 0
                        duration: HomeLook.barAppear
                    }
                }
                ParallelAnimation {
                    id: leave
                    EaseOut {
                        target: runBar
                        property: "opacity"
                        to: 0
                        duration: HomeLook.barAppear
                    }
                    EaseOut {
                        target: slide
                        property: "y"
                        to: HomeLook.barSlide
                        duration: HomeLook.barAppear
                    }
                    onFinished: home.bars.left(runBar.barId)
                }
            }
        }
    }

    ShortcutKeys {
        page: home
        count: home.picks.count
        enabled: root.visible && home.state === HomeModel.Content
    }

    // The grid takes the keys when the page shows and whenever a tool gets selected,
    // unless the search field holds them.
    function takeFocus() {
        const window = root.Window.window;
        const holder = window ? window.activeFocusItem : null;
        if (holder !== null && holder.objectName === "searchField")
            return;
        list.forceActiveFocus();
    }
    Connections {
        target: home
        function onToolPicked() {
            list.forceActiveFocus();
        }
    }
    onSelectedSlugChanged: {
        if (selectedSlug.length > 0)
            takeFocus();
    }
    onVisibleChanged: {
        if (visible)
            takeFocus();
    }
    // Once the page is in its window, which it is not yet while it is being made.
    Timer {
        interval: 0
        running: true
        onTriggered: root.takeFocus()
    }
}
