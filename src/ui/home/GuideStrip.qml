pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Lumaro.Window
import Lumaro.Home

// The first-run guide: three steps and a close button. Closing it is for good.
Item {
    id: guide
    property HomeModel page

    objectName: "guideStrip"
    implicitHeight: steps.implicitHeight + 36
    Accessible.role: Accessible.Grouping
    Accessible.name: HomeTexts.stepTitle(1)

    Rectangle {
        anchors.fill: parent
        radius: Look.radius.dropZone
        color: Color.brandTint
    }
    Row {
        id: steps
        x: 18
        y: 18
        width: guide.width - 36
        readonly property real chevronWidth: 36
        readonly property real stepWidth: (width - 2 * chevronWidth) / 3
        Repeater {
            model: 3
            delegate: Row {
                id: step
                required property int index
                spacing: 0
                Row {
                    width: steps.stepWidth
                    spacing: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: HomeTexts.stepName(step.index + 1)
                    Rectangle {
                        width: HomeLook.guideBadge
                        height: HomeLook.guideBadge
                        radius: width / 2
                        color: Color.brand
                        Symbol {
                            anchors.centerIn: parent
                            name: HomeTexts.stepSymbol(step.index + 1)
                            size: 14
                            color: Look.tint.white
                        }
                    }
                    Column {
                        width: steps.stepWidth - HomeLook.guideBadge - 12
                        spacing: 3
                        Text {
                            width: parent.width
                            text: HomeTexts.stepTitle(step.index + 1)
                            textFormat: Text.PlainText
                            color: Color.ink
                            font.family: Look.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.Bold
                            wrapMode: Text.Wrap
                        }
                        Text {
                            objectName: "stepText" + (step.index + 1)
                            width: parent.width
                            text: HomeTexts.stepText(step.index + 1)
                            textFormat: Text.PlainText
                            color: Color.inkSecondary
                            font.family: Look.fontFamily
                            font.pixelSize: Look.size.cardName
                            wrapMode: Text.Wrap
                        }
                    }
                }
                Symbol {
                    visible: step.index < 2
                    width: steps.chevronWidth
                    topPadding: 10
                    name: "chevron.right"
                    size: Look.size.bodySmall
                    color: Qt.rgba(Color.brand.r, Color.brand.g, Color.brand.b, 0.35)
                }
            }
        }
    }
    AbstractButton {
        objectName: "closeGuide"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        width: 20
        height: 20
        Accessible.name: HomeTexts.hide
        ToolTip.visible: hovered
        ToolTip.text: HomeTexts.hide
        ToolTip.delay: 800
        background: Rectangle {
            radius: width / 2
            color: Look.tint.white
        }
        contentItem: Symbol {
            name: "xmark"
            size: 9
            color: Color.inkTertiary
        }
        onClicked: guide.page.closeGuide()
    }
}
