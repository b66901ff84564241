import QtQuick
import Lumaro.Window

// A number animation on the interface's one ease-out curve.
NumberAnimation {
    easing.type: Easing.BezierSpline
    easing.bezierCurve: Look.easeOut
}
