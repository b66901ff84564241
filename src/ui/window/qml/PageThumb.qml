import QtQuick
import Lumaro.Window

// A file's first page or frame in a small rounded box, its type icon until the
// thumbnail arrives (and for files without one), and the extension badge.
Item {
    id: thumb
    property url url
    readonly property string badge: WindowRules.badgeText(url)

    width: Look.size.thumbWidth
    height: Look.size.thumbHeight
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: Look.radius.thumb
        color: Color.page
    }
    Image {
        anchors.fill: parent
        anchors.margins: 4
        visible: !picture.shown
        source: WindowRules.iconSource(thumb.url)
        sourceSize.width: thumb.width * 2
        sourceSize.height: thumb.height * 2
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        smooth: true
    }
    Image {
        id: picture
        readonly property bool shown: status === Image.Ready && implicitWidth > 1
        anchors.fill: parent
        visible: shown
        source: WindowRules.thumbnailSource(thumb.url)
        sourceSize.width: thumb.width * 2
        sourceSize.height: thumb.height * 2
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        clip: true
        smooth: true
    }
    Rectangle {
        visible: thumb.badge.length > 0
        x: 2
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4
        width: badgeText.implicitWidth + 6
        height: badgeText.implicitHeight + 2
        radius: Look.radius.badge
        color: WindowRules.badgeColor(thumb.url)
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: thumb.badge
            textFormat: Text.PlainText
            color: Look.tint.white
            font.family: Look.fontFamily
            font.pixelSize: thumb.width > 40 ? Look.size.badgeLarge : Look.size.badgeSmall
            font.weight: Font.ExtraBold
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: Look.radius.thumb
        color: "transparent"
        border.width: 1
        border.color: Color.stroke
    }
}
