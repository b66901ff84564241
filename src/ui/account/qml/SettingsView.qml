import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.App
import Lumaro.Window
import Lumaro.Account

// The Settings window's content: General, Account and Updates. Made afresh each time
// the window opens, so it starts on the first tab.
Page {
    id: settings
    readonly property var me: AppModel.session.me
    readonly property bool hasAccount: me !== null && me !== undefined
    readonly property UpdateToggles toggles: UpdateToggles {
        updater: AppModel.updater
    }
    readonly property DevicesModel macs: DevicesModel {
        session: AppModel.session
    }

    function showFirstTab() {
        tabs.currentIndex = 0;
    }

    header: TabBar {
        id: tabs
        objectName: "settingsTabs"
        // Light tabs on the window's own colours.
        palette.dark: Color.fillLight
        palette.mid: Color.fill
        palette.brightText: Color.inkSecondary
        palette.windowText: Color.ink
        TabButton { objectName: "generalTab"; text: AccountRules.texts.general }
        TabButton { objectName: "accountTab"; text: AccountRules.texts.account }
        TabButton { objectName: "updatesTab"; text: AccountRules.texts.updates }
        onCurrentIndexChanged: {
            if (currentIndex === 1 && settings.hasAccount)
                settings.macs.load();
            // The switches read their settings each time the tab comes into view.
            if (currentIndex === 2)
                settings.toggles.load();
        }
    }

    StackLayout {
        anchors.fill: parent
        anchors.margins: Look.space.card
        currentIndex: tabs.currentIndex

        // General
        ColumnLayout {
            spacing: Look.space.l
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: AccountRules.texts.showInMenuBar
                    textFormat: Text.PlainText
                    color: Color.ink
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.body
                }
                Switch {
                    objectName: "menuBarToggle"
                    Accessible.name: AccountRules.texts.showInMenuBar
                    checked: LumaroApp.menuBarIcon
                    onToggled: LumaroApp.menuBarIcon = checked
                }
            }
            Text {
                Layout.topMargin: Look.space.m
                text: AccountRules.texts.finder
                textFormat: Text.PlainText
                color: Color.inkSecondary
                font.family: Look.fontFamily
                font.pixelSize: Look.size.bodySmall
                font.weight: Font.DemiBold
            }
            SoftButton {
                objectName: "servicesButton"
                text: AccountRules.texts.shortcutsAndServices
                onClicked: servicesHelp.open()
            }
            Text {
                Layout.fillWidth: true
                text: AccountRules.texts.servicesFooter
                textFormat: Text.PlainText
                color: Color.inkSecondary
                font.family: Look.fontFamily
                font.pixelSize: Look.size.bodySmall
                wrapMode: Text.Wrap
            }
            Item { Layout.fillHeight: true }
        }

        // Account
        ColumnLayout {
            spacing: Look.space.l
            RowLayout {
                visible: !settings.hasAccount
                Layout.fillWidth: true
                Text {
                    objectName: "notSignedIn"
                    Layout.fillWidth: true
                    text: AccountRules.texts.notSignedIn
                    textFormat: Text.PlainText
                    color: Color.ink
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.body
                }
                SoftButton {
                    objectName: "settingsSignIn"
                    text: AccountCards.texts.signIn
                    onClicked: AppModel.session.signIn()
                }
            }
            GridLayout {
                visible: settings.hasAccount
                Layout.fillWidth: true
                columns: 2
                columnSpacing: Look.space.l
                rowSpacing: Look.space.m
                Text {
                    text: AccountRules.texts.signedInAs
                    textFormat: Text.PlainText
                    color: Color.inkSecondary
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.body
                }
                Text {
                    objectName: "signedInAs"
                    Layout.fillWidth: true
                    text: settings.hasAccount ? AccountRules.signedInAs(settings.me) : ""
                    textFormat: Text.PlainText
                    color: Color.ink
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.body
                    elide: Text.ElideRight
                }
                Text {
                    text: AccountRules.texts.largestFile
                    textFormat: Text.PlainText
                    color: Color.inkSecondary
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.body
                }
                Text {
                    objectName: "largestFile"
                    text: settings.hasAccount ? AccountRules.largestFile(settings.me) : ""
                    textFormat: Text.PlainText
                    color: Color.ink
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.body
                }
            }
            MacsList {
                visible: settings.hasAccount
                Layout.fillWidth: true
                Layout.topMargin: Look.space.m
                macs: settings.macs
                showsEmpty: false
                showsActiveNow: false
            }
            RowLayout {
                visible: settings.hasAccount
                SoftButton {
                    objectName: "manageAccount"
                    text: AccountRules.texts.manageAccount
                    onClicked: AccountRules.openAccountPage(settings.me)
                }
                SoftButton {
                    objectName: "settingsSignOut"
                    text: AccountRules.texts.signOut
                    onClicked: AppModel.session.signOut()
                }
            }
            Item { Layout.fillHeight: true }
        }

        // Updates
        ColumnLayout {
            spacing: Look.space.l
            UpdatesSection {
                Layout.fillWidth: true
                toggles: settings.toggles
                titled: false
                showsStatus: false
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: AccountRules.texts.version
                    textFormat: Text.PlainText
                    color: Color.inkSecondary
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.body
                }
                Text {
                    objectName: "versionText"
                    text: AccountRules.versionText
                    textFormat: Text.PlainText
                    color: Color.ink
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.body
                }
            }
            SoftButton {
                objectName: "settingsCheckForUpdates"
                text: AccountRules.texts.checkForUpdates
                onClicked: AppModel.updater.checkForUpdates()
            }
            Item { Layout.fillHeight: true }
        }
    }

    Dialog {
        id: servicesHelp
        objectName: "servicesHelp"
        anchors.centerIn: parent
        contentWidth: 380
        modal: true
        title: AccountRules.texts.shortcutsAndServices
        standardButtons: Dialog.Close
        contentItem: Text {
            objectName: "servicesHelpText"
            text: AccountRules.texts.servicesHelp
            textFormat: Text.PlainText
            color: Color.ink
            font.family: Look.fontFamily
            font.pixelSize: Look.size.body
            wrapMode: Text.Wrap
        }
    }
}
