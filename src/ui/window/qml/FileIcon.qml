import QtQuick
import Lumaro.Window

// The icon of the file's type, at size x size.
Image {
    id: icon
    property url url
    property real size: 32

    width: size
    height: size
    sourceSize.width: size * 2
    sourceSize.height: size * 2
    source: WindowRules.iconSource(url)
    fillMode: Image.Stretch
    smooth: true
    mipmap: true
    asynchronous: true
    Accessible.role: Accessible.Graphic
    Accessible.name: WindowRules.fileName(url)
}
