import QtQuick
import QtQuick.Controls.Basic
import Lumaro.App
import Lumaro.Window
import Lumaro.Home

// A recently used tool: with files staged a click selects it, without it opens its page.
Item {
    id: chip
    property HomeModel page
    property var tool
    property string slug: ""
    property string title: ""
    property string about: ""
    readonly property bool hover: mouse.containsMouse
    readonly property bool selected: AppModel.selected ? AppModel.selected.slug === slug : false

    objectName: "recentChip-" + slug
    implicitWidth: row.implicitWidth + 18
    implicitHeight: HomeLook.chipHeight
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.selected: selected

    // A soft shadow under the chip that deepens while the pointer is over it.
    Rectangle {
        objectName: "chipShadow"
        anchors.fill: parent
        anchors.topMargin: chip.hover ? 3 : 1
        anchors.bottomMargin: chip.hover ? -3 : -1
        radius: height / 2
        color: Qt.rgba(RunBarLook.shadow.r, RunBarLook.shadow.g, RunBarLook.shadow.b, chip.hover ? 0.14 : 0.07)
        Behavior on anchors.topMargin {
            NumberAnimation {
                duration: HomeLook.hover
            }
        }
        Behavior on anchors.bottomMargin {
            NumberAnimation {
                duration: HomeLook.hover
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Color.card
        border.width: chip.selected ? 2 : 1
        border.color: chip.selected ? Color.brand
            : chip.hover ? (Color.dark ? HomeLook.chipHoverBorderDark : HomeLook.chipHoverBorder) : Color.stroke
    }
    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: 6
        spacing: 8
        ToolIcon {
            anchors.verticalCenter: parent.verticalCenter
            tool: chip.tool
            size: 22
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
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (AppModel.staged.length > 0)
                chip.page.selectTool(chip.tool);
            else
                chip.page.openToolPage(chip.tool);
        }
        onDoubleClicked: chip.page.openToolPage(chip.tool)
    }
    ToolTip.visible: hover && about.length > 0
    ToolTip.text: about
    ToolTip.delay: 800
}
