import QtQuick
import Lumaro.App
import Lumaro.Shell
import Lumaro.Window

// The floating account card under the top bar.
FocusScope {
    id: menu
    signal openSettings

    readonly property var me: AppModel.session.me ?? null
    readonly property string name: me && me.user.name ? me.user.name : ""
    readonly property string email: me && me.user.email ? me.user.email : ""

    width: Look.size.menuWidth
    height: content.implicitHeight
    Accessible.role: Accessible.PopupMenu
    Accessible.name: WindowRules.texts.profile

    // Takes the keyboard when it opens, so Escape reaches it.
    Connections {
        target: AppModel
        function onProfileOpenChanged() {
            if (AppModel.profileOpen)
                menu.forceActiveFocus();
        }
    }
    // The menu is made by its first opening, after the change above was sent.
    Component.onCompleted: {
        if (AppModel.profileOpen)
            menu.forceActiveFocus();
    }
    Keys.onEscapePressed: AppModel.profileOpen = false

    function openSection(section) {
        AppModel.profileOpen = false;
        AppModel.path = [];
        if (AppModel.section !== section)
            AppModel.section = section;
    }

    SoftShadow {
        anchors.fill: parent
        radius: Look.radius.menu
        color: Look.tint.menuShadow
        blur: 25
        offsetY: 20
    }
    Rectangle {
        anchors.fill: parent
        radius: Look.radius.menu
        color: Qt.rgba(1, 1, 1, 0.98)
    }
    Rectangle {
        anchors.fill: parent
        radius: Look.radius.menu
        color: "transparent"
        border.width: 0.5
        border.color: Qt.rgba(0, 0, 0, 0.06)
    }
    // Clicks on the card stay on it.
    MouseArea {
        anchors.fill: parent
    }

    Column {
        id: content
        width: parent.width

        Item {
            visible: menu.me !== null
            width: parent.width
            height: visible ? header.implicitHeight + 24 : 0
            Row {
                id: header
                x: 14
                y: 14
                spacing: 10
                Initials {
                    anchors.verticalCenter: parent.verticalCenter
                    me: menu.me
                    size: Look.size.headerInitials
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        width: menu.width - 28 - Look.size.headerInitials - 16
                        text: menu.name.length > 0 ? menu.name : menu.email
                        textFormat: Text.PlainText
                        color: Color.ink
                        elide: Text.ElideRight
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.menuName
                        font.weight: Font.DemiBold
                    }
                    Text {
                        visible: menu.name.length > 0 && menu.email.length > 0
                        width: menu.width - 28 - Look.size.headerInitials - 16
                        text: menu.email
                        textFormat: Text.PlainText
                        color: Color.inkTertiary
                        elide: Text.ElideRight
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.bodySmall
                    }
                }
            }
        }

        Column {
            x: 6
            width: parent.width - 12
            MenuRow {
                objectName: "accountRow"
                width: parent.width
                label: WindowRules.texts.account
                symbol: "person"
                onClicked: menu.openSection(WindowRules.Account)
            }
            MenuRow {
                objectName: "filesRow"
                width: parent.width
                label: WindowRules.texts.myFiles
                symbol: "folder"
                onClicked: menu.openSection(WindowRules.Files)
            }
            MenuRow {
                objectName: "recentRow"
                width: parent.width
                label: WindowRules.texts.recent
                symbol: "clock"
                onClicked: menu.openSection(WindowRules.Recent)
            }
            MenuRow {
                objectName: "supportRow"
                width: parent.width
                label: WindowRules.texts.helpAndSupport
                symbol: "questionmark.circle"
                onClicked: {
                    AppModel.profileOpen = false;
                    WindowRules.openSupport(menu.me ? menu.me.links.support : "");
                }
            }
            MenuRow {
                objectName: "settingsRow"
                width: parent.width
                label: WindowRules.texts.settings
                symbol: "gearshape"
                hint: Shortcuts.nativeText("settings")
                onClicked: {
                    AppModel.profileOpen = false;
                    menu.openSettings();
                }
            }
            Item {
                width: parent.width
                height: 11
                Rectangle {
                    x: 6
                    width: parent.width - 12
                    height: 1
                    anchors.verticalCenter: parent.verticalCenter
                    color: Color.stroke
                }
            }
            MenuRow {
                objectName: "signOutRow"
                width: parent.width
                label: WindowRules.texts.signOut
                symbol: "rectangle.portrait.and.arrow.right"
                color: Look.tint.signOut
                onClicked: {
                    AppModel.profileOpen = false;
                    AppModel.session.signOut();
                }
            }
        }

        Item {
            width: parent.width
            height: 7
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Color.stroke
            }
        }

        Item {
            width: parent.width
            height: notice.implicitHeight + 18
            Row {
                id: notice
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    radius: 3.5
                    color: AppModel.updater.available ? Color.brand : Color.success
                }
                Text {
                    objectName: "updateNotice"
                    text: WindowRules.updateNotice(AppModel.updater.available)
                    textFormat: Text.PlainText
                    color: Color.inkTertiary
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.captionLarge
                }
            }
        }
    }
}
