pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Account

// The My Files table: a header of sortable columns over the rows, selected with Ctrl
// and Shift, with a context menu, and Return or a double click as the primary action.
FocusScope {
    id: table
    required property FilesPageModel model
    readonly property real sizeWidth: Look.size.sizeColumn
    readonly property real addedWidth: Look.size.addedColumn

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: Look.size.tableHeader
            color: Look.tint.white
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Color.stroke
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Look.space.page
                anchors.rightMargin: Look.space.page
                spacing: Look.space.m
                Repeater {
                    model: [
                        { column: FilesPageModel.NameColumn, label: AccountRules.texts.name, width: -1 },
                        { column: FilesPageModel.SizeColumn, label: AccountRules.texts.size, width: table.sizeWidth },
                        { column: FilesPageModel.AddedColumn, label: AccountRules.texts.added, width: table.addedWidth }
                    ]
                    delegate: Button {
                        id: head
                        required property var modelData
                        objectName: "sortBy" + modelData.column
                        flat: true
                        Layout.fillWidth: modelData.width < 0
                        Layout.preferredWidth: modelData.width < 0 ? -1 : modelData.width
                        Accessible.name: modelData.label
                        onClicked: table.model.sortBy(head.modelData.column)
                        contentItem: Text {
                            text: head.modelData.label
                                + (table.model.sortColumn === head.modelData.column
                                   ? (table.model.sortAscending ? " ▲" : " ▼") : "")
                            textFormat: Text.PlainText
                            color: Color.inkSecondary
                            font.family: Look.fontFamily
                            font.pixelSize: Look.size.bodySmall
                            font.weight: Font.DemiBold
                        }
                        background: Item {}
                    }
                }
            }
        }

        ListView {
            id: list
            objectName: "filesList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            focus: true
            model: table.model.rows
            // The page model moves the selection; the list only follows it.
            keyNavigationEnabled: false
            currentIndex: table.model.currentRow
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Accessible.role: Accessible.Table
            Accessible.name: AccountRules.texts.myFiles
            Keys.onUpPressed: event => table.model.step(-1, event.modifiers & Qt.ShiftModifier)
            Keys.onDownPressed: event => table.model.step(1, event.modifiers & Qt.ShiftModifier)
            Keys.onReturnPressed: table.model.openSelection(table.model.selection)
            Keys.onEnterPressed: table.model.openSelection(table.model.selection)
            onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)

            delegate: Rectangle {
                id: row
                required property int index
                required property string rowId
                required property bool isFolder
                required property string name
                required property string sizeText
                required property string addedText
                required property url iconKey
                required property bool selected
                objectName: "row-" + rowId
                width: ListView.view.width
                implicitHeight: Look.size.tableRow
                color: selected ? Color.brandTint : (index % 2 === 1 ? Color.fillLight : Look.tint.white)
                // The row the keyboard is on, while the table has the keys.
                border.width: list.activeFocus && row.ListView.isCurrentItem ? 2 : 0
                border.color: Color.brand
                Accessible.role: Accessible.ListItem
                Accessible.name: name

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: Look.space.page
                    anchors.rightMargin: Look.space.page
                    spacing: Look.space.m
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Look.space.cell
                        Item {
                            implicitWidth: Look.size.smallIcon
                            implicitHeight: Look.size.smallIcon
                            Symbol {
                                anchors.centerIn: parent
                                visible: row.isFolder
                                name: "folder.fill"
                                size: Look.size.smallIcon
                                color: Color.brand
                            }
                            FileIcon {
                                anchors.fill: parent
                                visible: !row.isFolder
                                url: row.iconKey
                                size: Look.size.smallIcon
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.name
                            textFormat: Text.PlainText
                            color: Color.ink
                            font.family: Look.fontFamily
                            font.pixelSize: Look.size.body
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                        }
                    }
                    Text {
                        Layout.preferredWidth: table.sizeWidth
                        text: row.sizeText
                        textFormat: Text.PlainText
                        color: Color.inkSecondary
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.body
                    }
                    Text {
                        Layout.preferredWidth: table.addedWidth
                        text: row.addedText
                        textFormat: Text.PlainText
                        color: Color.inkSecondary
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.body
                        elide: Text.ElideRight
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onPressed: mouse => {
                        list.forceActiveFocus();
                        if (mouse.button === Qt.RightButton) {
                            menu.picked = table.model.pickFor(row.rowId);
                            // Rows that offer nothing (folders together) get no menu.
                            if (menu.items.any)
                                menu.popup();
                            return;
                        }
                        table.model.select(row.rowId, mouse.modifiers & Qt.ControlModifier,
                                           mouse.modifiers & Qt.ShiftModifier);
                    }
                    onDoubleClicked: table.model.openSelection(table.model.pickFor(row.rowId))
                }
            }
        }
    }

    // An empty folder: the same panel as a failed load, with the folder's symbol.
    ColumnLayout {
        objectName: "noFiles"
        anchors.centerIn: parent
        visible: table.model.empty
        width: Math.min(parent.width - 2 * Look.space.page, Look.size.blurbWidth)
        spacing: Look.space.l

        Symbol {
            Layout.alignment: Qt.AlignHCenter
            name: "folder"
            size: Look.size.pageSymbol
            color: Color.inkFaint
        }
        Text {
            objectName: "noFilesTitle"
            Layout.alignment: Qt.AlignHCenter
            text: AccountRules.texts.noFilesYet
            textFormat: Text.PlainText
            color: Color.ink
            font.family: Look.fontFamily
            font.pixelSize: Look.size.emptyTitle
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            text: AccountRules.texts.dropToKeep
            textFormat: Text.PlainText
            color: Color.inkSecondary
            font.family: Look.fontFamily
            font.pixelSize: Look.size.body
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !table.model.hasPage
        running: visible
    }

    Menu {
        id: menu
        objectName: "filesMenu"
        property var picked: []
        readonly property var items: table.model.menuFor(picked)

        MenuItem {
            objectName: "menuOpen"
            text: AccountRules.texts.open
            visible: menu.items.open
            height: visible ? implicitHeight : 0
            onTriggered: table.model.openPicked(menu.picked)
        }
        MenuItem {
            objectName: "menuDownload"
            text: AccountRules.texts.download
            visible: menu.items.download
            height: visible ? implicitHeight : 0
            onTriggered: table.model.download(menu.picked, false)
        }
        MenuItem {
            objectName: "menuDownloadAndOpen"
            text: AccountRules.texts.downloadAndOpen
            visible: menu.items.download
            height: visible ? implicitHeight : 0
            onTriggered: table.model.download(menu.picked, true)
        }
        MenuSeparator {
            objectName: "menuDivider"
            visible: menu.items.download
            height: visible ? implicitHeight : 0
        }
        MenuItem {
            objectName: "menuTrash"
            text: AccountRules.texts.moveToTrash
            visible: menu.items.download
            height: visible ? implicitHeight : 0
            onTriggered: table.model.trash(menu.picked)
        }
    }
}
