import QtQuick
import QtQuick.Controls.Basic
import Lumaro.App
import Lumaro.Window
import Lumaro.Home

// A large card of one of the picked tools, with the key that selects it.
Item {
    id: card
    property HomeModel page
    property var tool
    property string slug: ""
    property string title: ""
    property string about: ""
    property int key: 1
    property int index: 0
    property bool compact: false
    property bool shown: false
    readonly property bool hover: mouse.containsMouse
    readonly property bool selected: AppModel.selected ? AppModel.selected.slug === slug : false
    readonly property int mode: ToolStyle.engineTools.length >= 0 ? ToolStyle.modeForTool(tool) : ToolStyle.Server

    objectName: "pickCard-" + slug
    implicitHeight: Math.max(HomeLook.pickHeight, content.implicitHeight + 36)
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

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: about
    Accessible.selected: selected

    Timer {
        interval: HomeRules.appearDelay(card.index, false)
        running: !card.shown
        onTriggered: card.shown = true
    }

    Rectangle {
        anchors.fill: parent
        radius: HomeLook.pickRadius
        color: card.hover && !card.selected ? HomeLook.cardHover : Color.card
        border.width: card.selected ? 2 : 1
        border.color: card.selected ? Color.brand : HomeLook.cardBorder
    }

    Column {
        id: content
        anchors.fill: parent
        anchors.margins: 18
        spacing: 6
        Row {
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
    }
    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 18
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
            color: Look.tint.white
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
