import QtQuick
import QtQuick.Shapes
import Lumaro.Window

// A dashed rounded-rectangle border drawn inside this item's edge: by default the
// drop zones' 1.5-point line, 5 on and 4 off; each user sets its own where it differs.
Shape {
    id: outline
    property real radius: 0
    property color color: "transparent"
    property real lineWidth: Look.size.dashLine
    // Each dash and gap in points.
    property real dashOn: Look.size.dashOn
    property real dashOff: Look.size.dashOff

    // The stroke's middle runs half a line inside the edge, on a correspondingly
    // smaller corner.
    readonly property real inset: outline.lineWidth / 2
    readonly property real corner: Math.max(0, radius - inset)
    readonly property real rightEdge: width - inset
    readonly property real bottomEdge: height - inset

    Accessible.ignored: true
    // The software renderer paints a shape's path without the clip of the view it lies
    // in: a card scrolled under the top bar would draw its dashes over the bar and the
    // menus, and leave them there. Painted into a layer of its own, the outline is cut
    // with its card and goes with it.
    layer.enabled: GraphicsInfo.api === GraphicsInfo.Software

    ShapePath {
        strokeColor: outline.color
        strokeWidth: outline.lineWidth
        fillColor: "transparent"
        strokeStyle: ShapePath.DashLine
        // The pattern counts in line widths.
        dashPattern: [outline.dashOn / outline.lineWidth, outline.dashOff / outline.lineWidth]
        startX: outline.inset + outline.corner
        startY: outline.inset
        PathLine { x: outline.rightEdge - outline.corner; y: outline.inset }
        PathArc { x: outline.rightEdge; y: outline.inset + outline.corner; radiusX: outline.corner; radiusY: outline.corner }
        PathLine { x: outline.rightEdge; y: outline.bottomEdge - outline.corner }
        PathArc { x: outline.rightEdge - outline.corner; y: outline.bottomEdge; radiusX: outline.corner; radiusY: outline.corner }
        PathLine { x: outline.inset + outline.corner; y: outline.bottomEdge }
        PathArc { x: outline.inset; y: outline.bottomEdge - outline.corner; radiusX: outline.corner; radiusY: outline.corner }
        PathLine { x: outline.inset; y: outline.inset + outline.corner }
        PathArc { x: outline.inset + outline.corner; y: outline.inset; radiusX: outline.corner; radiusY: outline.corner }
    }
}
