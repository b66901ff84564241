pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Home

// The dark bar at the bottom of the home page while a tool is selected: what a run of
// the tool will do, its presets with their estimates, the limit notice, and the run
// it started. Everything it shows comes from its RunBarModel.
Column {
    id: root
    // A leaving bar is another name, so that the selected tool's bar is the one found.
    objectName: bar.leaving ? "leavingRunBar" : "runBar"
    property string slug
    property bool leaving
    readonly property alias bar: bar

    spacing: 8

    RunBarModel {
        id: bar
        slug: root.slug
        leaving: root.leaving
        engineTools: ToolStyle.engineTools
        nativeSlugs: ToolStyle.nativeSlugs
    }

    Shortcut {
        sequence: bar.runShortcut
        enabled: root.visible && !bar.leaving && bar.state === RunBarModel.Ready
        onActivated: bar.runBatch()
    }
    Shortcut {
        sequence: bar.cancelShortcut
        enabled: root.visible && !bar.leaving && bar.state === RunBarModel.Running
        onActivated: bar.cancel()
    }

    // The limit notice.
    Item {
        objectName: "limitNotice"
        visible: bar.notice !== ""
        width: Math.min(640, root.width)
        height: noticeRow.implicitHeight + 24

        SoftShadow {
            anchors.fill: parent
            radius: 13
            blur: 10
            offsetY: 6
            color: Qt.rgba(RunBarLook.shadow.r, RunBarLook.shadow.g, RunBarLook.shadow.b, 0.16)
        }
        Rectangle {
            anchors.fill: parent
            radius: 13
            color: Color.card
        }
        Rectangle {
            anchors.fill: parent
            radius: 13
            color: Qt.rgba(Color.brand.r, Color.brand.g, Color.brand.b, 0.06)
            border.width: 1
            border.color: Qt.rgba(Color.brand.r, Color.brand.g, Color.brand.b, 0.14)
        }
        Row {
            id: noticeRow
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            Symbol {
                name: "hourglass"
                size: 12
                color: Color.brand
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width - 20
                text: bar.notice
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Color.ink
                font.family: Look.fontFamily
                font.pixelSize: RunBarLook.notice
            }
        }
    }

    // The presets row.
    Item {
        objectName: "presetsRow"
        visible: bar.presetsShown
        width: Math.min(chips.implicitWidth + 12, root.width)
        height: chips.implicitHeight + 12

        SoftShadow {
            anchors.fill: parent
            radius: 14
            blur: 10
            offsetY: 6
            color: Qt.rgba(RunBarLook.shadow.r, RunBarLook.shadow.g, RunBarLook.shadow.b, 0.16)
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: Color.card
        }
        Row {
            id: chips
            x: 6
            y: 6
            spacing: 6

            Repeater {
                model: bar.presets
                delegate: AbstractButton {
                    id: chip
                    required property string presetId
                    required property string name
                    required property string estimate
                    required property int tone
                    required property string hint
                    required property bool selected

                    objectName: "preset-" + presetId
                    focusPolicy: Qt.NoFocus
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 6
                    bottomPadding: 6
                    implicitWidth: Math.max(96, implicitContentWidth + leftPadding + rightPadding)
                    implicitHeight: implicitContentHeight + topPadding + bottomPadding
                    hoverEnabled: true
                    Accessible.role: Accessible.Button
                    Accessible.name: name
                    Accessible.checked: selected
                    ToolTip.visible: hovered && hint !== ""
                    ToolTip.text: hint
                    ToolTip.delay: 600
                    onClicked: bar.pickPreset(presetId)

                    background: Rectangle {
                        radius: 10
                        color: chip.selected ? Color.brand : Color.card
                        border.width: chip.visualFocus ? 2 : 1
                        border.color: chip.selected ? Color.brand : RunBarLook.chipBorder
                    }
                    contentItem: Column {
                        spacing: 1
                        Text {
                            text: chip.name
                            textFormat: Text.PlainText
                            color: chip.selected ? Look.tint.white : Color.ink
                            font.family: Look.fontFamily
                            font.pixelSize: RunBarLook.chipName
                            font.weight: Font.DemiBold
                        }
                        Text {
                            text: chip.estimate
                            textFormat: Text.PlainText
                            color: chip.tone === PresetChips.OnSelected
                                   ? Qt.rgba(1, 1, 1, 0.85)
                                   : chip.tone === PresetChips.NothingToGain ? Color.inkTertiary : RunBarLook.saving
                            font.family: Look.fontFamily
                            font.pixelSize: RunBarLook.chipEstimate
                            font.weight: Font.Medium
                        }
                    }
                }
            }

            AbstractButton {
                id: custom
                objectName: "customChip"
                focusPolicy: Qt.NoFocus
                visible: bar.customShown
                height: parent.height
                leftPadding: 12
                rightPadding: 12
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: bar.customText
                Accessible.checked: bar.customSelected
                ToolTip.visible: hovered
                ToolTip.text: root.label("customTip")
                ToolTip.delay: 600
                onClicked: bar.openToolPage()

                background: Item {
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        visible: bar.customSelected
                        color: Color.brand
                    }
                    DashedOutline {
                        anchors.fill: parent
                        visible: !bar.customSelected
                        radius: 10
                        color: Qt.rgba(Color.brand.r, Color.brand.g, Color.brand.b, 0.35)
                        lineWidth: Look.size.hairline
                        dashOn: Look.size.shortDashOn
                        dashOff: Look.size.shortDashOff
                    }
                }
                contentItem: Text {
                    text: bar.customText
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                    color: bar.customSelected ? Look.tint.white : Color.brand
                    font.family: Look.fontFamily
                    font.pixelSize: RunBarLook.chipName
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    // The main row.
    Item {
        id: main
        objectName: "mainRow"
        width: root.width
        height: Math.max(60, row.implicitHeight + 12)
        onWidthChanged: bar.setWidth(width)
        Component.onCompleted: bar.setWidth(width)

        SoftShadow {
            anchors.fill: parent
            radius: 16
            blur: 17
            offsetY: 14
            color: Qt.rgba(RunBarLook.shadow.r, RunBarLook.shadow.g, RunBarLook.shadow.b, 0.28)
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: RunBarLook.fill
            clip: true

            // The progress line over the bottom edge.
            Rectangle {
                objectName: "progressLine"
                visible: bar.progress >= 0
                x: 10
                y: parent.height - height
                height: 3
                radius: 1.5
                width: (parent.width - 20) * Math.max(0, bar.progress)
                color: Color.brand
                Behavior on width {
                    NumberAnimation { duration: 200 }
                }
            }
        }

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: 6
            anchors.bottomMargin: 6
            spacing: 12

            Rectangle {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                radius: 9
                color: bar.tileColor
                Symbol {
                    anchors.centerIn: parent
                    name: bar.tileSymbol
                    size: RunBarLook.tileSymbol
                    color: Look.tint.white
                    font.weight: Font.DemiBold
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
                spacing: 2
                RowLayout {
                    spacing: 5
                    Layout.fillWidth: true
                    Text {
                        objectName: "barTitle"
                        Layout.fillWidth: countText.text === ""
                        // Layouts place items on whole pixels: a text held to its fractional width
                        // would lose that fraction and be cut although it fits.
                        Layout.preferredWidth: Math.ceil(implicitWidth)
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                        text: bar.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Look.tint.white
                        font.family: Look.fontFamily
                        font.pixelSize: RunBarLook.title
                        font.weight: Font.DemiBold
                    }
                    Text {
                        id: countText
                        objectName: "barCount"
                        visible: text !== ""
                        text: bar.countText
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.55)
                        font.family: Look.fontFamily
                        font.pixelSize: RunBarLook.title
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }
                // A done run that went on without some files says first how many failed;
                // the rest of the line gives way to it.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 5
                    Symbol {
                        Layout.alignment: Qt.AlignTop
                        visible: bar.failures !== ""
                        name: "exclamationmark.triangle.fill"
                        size: RunBarLook.subtitle
                        color: RunBarLook.failed
                    }
                    Text {
                        objectName: "barFailures"
                        Layout.alignment: Qt.AlignTop
                        visible: text !== ""
                        Layout.preferredWidth: Math.ceil(implicitWidth)
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                        text: bar.failures
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        color: RunBarLook.failed
                        font.family: Look.fontFamily
                        font.pixelSize: RunBarLook.subtitle
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "barSubtitle"
                        Layout.fillWidth: true
                        text: bar.subtitle
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        maximumLineCount: bar.subtitleLines
                        color: Qt.rgba(1, 1, 1, 0.62)
                        font.family: Look.fontFamily
                        font.pixelSize: RunBarLook.subtitle
                    }
                }
            }

            BusyIndicator {
                objectName: "barSpinner"
                visible: bar.spinner
                running: visible
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                palette.dark: Look.tint.white
            }
            Text {
                objectName: "barPercent"
                visible: bar.percent !== ""
                text: bar.percent
                textFormat: Text.PlainText
                color: Look.tint.white
                font.family: Look.fontFamily
                font.pixelSize: RunBarLook.percent
                font.weight: Font.DemiBold
            }

            // After a failure: the tools that may repair the files, before Try again.
            Repeater {
                model: bar.recoveryTools
                delegate: BarButton {
                    required property var modelData
                    objectName: "recovery-" + modelData.slug
                    text: modelData.title
                    fill: RunBarLook.light
                    onClicked: bar.pickRecoveryTool(modelData.slug)
                }
            }

            Repeater {
                model: bar.controls
                delegate: BarButton {
                    required property string modelData
                    objectName: "bar-" + modelData
                    visible: modelData !== "recovery"
                    text: root.textOf(modelData)
                    hint: modelData === "run" ? bar.runHint : modelData === "cancel" ? bar.cancelHint : ""
                    arrow: modelData === "continue" || modelData === "runNext"
                    symbol: modelData === "reveal" && bar.revealAsSymbol ? "folder" : ""
                    fill: root.fillOf(modelData)
                    ToolTip.text: modelData === "reveal" ? root.label("reveal")
                                  : modelData === "continue" ? root.label("continueTip") : ""
                    onClicked: root.act(modelData)
                }
            }
        }
    }

    function textOf(control) {
        switch (control) {
        case "signIn": return bar.signInText
        case "continue": return bar.continueText
        case "runNext": return bar.runNextText
        default: return root.label(control)
        }
    }

    function label(key: string): string {
        return bar.labels[key] ?? ""
    }

    function fillOf(control) {
        switch (control) {
        case "run":
        case "signIn":
        case "runNext":
        case "ok": return Color.brand
        case "continue": return Color.success
        default: return RunBarLook.light
        }
    }

    function act(control) {
        switch (control) {
        case "options": bar.openToolPage(); break
        case "run": bar.runBatch(); break
        case "signIn": bar.signIn(); break
        case "cancel": bar.cancel(); break
        case "reveal": bar.reveal(); break
        case "open": bar.openResults(); break
        case "continue": bar.continueWithResults(); break
        case "runNext": bar.runNext(); break
        case "ok": bar.dismiss(); break
        case "retry": bar.retry(); break
        }
    }
}
