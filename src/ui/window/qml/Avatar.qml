import QtQuick
import QtQuick.Controls.Basic
import Lumaro.App
import Lumaro.Window

// The account at the end of the top bar: its initials once signed in, else "Sign in".
Item {
    id: avatar
    property real size: Look.size.avatar
    readonly property var session: AppModel.session
    readonly property bool showsAccount: session.state === WindowRules.SignedIn && session.me !== null
                                         && session.me !== undefined

    implicitWidth: showsAccount ? size : signIn.implicitWidth
    implicitHeight: size

    AbstractButton {
        id: accountButton
        objectName: "avatarButton"
        visible: avatar.showsAccount
        width: avatar.size
        height: avatar.size
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: WindowRules.texts.profile
        ToolTip.visible: hovered && ToolTip.text.length > 0
        ToolTip.text: avatar.showsAccount ? (avatar.session.me.user.email ?? "") : ""
        onClicked: AppModel.profileOpen = !AppModel.profileOpen
        contentItem: Initials {
            me: avatar.showsAccount ? avatar.session.me : null
            size: avatar.size
        }
        background: Rectangle {
            x: -3
            y: -3
            width: avatar.size + 6
            height: avatar.size + 6
            radius: width / 2
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(Color.brand.r, Color.brand.g, Color.brand.b,
                                  AppModel.profileOpen || accountButton.visualFocus ? 0.3 : 0)
        }
    }

    AbstractButton {
        id: signIn
        objectName: "signInButton"
        visible: !avatar.showsAccount
        height: avatar.size
        anchors.right: parent.right
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        leftPadding: 12
        rightPadding: 12
        text: avatar.session.state === WindowRules.SigningIn ? WindowRules.texts.waitingForBrowser
                                                             : WindowRules.texts.signIn
        Accessible.role: Accessible.Button
        Accessible.name: text
        ToolTip.visible: hovered
        ToolTip.text: WindowRules.signInTooltip()
        onClicked: avatar.session.signIn()
        contentItem: Text {
            text: signIn.text
            textFormat: Text.PlainText
            color: Look.tint.white
            font.family: Look.fontFamily
            font.pixelSize: Look.size.signIn
            font.weight: Font.DemiBold
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: height / 2
            color: Color.brand
            border.width: signIn.visualFocus ? 2 : 0
            border.color: Color.brandDeep
        }
    }
}
