pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.App
import Lumaro.Shell
import Lumaro.Window

// The left column: the product, the deck with its cards, the drop zone, the tool
// groups for the deck and the Recent and My files rows. Files dropped on it join the
// deck whatever page shows.
Item {
    id: sidebar

    // The deck position of the card being dragged, -1 for none, and its file.
    property int dragging: -1
    property url draggingUrl
    readonly property bool dropping: sidebarDrop.containsDrag
    readonly property bool onHome: WindowRules.onHome(AppModel.path.length, AppModel.section)
    readonly property var deck: AppModel.deck
    readonly property var orderTool: AppModel.path.length > 0 ? AppModel.path[AppModel.path.length - 1] : AppModel.selected
    readonly property bool showsOrder: WindowRules.showsOrder(deck.length, orderTool ? AppModel.orderMatters(orderTool) : false)
    readonly property var counts: ToolStyle.groupCounts(AppModel.deckTools)
    readonly property string deckItemType: "application/x-lumaro-deck-item"
    property alias capeAnimated: capeBackground.animated

    width: Look.size.sidebar

    // A deck that changes under a drag (a file added or removed) ends the drag.
    onDeckChanged: {
        if (dragging >= 0 && (dragging >= deck.length || String(deck[dragging]) !== String(draggingUrl)))
            dragging = -1;
    }

    function selectGroup(key) {
        AppModel.path = [];
        AppModel.search = "";
        if (AppModel.section !== WindowRules.Home)
            AppModel.section = WindowRules.Home;
        AppModel.group = key;
    }

    function openSection(section) {
        AppModel.path = [];
        if (AppModel.section !== section)
            AppModel.section = section;
    }

    function chooseFiles() {
        if (AppModel.path.length === 0)
            AppModel.openPanel();
        else
            AppModel.chooseForTool(AppModel.path[AppModel.path.length - 1]);
    }

    CapeBackground {
        id: capeBackground
        anchors.fill: parent
    }

    DropArea {
        id: sidebarDrop
        objectName: "sidebarDrop"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: drop => {
            drop.accept(Qt.CopyAction);
            AppModel.addToDeck(WindowRules.droppedURLs(drop.urls));
        }
    }

    // The item that follows the pointer while a card is dragged; the cards' drop areas
    // see it pass.
    Item {
        id: dragProxy
        width: 1
        height: 1
        Drag.keys: [sidebar.deckItemType]
        Drag.hotSpot: Qt.point(0, 0)
    }

    // Top to bottom: the product, the deck, the drop zone, the tool groups and the
    // Recent and My files box. Only the deck list and the group list give way when the
    // window is short; each keeps at least one card or three rows and scrolls, so every
    // row stays reachable down to the window's smallest size.
    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 18
        spacing: 0

        Item {
            Layout.preferredHeight: Look.size.titleBand
        }

        Row {
            Layout.leftMargin: 4
            Layout.preferredHeight: Look.size.appIcon + 22
            spacing: 10
            Image {
                width: Look.size.appIcon
                height: Look.size.appIcon
                source: "qrc:/lumaro/icons/lumaro.svg"
                sourceSize.width: Look.size.appIcon * 2
                sourceSize.height: Look.size.appIcon * 2
                smooth: true
                Accessible.ignored: true
            }
            Text {
                height: Look.size.appIcon
                verticalAlignment: Text.AlignVCenter
                text: "Lumaro"
                textFormat: Text.PlainText
                color: Look.tint.white
                font.family: Look.fontFamily
                font.pixelSize: Look.size.brandName
                font.weight: Font.ExtraBold
            }
        }

        Column {
            id: deckHeader
            visible: sidebar.deck.length > 0
            Layout.fillWidth: true
            spacing: 8
            bottomPadding: 8

            Item {
                x: 4
                width: parent.width - 8
                height: deckTitle.implicitHeight + 2
                Text {
                    id: deckTitle
                    objectName: "deckHeader"
                    anchors.left: parent.left
                    anchors.right: clearButton.left
                    text: WindowRules.deckHeader(sidebar.deck)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Qt.rgba(1, 1, 1, 0.72)
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.caption
                    font.weight: Font.Bold
                    font.letterSpacing: 0.9
                }
                AbstractButton {
                    id: clearButton
                    objectName: "clearButton"
                    anchors.right: parent.right
                    focusPolicy: Qt.StrongFocus
                    text: WindowRules.texts.clear
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    implicitWidth: implicitContentWidth
                    implicitHeight: implicitContentHeight
                    onClicked: AppModel.clearDeck()
                    contentItem: Text {
                        text: clearButton.text
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.85)
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.bodySmall
                        font.weight: Font.Medium
                        font.underline: clearButton.visualFocus
                    }
                }
            }

            AbstractButton {
                id: backButton
                objectName: "backToOriginals"
                x: 4
                visible: AppModel.path.length === 0 && AppModel.previousDeck !== null && AppModel.previousDeck !== undefined
                focusPolicy: Qt.StrongFocus
                text: WindowRules.texts.backToOriginals
                Accessible.role: Accessible.Button
                Accessible.name: text
                implicitWidth: implicitContentWidth
                implicitHeight: implicitContentHeight + 2
                onClicked: AppModel.backToOriginals()
                contentItem: Row {
                    spacing: 5
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow.uturn.backward"
                        size: Look.size.backArrow
                        color: Qt.rgba(1, 1, 1, 0.9)
                        font.weight: Font.Bold
                    }
                    Text {
                        text: backButton.text
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.9)
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.bodySmall
                        font.weight: Font.Medium
                        font.underline: backButton.visualFocus
                    }
                }
            }
        }

        ListView {
            id: deckList
            objectName: "deckList"
            visible: sidebar.deck.length > 0
            Layout.fillWidth: true
            // Cards are all of one height, so the list knows its full height before
            // it makes them. It is never taller than its cards, and when the window
            // is short it gives way down to one card and scrolls.
            readonly property real fullHeight: count > 0 ? count * (Look.size.deckCard + spacing) - spacing : 0
            Layout.fillHeight: true
            Layout.preferredHeight: fullHeight
            Layout.maximumHeight: fullHeight
            Layout.minimumHeight: Math.min(fullHeight, Look.size.deckCard)
            clip: true
            spacing: 8
            ScrollBar.vertical: ScrollBar {
                policy: deckList.contentHeight > deckList.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }
            interactive: contentHeight > height && sidebar.dragging < 0
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            activeFocusOnTab: true
            model: DeckModel {
                id: deckModel
                urls: sidebar.deck
            }
            move: Transition {
                NumberAnimation { properties: "y"; duration: Look.duration.reorder; easing.type: Easing.OutCubic }
            }
            moveDisplaced: Transition {
                NumberAnimation { properties: "y"; duration: Look.duration.reorder; easing.type: Easing.OutCubic }
            }
            add: Transition {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Look.duration.deck }
                NumberAnimation { property: "x"; from: -40; to: 0; duration: Look.duration.deck }
            }
            remove: Transition {
                NumberAnimation { property: "opacity"; to: 0; duration: Look.duration.deck }
                NumberAnimation { property: "x"; to: -40; duration: Look.duration.deck }
            }
            displaced: Transition {
                NumberAnimation { properties: "y"; duration: Look.duration.deck }
            }
            delegate: DeckCard {
                id: deckCard
                required property int index
                objectName: "deckCard" + index
                width: ListView.view.width - (deckList.contentHeight > deckList.height ? 8 : 0)
                height: Look.size.deckCard
                order: sidebar.showsOrder ? deckCard.index + 1 : -1
                opacity: sidebar.dragging === deckCard.index ? 0.5 : 1
                onRemove: AppModel.removeFromDeck(deckCard.url)

                DragHandler {
                    id: dragHandler
                    target: null
                    grabPermissions: PointerHandler.CanTakeOverFromAnything
                    onActiveChanged: {
                        if (active) {
                            sidebar.dragging = deckCard.index;
                            sidebar.draggingUrl = deckCard.url;
                            dragProxy.Drag.active = true;
                        } else {
                            dragProxy.Drag.drop();
                            dragProxy.Drag.active = false;
                            sidebar.dragging = -1;
                        }
                    }
                    onCentroidChanged: {
                        if (!active)
                            return;
                        const p = sidebar.mapFromItem(null, centroid.scenePosition.x, centroid.scenePosition.y);
                        dragProxy.x = p.x;
                        dragProxy.y = p.y;
                    }
                }
                DropArea {
                    anchors.fill: parent
                    keys: [sidebar.deckItemType]
                    onEntered: {
                        if (sidebar.dragging < 0 || sidebar.dragging === deckCard.index)
                            return;
                        const from = sidebar.dragging;
                        sidebar.dragging = deckCard.index;
                        AppModel.moveInDeck(from, deckCard.index);
                    }
                    onDropped: drop => drop.accept(Qt.MoveAction)
                }
            }
        }

        // A hint longer than the sidebar (French) wraps rather than pushing the deck
        // past its edge.
        RowLayout {
            visible: sidebar.showsOrder
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.topMargin: 10
            spacing: 4
            Symbol {
                Layout.alignment: Qt.AlignTop
                name: "arrow.up.arrow.down"
                size: Look.size.captionLarge
                color: Qt.rgba(1, 1, 1, 0.8)
            }
            Text {
                objectName: "mergeHint"
                Layout.fillWidth: true
                text: WindowRules.texts.mergeOrder
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.8)
                font.family: Look.fontFamily
                font.pixelSize: Look.size.captionLarge
            }
        }

        DropZone {
            Layout.fillWidth: true
            Layout.topMargin: sidebar.deck.length > 0 ? 12 : 0
            compact: sidebar.deck.length > 0
            dropping: sidebar.dropping
            onClicked: sidebar.chooseFiles()
        }

        Text {
            Layout.topMargin: Look.space.toolsTop
            leftPadding: 8
            bottomPadding: 4
            text: WindowRules.texts.tools
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.6)
            font.family: Look.fontFamily
            font.pixelSize: Look.size.caption
            font.weight: Font.DemiBold
        }

        Flickable {
            id: groupList
            objectName: "groupList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: groupRows.height
            Layout.maximumHeight: groupRows.height
            Layout.minimumHeight: Math.min(groupRows.height, 3 * (Look.size.sidebarRow + groupRows.spacing))
            contentHeight: groupRows.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: groupList.contentHeight > groupList.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            // Scrolls a row that takes the keyboard focus into view.
            function reveal(row) {
                const top = row.mapToItem(groupRows, 0, 0).y;
                if (top < contentY)
                    contentY = top;
                else if (top + row.height > contentY + height)
                    contentY = top + row.height - height;
            }

            Column {
                id: groupRows
                // Clear of the scroll bar, so the counts stay readable.
                width: groupList.width - (groupList.contentHeight > groupList.height ? 8 : 0)
                spacing: 1

                SidebarRow {
                    id: allToolsRow
                    objectName: "allToolsRow"
                    width: parent.width
                    onActiveFocusChanged: if (activeFocus) groupList.reveal(allToolsRow)
                    symbol: "square.grid.2x2"
                    text: WindowRules.texts.allTools
                    count: AppModel.deckTools.length
                    active: sidebar.onHome && AppModel.group === "all"
                    onClicked: sidebar.selectGroup("all")
                }

                Repeater {
                    model: ToolStyle.groups
                    delegate: SidebarRow {
                        id: groupRow
                        required property var modelData
                        objectName: "groupRow_" + groupRow.modelData.key
                        width: parent.width
                        visible: (sidebar.counts[groupRow.modelData.key] ?? 0) > 0
                        height: visible ? implicitHeight : 0
                        symbol: groupRow.modelData.symbol
                        text: groupRow.modelData.tab
                        count: sidebar.counts[groupRow.modelData.key] ?? 0
                        active: sidebar.onHome && AppModel.group === groupRow.modelData.key
                        onClicked: sidebar.selectGroup(groupRow.modelData.key)
                        onActiveFocusChanged: if (activeFocus) groupList.reveal(groupRow)
                    }
                }
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 12
            Layout.preferredHeight: 12
        }

        Rectangle {
            id: bottomBox
            objectName: "bottomBox"
            Layout.fillWidth: true
            implicitHeight: bottomRows.implicitHeight + 10
            radius: Look.radius.bottomBox
            color: Qt.rgba(0, 0, 0, 0.22)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.12)
            Column {
                id: bottomRows
                x: 5
                y: 5
                width: parent.width - 10
                spacing: 1
                SidebarRow {
                    objectName: "recentRow"
                    width: parent.width
                    symbol: "clock"
                    text: WindowRules.texts.recent
                    active: AppModel.path.length === 0 && AppModel.section === WindowRules.Recent
                    onClicked: sidebar.openSection(WindowRules.Recent)
                }
                SidebarRow {
                    objectName: "filesRow"
                    width: parent.width
                    symbol: "folder"
                    text: WindowRules.texts.myFiles
                    active: AppModel.path.length === 0 && AppModel.section === WindowRules.Files
                    onClicked: sidebar.openSection(WindowRules.Files)
                }
            }
        }
    }

    component DropZone: AbstractButton {
        id: zone
        property bool compact: false
        property bool dropping: false
        objectName: "dropZone"
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        implicitHeight: compact ? Look.size.dropZoneCompact : Look.size.dropZone
        scale: !compact && dropping ? Look.size.dropZoneHoverScale : 1
        Accessible.role: Accessible.Button
        Accessible.name: compact ? WindowRules.texts.addMore : WindowRules.texts.dropFiles
        ToolTip.visible: hovered
        ToolTip.text: WindowRules.texts.dropHint.arg(Shortcuts.nativeText("openFiles"))
        Behavior on scale {
            EaseOut { duration: Look.duration.drop }
        }

        background: Item {
            Rectangle {
                anchors.fill: parent
                radius: zone.compact ? Look.radius.card : Look.radius.dropZone
                color: Qt.rgba(1, 1, 1, zone.dropping ? 0.18 : 0.07)
                border.width: zone.dropping || zone.visualFocus ? 1.5 : 0
                border.color: Look.tint.white
                Behavior on color {
                    ColorAnimation { duration: Look.duration.drop }
                }
            }
            DashedOutline {
                anchors.fill: parent
                visible: !zone.dropping && !zone.visualFocus
                radius: zone.compact ? Look.radius.card : Look.radius.dropZone
                color: Qt.rgba(1, 1, 1, 0.6)
            }
        }

        contentItem: Item {
            Column {
                visible: !zone.compact
                anchors.centerIn: parent
                spacing: 8
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 40
                    radius: 20
                    color: Look.tint.white
                    Symbol {
                        anchors.centerIn: parent
                        name: "arrow.down.to.line"
                        size: Look.size.dropBadge
                        color: Color.brand
                        font.weight: Font.Bold
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: WindowRules.texts.dropFiles
                    textFormat: Text.PlainText
                    color: Look.tint.white
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.dropTitle
                    font.weight: Font.DemiBold
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 4
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: WindowRules.texts.orPress
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.75)
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.captionLarge
                    }
                    KeyCap {}
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: WindowRules.texts.toChoose
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.75)
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.captionLarge
                    }
                }
            }
            Row {
                visible: zone.compact
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    radius: 12
                    color: Look.tint.white
                    Symbol {
                        anchors.centerIn: parent
                        name: "plus"
                        size: Look.size.caption
                        color: Color.brand
                        font.weight: Font.Bold
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: WindowRules.texts.addMore
                    textFormat: Text.PlainText
                    color: Look.tint.white
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.body
                    font.weight: Font.DemiBold
                }
            }
            KeyCap {
                visible: zone.compact
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    component KeyCap: Rectangle {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        width: capText.implicitWidth + 8
        height: capText.implicitHeight + 2
        radius: Look.radius.keyCap
        color: Qt.rgba(1, 1, 1, 0.2)
        Text {
            id: capText
            anchors.centerIn: parent
            objectName: "openFilesHint"
            text: Shortcuts.nativeText("openFiles")
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.85)
            font.family: Look.fontFamily
            font.pixelSize: Look.size.keyCap
            font.weight: Font.DemiBold
        }
    }
}
