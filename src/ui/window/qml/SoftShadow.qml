pragma ComponentBehavior: Bound
import QtQuick

// A soft shadow of a rounded rectangle as large as this item, for shapes that lie over
// it. The blur is a stack of rounded rectangles, each a little wider than the one
// before, so that their summed opacity falls off evenly from `blur` inside the edge to
// `blur` outside it. It needs no shader, so every scene graph backend draws it, the
// software one included.
Item {
    id: shadow
    property real radius: 0
    property real blur: 0
    property color color: "transparent"
    property real offsetX: 0
    property real offsetY: 0
    // Rings of the stack: one per point of blur, up to a dozen; more show no difference.
    readonly property int rings: Math.min(12, Math.max(1, Math.ceil(blur)))
    // The opacity of one ring such that all of them over each other reach `color`'s.
    readonly property real ringAlpha: 1 - Math.pow(1 - color.a, 1 / rings)

    visible: color.a > 0
    Accessible.ignored: true

    Repeater {
        model: shadow.rings
        delegate: Rectangle {
            required property int index
            // From `blur` inside the edge to `blur` outside it.
            readonly property real spread: shadow.blur * (2 * (index + 0.5) / shadow.rings - 1)
            x: shadow.offsetX - spread
            y: shadow.offsetY - spread
            width: Math.max(0, shadow.width + 2 * spread)
            height: Math.max(0, shadow.height + 2 * spread)
            radius: Math.max(0, shadow.radius + spread)
            color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b, shadow.ringAlpha)
            antialiasing: true
        }
    }
}
