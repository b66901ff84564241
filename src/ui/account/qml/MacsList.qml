pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Account

// The Macs signed in to the account, one row each, in the service's order.
ColumnLayout {
    id: list
    required property DevicesModel macs
    property bool showsEmpty: true
    // The account screen marks this computer "Active now"; Settings tells when each was
    // last used, this one included.
    property bool showsActiveNow: true
    spacing: 0

    Text {
        Layout.bottomMargin: Look.space.l
        text: AccountRules.texts.macsSignedIn
        textFormat: Text.PlainText
        color: Color.ink
        font.family: Look.fontFamily
        font.pixelSize: Look.size.sectionTitle
        font.weight: Font.Bold
    }
    Text {
        visible: list.showsEmpty && list.macs.count === 0
        text: AccountRules.texts.thisMac
        textFormat: Text.PlainText
        color: Color.inkTertiary
        font.family: Look.fontFamily
        font.pixelSize: Look.size.dropTitle
    }
    Repeater {
        model: list.macs
        delegate: Item {
            id: row
            required property int index
            required property string macId
            required property string name
            required property bool current
            required property string lastUsed
            required property bool canSignOut
            objectName: "mac-" + macId
            Layout.fillWidth: true
            implicitHeight: line.implicitHeight + 2 * Look.space.row

            Rectangle {
                visible: row.index > 0
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 1
                color: Color.fill
            }
            RowLayout {
                id: line
                anchors.fill: parent
                anchors.topMargin: Look.space.row
                anchors.bottomMargin: Look.space.row
                spacing: Look.space.l
                Rectangle {
                    implicitWidth: Look.size.macBadge
                    implicitHeight: Look.size.macBadge
                    radius: Look.radius.macBadge
                    color: Color.fillLight
                    Symbol {
                        anchors.centerIn: parent
                        name: "desktopcomputer"
                        size: Look.size.macSymbol
                        color: Color.inkSecondary
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
                    spacing: Look.space.xs
                    // Lets the column take the row's width, so both lines start at its left.
                    Item {
                        Layout.fillWidth: true
                        implicitHeight: 0
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignLeft
                        spacing: Look.space.nameLines
                        Text {
                            text: row.name
                            textFormat: Text.PlainText
                            color: Color.ink
                            font.family: Look.fontFamily
                            font.pixelSize: Look.size.dropTitle
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                            Layout.maximumWidth: Look.size.macName
                        }
                        Text {
                            visible: row.current
                            text: AccountRules.texts.thisMacMark
                            textFormat: Text.PlainText
                            color: Color.inkFaint
                            font.family: Look.fontFamily
                            font.pixelSize: Look.size.body
                        }
                    }
                    Text {
                        objectName: "macDetail"
                        readonly property string detail: row.current && list.showsActiveNow ? AccountRules.texts.activeNow
                                                                                          : row.lastUsed
                        visible: detail !== ""
                        text: detail
                        textFormat: Text.PlainText
                        color: Color.inkTertiary
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.bodySmall
                    }
                }
                SoftButton {
                    objectName: "signOutMac"
                    visible: row.canSignOut
                    text: AccountRules.texts.signOut
                    onClicked: list.macs.signOutMac(row.macId)
                }
            }
        }
    }
}
