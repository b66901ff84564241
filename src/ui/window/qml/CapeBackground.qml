import QtQuick
import QtQuick.Shapes
import Lumaro.Window

// The sidebar's blue ground with a glow and the red cape that sways for ever.
Item {
    id: cape
    clip: true
    // Screenshots and tests stop the sway.
    property bool animated: true
    property real sway

    SequentialAnimation on sway {
        running: cape.animated
        loops: Animation.Infinite
        NumberAnimation {
            from: 0
            to: 1
            duration: Look.duration.sway
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Look.easeInOut
        }
        NumberAnimation {
            from: 1
            to: 0
            duration: Look.duration.sway
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Look.easeInOut
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Look.tint.capeTop }
            GradientStop { position: 0.4; color: Look.tint.capeMiddle }
            GradientStop { position: 1; color: Look.tint.capeBottom }
        }
    }

    Shape {
        x: cape.width - 10 - 140
        y: 20 - 140
        width: 280
        height: 280
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: 140; centerY: 140; centerRadius: 140
                focalX: 140; focalY: 140; focalRadius: 0
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.22) }
                GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0) }
            }
            PathAngleArc { centerX: 140; centerY: 140; radiusX: 140; radiusY: 140; startAngle: 0; sweepAngle: 360 }
        }
    }

    Shape {
        id: redCape
        width: 500
        height: 350
        x: -150
        y: cape.height - height + 170
        readonly property real shear: Math.tan((-1 - 3 * cape.sway) * Math.PI / 180)
        transform: Matrix4x4 {
            // Scaled about the bottom-left corner, then sheared horizontally.
            matrix: Qt.matrix4x4(1 + 0.03 * cape.sway, redCape.shear, 0, -redCape.shear * redCape.height,
                                 0, 1, 0, 0,
                                 0, 0, 1, 0,
                                 0, 0, 0, 1)
        }
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0.41 * 500; y1: 0
                x2: 0.59 * 500; y2: 350
                GradientStop { position: 0; color: Look.tint.redTop }
                GradientStop { position: 0.45; color: Look.tint.redMiddle }
                GradientStop { position: 1; color: Look.tint.redBottom }
            }
            startX: 0; startY: 350
            PathLine { x: 0; y: 0 }
            PathLine { x: 150; y: 0 }
            PathArc { x: 500; y: 350; radiusX: 350; radiusY: 350 }
            PathLine { x: 0; y: 350 }
        }
    }
}
