import QtQuick
import QtQuick.Controls.Basic
import Lumaro.App
import Lumaro.Window
import Lumaro.Home

// A large card of one of the picked tools, with the key that selects it.
ToolCardItem {
    id: card
    property HomeModel page
    property var tool
    property string slug: ""
    property int key: 1
    property int index: 0
    property bool compact: false
    property bool shown: false
    readonly property bool hover: mouse.containsMouse
    readonly property int mode: ToolStyle.engineTools.length >= 0 ? ToolStyle.modeForTool(tool) : ToolStyle.Server

    objectName: "pickCard-" + slug
    implicitHeight: Math.max(HomeLook.pickHeight, topRow.height + 6 + bottom.height + 36)
    opacity: shown ? 1 : 0
    transform: Translate {
        y: card.shown ? 0 : 10
        Behavior on y {
            NumberAnimation {
                duration: HomeLook.appear
                easing.type: Easing.BezierSpline
                easing.bezierCurve: HomeLook.appearCurve
            }
        }
    }
    Behavior on opacity {
        NumberAnimation {
            duration: HomeLook.appear
            easing.type: Easing.BezierSpline
            easing.bezierCurve: HomeLook.appearCurve
        }
    }

    selected: AppModel.selected ? AppModel.selected.slug === slug : false

    // The card itself answers assistive technology (with the action "Open"); these
    // make it part of the window's tree and announce its changes.
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: about
    Accessible.selected: selected
    onAccessiblePress: card.page.selectTool(card.tool)
    onAccessibleOpen: card.page.openToolPage(card.tool)

    Timer {
        interval: HomeRules.appearDelay(card.index, false)
        running: !card.shown
        onTriggered: card.shown = true
    }

    Rectangle {
        anchors.fill: parent
        radius: HomeLook.pickRadius
        color: card.hover && !card.selected ? (Color.dark ? HomeLook.cardHoverDark : HomeLook.cardHover) : Color.card
        border.width: card.selected ? 2 : 1
        border.color: card.selected ? Color.brand : Color.dark ? HomeLook.cardBorderDark : HomeLook.cardBorder
        Behavior on color {
            ColorAnimation {
                duration: HomeLook.pickHover
                easing.type: Easing.OutQuad
            }
        }
    }

    // The tile with the title and description, at least 6 points of room, then the
    // mode pill and the key badge: all of it counts in the card's height, so a narrow
    // card grows instead of drawing the badge over its description.
    Column {
        id: content
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 0
        Row {
            id: topRow
            width: parent.width
            spacing: card.compact ? 10 : 14
            ToolTile {
                id: tile
                tool: card.tool
                size: card.compact ? 40 : 50
                glow: true
            }
            Column {
                width: parent.width - tile.width - parent.spacing
                spacing: 4
                Text {
                    width: parent.width
                    text: card.title
                    textFormat: Text.PlainText
                    color: Color.ink
                    font.family: Look.fontFamily
                    font.pixelSize: card.compact ? 15 : HomeLook.pickTitle
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: card.compact ? 2 : 1
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "pickAbout"
                    width: parent.width
                    text: card.about
                    textFormat: Text.PlainText
                    color: Color.inkSecondary
                    font.family: Look.fontFamily
                    font.pixelSize: card.compact ? Look.size.cardName : Look.size.body
                    wrapMode: Text.Wrap
                    maximumLineCount: card.compact ? 3 : 2
                    elide: Text.ElideRight
                }
            }
        }
        Item {
            width: 1
            // At least 6 points; the rest of a taller card's height, so that the bottom
            // row stands at its foot.
            height: Math.max(6, card.height - 36 - topRow.height - bottom.height)
        }
        Item {
            id: bottom
            objectName: "pickBottom"
            width: parent.width
            height: badge.height
            ModePill {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                visible: card.mode !== ToolStyle.Mac
                mode: card.mode
            }
            Rectangle {
                id: badge
                objectName: "keyBadge"
                anchors.right: parent.right
                width: keyText.implicitWidth + 12
                height: keyText.implicitHeight + 4
                radius: Look.radius.keyCap
                color: Color.card
                border.width: 1
                border.color: Color.stroke
                Text {
                    id: keyText
                    anchors.centerIn: parent
                    text: HomeTexts.pickKey(card.key)
                    textFormat: Text.PlainText
                    color: Color.inkTertiary
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.caption
                    font.weight: Font.Medium
                }
            }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: card.page.selectTool(card.tool)
        onDoubleClicked: card.page.openToolPage(card.tool)
    }

    ToolTip.visible: hover && about.length > 0
    ToolTip.text: about
    ToolTip.delay: 800
}
