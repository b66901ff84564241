import QtQuick
import QtQuick.Controls.Basic
import Lumaro.App
import Lumaro.Window
import Lumaro.Home

// One cell of a tool grid: click selects, double click opens the page, the context
// menu opens it or its editor.
ToolCardItem {
    id: cell
    property HomeModel page
    property var tool
    property string slug: ""
    property int index: 0
    property bool shown: false
    readonly property bool hover: mouse.containsMouse
    // Reading the engine's list makes the badge follow it.
    readonly property int mode: ToolStyle.engineTools.length >= 0 ? ToolStyle.modeForTool(tool) : ToolStyle.Server

    objectName: "toolCell-" + slug
    implicitHeight: HomeLook.cellHeight
    opacity: shown ? 1 : 0
    transform: Translate {
        y: cell.shown ? 0 : 10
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
    onAccessiblePress: cell.page.selectTool(cell.tool)
    onAccessibleOpen: cell.page.openToolPage(cell.tool)

    Timer {
        interval: HomeRules.appearDelay(cell.index, true)
        running: !cell.shown
        onTriggered: cell.shown = true
    }

    Rectangle {
        anchors.fill: parent
        radius: HomeLook.cellRadius
        color: cell.hover && !cell.selected ? (Color.dark ? HomeLook.cardHoverDark : HomeLook.cardHover) : Color.card
        border.width: cell.selected ? 2 : 1
        border.color: cell.selected ? Color.brand : Color.dark ? HomeLook.cardBorderDark : HomeLook.cardBorder
        Behavior on color {
            ColorAnimation {
                duration: HomeLook.hover
            }
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 13
        Item {
            width: parent.width
            height: 26
            Symbol {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                name: ToolStyle.symbol(cell.tool)
                size: 20
                color: ToolStyle.colors(cell.tool)
            }
            Symbol {
                objectName: "selectedBadge"
                anchors.right: parent.right
                anchors.top: parent.top
                opacity: cell.selected ? 1 : 0
                visible: opacity > 0
                name: "checkmark.circle.fill"
                size: 15
                color: Color.brand
                Behavior on opacity {
                    NumberAnimation {
                        duration: HomeLook.hover
                    }
                }
            }
            Symbol {
                objectName: "modeBadge"
                anchors.right: parent.right
                anchors.top: parent.top
                visible: !cell.selected && cell.mode !== ToolStyle.Mac
                name: ToolStyle.modeSymbol(cell.mode)
                size: Look.size.caption
                color: Color.inkTertiary
                ToolTip.visible: badgeHover.hovered && visible
                ToolTip.text: ToolStyle.modeCaption(cell.mode)
                ToolTip.delay: 500
                HoverHandler {
                    id: badgeHover
                }
            }
        }
        Text {
            width: parent.width
            topPadding: 12
            text: cell.title
            textFormat: Text.PlainText
            color: Color.ink
            font.family: Look.fontFamily
            font.pixelSize: HomeLook.cellTitle
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            topPadding: 2
            text: cell.about
            textFormat: Text.PlainText
            color: Color.inkSecondary
            font.family: Look.fontFamily
            font.pixelSize: HomeLook.cellAbout
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouseEvent => {
            if (mouseEvent.button === Qt.RightButton)
                menu.popup();
            else
                cell.page.selectTool(cell.tool);
        }
        onDoubleClicked: mouseEvent => {
            if (mouseEvent.button === Qt.LeftButton)
                cell.page.openToolPage(cell.tool);
        }
    }

    ToolTip.visible: hover && about.length > 0
    ToolTip.text: about
    ToolTip.delay: 800

    Menu {
        id: menu
        objectName: "cellMenu"
        MenuItem {
            text: HomeTexts.open
            onTriggered: cell.page.openToolPage(cell.tool)
        }
        MenuItem {
            objectName: "editorItem"
            readonly property bool offered: cell.tool ? (cell.tool.editor === true || cell.tool.mode === "ai") : false
            visible: offered
            height: offered ? implicitHeight : 0
            text: cell.tool && cell.tool.mode === "ai" ? HomeTexts.openAi : HomeTexts.openEditor
            onTriggered: cell.page.openInEditor(cell.tool)
        }
    }
}
