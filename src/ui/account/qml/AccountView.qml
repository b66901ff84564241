import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.App
import Lumaro.Window
import Lumaro.Account

// The account screen: the account's header with the Macs and the update switches when
// signed in; the sign-in card and the update switches otherwise.
ScrollView {
    id: view
    readonly property var me: AppModel.session.me
    readonly property bool signedIn: AccountRules.showsSignedInFace(AppModel.session.state, me)
    readonly property DevicesModel macs: DevicesModel {
        session: AppModel.session
    }
    readonly property UpdateToggles toggles: UpdateToggles {
        updater: AppModel.updater
    }
    contentWidth: availableWidth

    // The Macs are loaded again whenever the signed-in face comes into view.
    onSignedInChanged: if (signedIn) view.macs.load()
    Component.onCompleted: {
        view.toggles.load();
        if (signedIn)
            view.macs.load();
    }

    ColumnLayout {
        width: view.availableWidth - 56
        x: 28
        y: 26
        spacing: 28

        // Signed in: the header.
        RowLayout {
            id: header
            objectName: "accountHeader"
            visible: view.signedIn
            Layout.fillWidth: true
            spacing: 18
            readonly property bool tight: AccountRules.tight(width)

            Rectangle {
                implicitWidth: 66
                implicitHeight: 66
                radius: 33
                color: "transparent"
                Initials {
                    anchors.fill: parent
                    size: 66
                    me: view.me
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 33
                    color: "transparent"
                    border.width: 3
                    border.color: Look.tint.white
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 5
                Text {
                    objectName: "displayName"
                    Layout.fillWidth: true
                    text: AccountRules.displayName(view.me)
                    textFormat: Text.PlainText
                    color: Color.ink
                    font.family: Look.fontFamily
                    font.pixelSize: 30
                    font.weight: Font.Black
                    font.letterSpacing: -0.6
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "email"
                    visible: AccountRules.hasEmail(view.me)
                    text: AccountRules.email(view.me)
                    textFormat: Text.PlainText
                    color: Color.inkTertiary
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.dropTitle
                }
            }
            SoftButton {
                objectName: "accountPage"
                text: AccountRules.accountLinkLabel(header.tight) + " ↗"
                ToolTip.visible: hovered
                ToolTip.text: AccountRules.accountLinkTooltip()
                hoverEnabled: true
                onClicked: AccountRules.openAccountPage(view.me)
            }
            Button {
                id: signOut
                objectName: "signOut"
                flat: true
                text: AccountRules.texts.signOut
                Accessible.name: text
                leftPadding: Look.space.l
                onClicked: AppModel.session.signOut()
                contentItem: Text {
                    text: signOut.text
                    textFormat: Text.PlainText
                    color: Look.tint.signOut
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.dropTitle
                    font.weight: Font.DemiBold
                }
                background: Item {}
            }
        }

        // Signed in: the two cards side by side.
        RowLayout {
            visible: view.signedIn
            Layout.fillWidth: true
            spacing: 16
            Card {
                Layout.alignment: Qt.AlignTop
                MacsList {
                    objectName: "macsList"
                    width: parent.width
                    macs: view.macs
                }
            }
            Card {
                Layout.alignment: Qt.AlignTop
                UpdatesSection {
                    width: parent.width
                    toggles: view.toggles
                }
            }
        }

        // Signed out.
        ColumnLayout {
            visible: !view.signedIn
            Layout.fillWidth: true
            spacing: 16
            Text {
                objectName: "accountTitle"
                text: AccountRules.texts.accountAndPlan
                textFormat: Text.PlainText
                color: Color.ink
                font.family: Look.fontFamily
                font.pixelSize: 30
                font.weight: Font.Black
                font.letterSpacing: -0.6
            }
            Card {
                Layout.maximumWidth: 520
                SignInCard {
                    objectName: "accountSignIn"
                    width: parent.width
                    wide: false
                }
            }
            Card {
                Layout.maximumWidth: 520
                UpdatesSection {
                    width: parent.width
                    toggles: view.toggles
                }
            }
        }
        Item { implicitHeight: 4 }
    }

    component Card: Item {
        default property alias content: inner.data
        Layout.fillWidth: true
        implicitHeight: inner.childrenRect.height + 40
        CardBackground {
            anchors.fill: parent
            radius: 18
        }
        Item {
            id: inner
            anchors.fill: parent
            anchors.margins: 20
        }
    }
}
