pragma ComponentBehavior: Bound
import QtQuick
import Lumaro.Window
import Lumaro.Home

// One of the nine groups: its title, count and note, its cells, and on a shortened
// group the tile that shows the group alone.
Column {
    id: section
    property HomeModel page
    property string key: ""
    property string title: ""
    property string note: ""
    property int count: 0
    property int hidden: 0
    property int total: 0
    property HomeToolList tools
    property alias grid: grid

    spacing: 14

    Row {
        width: section.width
        spacing: 10
        Text {
            id: heading
            text: section.title
            textFormat: Text.PlainText
            color: Color.ink
            font.family: Look.fontFamily
            font.pixelSize: HomeLook.sectionTitle
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Rectangle {
            anchors.verticalCenter: heading.verticalCenter
            width: countText.implicitWidth + 14
            height: countText.implicitHeight + 4
            radius: height / 2
            color: Color.fillLight
            Text {
                id: countText
                objectName: "groupCount"
                anchors.centerIn: parent
                text: HomeTexts.count(section.count)
                textFormat: Text.PlainText
                color: Color.inkSecondary
                font.family: Look.fontFamily
                font.pixelSize: Look.size.caption
                font.weight: Font.DemiBold
            }
        }
        Text {
            id: noteText
            anchors.verticalCenter: heading.verticalCenter
            text: section.note
            textFormat: Text.PlainText
            color: Color.inkFaint
            font.family: Look.fontFamily
            font.pixelSize: Look.size.cardName
        }
        Rectangle {
            anchors.verticalCenter: heading.verticalCenter
            width: Math.max(0, section.width - heading.width - countText.implicitWidth - noteText.width - 44)
            height: 1
            color: Color.stroke
        }
    }
    ToolGrid {
        id: grid
        width: section.width
        page: section.page
        tools: section.tools
        trailing: section.hidden > 0

        // Made only for a shortened group, so that a whole group has no tile at all.
        Repeater {
            model: section.hidden > 0 ? 1 : 0
            delegate: Item {
                objectName: "moreTile"
                anchors.fill: parent
                Accessible.role: Accessible.Button
                Accessible.name: moreText.text
                DashedOutline {
                    anchors.fill: parent
                    radius: HomeLook.cellRadius
                    color: Color.dark ? HomeLook.moreBorderDark : HomeLook.moreBorder
                    lineWidth: Look.size.hairline
                    dashOn: Look.size.shortDashOn
                    dashOff: Look.size.shortDashOff
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 3
                    Text {
                        id: moreText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: HomeTexts.more(section.hidden)
                        textFormat: Text.PlainText
                        color: Color.ink
                        font.family: Look.fontFamily
                        font.pixelSize: HomeLook.moreCount
                        font.weight: Font.Bold
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: HomeTexts.seeAllOf(section.total)
                        textFormat: Text.PlainText
                        color: Color.inkTertiary
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.bodySmall
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: section.page.showGroup(section.key)
                }
            }
        }
    }
}
