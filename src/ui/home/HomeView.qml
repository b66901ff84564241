import QtQuick
import QtQuick.Controls.Basic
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

    ListView {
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
            NumberAnimation {
                duration: HomeLook.select
                easing.type: Easing.OutCubic
            }
        }

        NumberAnimation {
            id: scrollAnimation
            target: list
            property: "contentY"
            duration: HomeLook.scroll
            easing.type: Easing.OutCubic
        }

        // Asks the block at `row` to bring its card at `index` into view.
        signal revealCard(int row, int index)

        // Scrolls so that the span from `top` to `bottom` (content coordinates) is in
        // view, moving as little as needed.
        function scrollToShow(top, bottom) {
            const from = list.contentY;
            let to = from;
            if (top < from)
                to = top;
            else if (bottom > from + list.height - list.bottomMargin)
                to = bottom - list.height + list.bottomMargin;
            if (to === from)
                return;
            scrollAnimation.stop();
            scrollAnimation.from = from;
            scrollAnimation.to = to;
            scrollAnimation.start();
        }

        function reveal(row, index) {
            if (row < 0)
                return;
            list.positionViewAtIndex(row, ListView.Contain);
            list.revealCard(row, index);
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
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = home.openSelected();
            } else if (event.key === Qt.Key_Escape) {
                event.accepted = true;
                home.dismissSelection();
            }
        }

        delegate: Item {
            id: block
            required property int index
            required property string kind
            required property string key
            required property string title
            required property string note
            required property int count
            required property int hidden
            required property int total
            required property HomeToolList tools

            readonly property real bottomPadding: {
                switch (kind) {
                case "header":
                case "searchHeader":
                    return 22;
                case "guide":
                    return 28;
                case "picks":
                    return 30;
                case "emptySearch":
                    return 0;
                case "tiles":
                    return 24;
                case "group":
                    return 28;
                default:
                    return 26;
                }
            }

            // The grid of this block's cards, or the row of the pick cards.
            property ToolGrid cardGrid: null
            property Item cardRow: null

            objectName: "block-" + key
            width: list.width
            height: loader.implicitHeight + bottomPadding + (kind === "emptySearch" ? 20 : 0)

            function cardY(index) {
                if (block.cardGrid)
                    return block.cardGrid.mapToItem(block, 0, block.cardGrid.cardY(index)).y;
                if (block.cardRow)
                    return block.cardRow.mapToItem(block, 0, 0).y;
                return 0;
            }

            Connections {
                target: list
                function onRevealCard(row, index) {
                    if (row !== block.index)
                        return;
                    const top = block.y + block.cardY(index);
                    list.scrollToShow(top, top + HomeLook.cellHeight);
                }
            }

            Loader {
                id: loader
                x: HomeLook.pagePadding
                y: block.kind === "emptySearch" ? 20 : 0
                width: block.width - 2 * HomeLook.pagePadding
                sourceComponent: {
                    switch (block.kind) {
                    case "header":
                    case "searchHeader":
                        return headerBlock;
                    case "guide":
                        return guideBlock;
                    case "converts":
                        return convertsBlock;
                    case "recent":
                        return recentBlock;
                    case "picks":
                        return picksBlock;
                    case "emptySearch":
                        return emptySearchBlock;
                    case "tiles":
                        return tilesBlock;
                    case "group":
                        return groupBlock;
                    case "seeAll":
                        return seeAllBlock;
                    }
                    return null;
                }
            }

            Component {
                id: headerBlock
                HomeHeader {
                    search: block.kind === "searchHeader"
                    title: block.title
                    detail: block.note
                }
            }
            Component {
                id: guideBlock
                GuideStrip {
                    page: home
                }
            }
            Component {
                id: convertsBlock
                Column {
                    spacing: 10
                    SectionHeading {
                        symbol: "arrow.triangle.2.circlepath"
                        text: block.title
                    }
                    Flow {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: block.tools
                            delegate: ConvertChip {
                                required label
                                required target
                                required slug
                                page: home
                            }
                        }
                    }
                }
            }
            Component {
                id: recentBlock
                Column {
                    spacing: 10
                    SectionHeading {
                        symbol: "clock.arrow.circlepath"
                        text: block.title
                        color: Color.inkTertiary
                    }
                    ListView {
                        width: parent.width
                        height: HomeLook.chipHeight + 4
                        orientation: ListView.Horizontal
                        spacing: 8
                        interactive: contentWidth > width
                        model: block.tools
                        topMargin: 2
                        delegate: RecentChip {
                            required tool
                            required slug
                            required title
                            required about
                            page: home
                        }
                    }
                }
            }
            Component {
                id: picksBlock
                Column {
                    id: picks
                    readonly property bool compact: width < HomeLook.narrowPicks
                    spacing: 12
                    SectionHeading {
                        text: block.title
                        color: Color.inkTertiary
                    }
                    Row {
                        id: picksGrid
                        width: parent.width
                        spacing: HomeLook.pickSpacing
                        Component.onCompleted: block.cardRow = picksGrid
                        Repeater {
                            model: block.tools
                            delegate: PickCard {
                                required tool
                                required slug
                                required title
                                required about
                                required index
                                page: home
                                key: index + 1
                                compact: picks.compact
                                width: (picksGrid.width - 2 * HomeLook.pickSpacing) / 3
                            }
                        }
                    }
                }
            }
            Component {
                id: emptySearchBlock
                Column {
                    spacing: 14
                    Text {
                        objectName: "emptySearchTitle"
                        text: block.title
                        textFormat: Text.PlainText
                        color: Color.ink
                        font.family: Look.fontFamily
                        font.pixelSize: HomeLook.headerTitle
                        font.weight: Font.Black
                    }
                    Text {
                        text: block.note
                        textFormat: Text.PlainText
                        color: Color.inkTertiary
                        font.family: Look.fontFamily
                        font.pixelSize: 14
                    }
                    Flow {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: block.tools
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
                                onClicked: home.openFromEmptySearch(chip.tool)
                            }
                        }
                    }
                }
            }
            Component {
                id: tilesBlock
                TileSection {
                    id: tiles
                    Component.onCompleted: block.cardGrid = tiles.grid
                    page: home
                    title: block.title
                    tools: block.tools
                }
            }
            Component {
                id: groupBlock
                GroupSection {
                    id: group
                    Component.onCompleted: block.cardGrid = group.grid
                    page: home
                    key: block.key.slice("group-".length)
                    title: block.title
                    note: block.note
                    count: block.count
                    hidden: block.hidden
                    total: block.total
                    tools: block.tools
                }
            }
            Component {
                id: seeAllBlock
                Item {
                    objectName: "seeAll"
                    implicitHeight: HomeLook.seeAllHeight
                    Accessible.role: Accessible.Button
                    Accessible.name: block.title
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
                            text: block.title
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
                        onClicked: home.seeAll()
                    }
                }
            }
        }
    }

    // The run bar's place, over the bottom of the page.
    Item {
        id: runBarSlot
        objectName: "runBarSlot"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 16
        height: childrenRect.height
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
