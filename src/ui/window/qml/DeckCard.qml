import QtQuick
import QtQuick.Controls.Basic
import Lumaro.Window

// One file on deck: thumbnail, name, size (and pages), and its remove button or, when
// the order matters, its position badge.
Item {
    id: card
    required property url url
    property int order: -1
    signal remove

    readonly property alias hover: hoverArea.hovered
    implicitHeight: row.implicitHeight + 14
    Accessible.role: Accessible.ListItem
    Accessible.name: WindowRules.fileName(url)

    HoverHandler {
        id: hoverArea
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: contextMenu.popup()
    }
    Keys.onDeletePressed: card.remove()
    Keys.onMenuPressed: contextMenu.popup()

    SoftShadow {
        anchors.fill: parent
        radius: Look.radius.card
        color: Look.tint.cardShadow
        blur: 8
        offsetY: 6
    }
    Rectangle {
        anchors.fill: parent
        radius: Look.radius.card
        color: Look.tint.white
    }
    Rectangle {
        anchors.fill: parent
        radius: Look.radius.card
        color: "transparent"
        border.width: card.activeFocus ? 2 : 0
        border.color: Color.brand
    }

    Row {
        id: row
        x: 8
        y: 7
        width: parent.width - 16
        spacing: 10

        PageThumb {
            anchors.verticalCenter: parent.verticalCenter
            url: card.url
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - Look.size.thumbWidth - Look.size.cardControl - 24
            spacing: 2
            Text {
                width: parent.width
                text: WindowRules.fileName(card.url)
                textFormat: Text.PlainText
                color: Color.ink
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.family: Look.fontFamily
                font.pixelSize: Look.size.cardName
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "subtitle"
                width: parent.width
                text: WindowRules.subtitle(card.url, PageCounts.revision)
                textFormat: Text.PlainText
                color: Color.inkTertiary
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Look.fontFamily
                font.pixelSize: Look.size.caption
            }
        }
        Item {
            width: Look.size.cardControl
            height: Look.size.cardControl
            anchors.verticalCenter: parent.verticalCenter

            AbstractButton {
                id: removeButton
                objectName: "removeButton"
                anchors.fill: parent
                visible: card.order < 0
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: WindowRules.texts.remove
                ToolTip.visible: hovered
                ToolTip.text: WindowRules.texts.remove
                onClicked: card.remove()
                background: Rectangle {
                    radius: width / 2
                    color: card.hover || removeButton.visualFocus ? Color.fillLight : "transparent"
                }
                contentItem: Symbol {
                    name: "xmark"
                    size: Look.size.cardRemove
                    color: Color.inkFaint
                    font.weight: Font.Bold
                }
            }
            Rectangle {
                objectName: "orderBadge"
                anchors.fill: parent
                visible: card.order >= 0
                radius: width / 2
                color: Color.brand
                Text {
                    objectName: "orderText"
                    anchors.centerIn: parent
                    text: card.order >= 0 ? String(card.order) : ""
                    textFormat: Text.PlainText
                    color: Look.tint.white
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.caption
                    font.weight: Font.Bold
                }
            }
        }
    }

    Menu {
        id: contextMenu
        MenuItem {
            text: WindowRules.texts.showInFinder
            onTriggered: WindowRules.reveal(card.url)
        }
        MenuItem {
            text: WindowRules.texts.remove
            onTriggered: card.remove()
        }
    }
}
