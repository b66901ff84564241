pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Lumaro.App
import Lumaro.Window
import Lumaro.Account
import Lumaro.Tool

// The page of one tool: header, input files, the options form with the run area, and
// the next steps. The page's model holds every rule; this view lays it out.
Item {
    id: view

    // The last tool of the path; the window makes a new page for another tool.
    property string slug: AppModel.path.length > 0 ? AppModel.path[AppModel.path.length - 1].slug : ""
    readonly property ToolPageModel page: model

    objectName: "toolView"

    ToolPageModel {
        id: model
        slug: view.slug
        width: view.width
    }

    Shortcut {
        sequence: "Ctrl+Return"
        enabled: model.runArea === "ready" && !model.runDisabled
        onActivated: model.run()
    }
    Shortcut {
        sequence: "Ctrl+."
        enabled: model.runArea === "working"
        onActivated: model.cancelRun()
    }

    DropArea {
        id: drop
        objectName: "toolDrop"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onContainsDragChanged: model.dropping = containsDrag
        onDropped: event => {
            if (model.drop(event.urls))
                event.accept(Qt.CopyAction);
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: columns.implicitHeight + 2 * Look.space.l
        clip: true
        ScrollBar.vertical: ScrollBar {}

        GridLayout {
            id: columns
            x: Look.space.l
            y: Look.space.l
            width: scroller.width - 2 * Look.space.l
            columns: model.twoColumns ? 2 : 1
            columnSpacing: Look.space.l
            rowSpacing: Look.space.l

            // Header: the tool's title and description.
            ColumnLayout {
                Layout.columnSpan: columns.columns
                Layout.fillWidth: true
                spacing: 4
                Text {
                    objectName: "toolTitle"
                    text: AppModel.path.length > 0 ? AppModel.path[AppModel.path.length - 1].title : ""
                    textFormat: Text.PlainText
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.barTitle
                    font.weight: Font.Bold
                    color: Color.ink
                }
                Text {
                    Layout.fillWidth: true
                    text: AppModel.path.length > 0 ? AppModel.path[AppModel.path.length - 1].about : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.body
                    color: Color.inkSecondary
                }
            }

            // Input files, their totals and the earlier runs.
            Card {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                ColumnLayout {
                    width: parent.width
                    spacing: 8
                    Text {
                        objectName: "countText"
                        text: model.countText + (model.sizeText.length > 0 ? " · " + model.sizeText : "")
                        textFormat: Text.PlainText
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.body
                        font.weight: Font.DemiBold
                        color: Color.ink
                    }
                    Rectangle {
                        objectName: "dropZone"
                        Layout.fillWidth: true
                        implicitHeight: 56
                        radius: 10
                        visible: model.dropZoneText.length > 0
                        color: model.dropping ? Color.brandTint : Look.tint.white
                        border.color: model.dropping ? Color.brand : Color.stroke
                        Text {
                            anchors.centerIn: parent
                            text: model.dropZoneText
                            textFormat: Text.PlainText
                            font.family: Look.fontFamily
                            font.pixelSize: Look.size.bodySmall
                            color: Color.inkSecondary
                        }
                    }
                    Repeater {
                        model: view.page.inputs
                        delegate: Item {
                            id: row
                            required property url url
                            required property string name
                            required property string details
                            required property string status
                            required property real progress
                            required property string before
                            required property string after
                            Layout.fillWidth: true
                            implicitHeight: 36
                            objectName: "input-" + name
                            Text {
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - statusText.width - 8
                                elide: Text.ElideMiddle
                                text: row.name
                                textFormat: Text.PlainText
                                font.family: Look.fontFamily
                                font.pixelSize: Look.size.body
                                color: Color.ink
                            }
                            Text {
                                id: statusText
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.status === "done" && row.after.length > 0 ? row.before + " → " + row.after
                                    : row.details
                                textFormat: Text.PlainText
                                font.family: Look.fontFamily
                                font.pixelSize: Look.size.caption
                                color: row.status === "failed" ? "#c62828" : Color.inkSecondary
                            }
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: model.hintText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.caption
                        color: Color.inkSecondary
                    }
                    // Earlier runs of this tool, the shown one left out.
                    Repeater {
                        model: view.page.toolJobs
                        delegate: Text {
                            required property var jobId
                            required property string title
                            required property string message
                            objectName: "earlierRun"
                            visible: String(jobId).replace(/[{}]/g, "") !== view.page.shownJob
                            text: title + (message.length > 0 ? " · " + message : "")
                            textFormat: Text.PlainText
                            font.family: Look.fontFamily
                            font.pixelSize: Look.size.caption
                            color: Color.inkSecondary
                        }
                    }
                }
            }

            // Options, run area, progress, results and failures.
            Card {
                objectName: "optionsCard"
                Layout.fillWidth: !model.twoColumns
                Layout.preferredWidth: model.twoColumns ? model.rightColumnWidth : -1
                Layout.alignment: Qt.AlignTop
                ColumnLayout {
                    width: parent.width
                    spacing: 10
                    enabled: model.formEnabled
                    Text {
                        text: model.optionsTitle
                        textFormat: Text.PlainText
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.body
                        font.weight: Font.DemiBold
                        color: Color.ink
                    }
                    Repeater {
                        model: view.page.presetRows
                        delegate: RadioButton {
                            required property string presetId
                            required property string title
                            required property string hint
                            required property bool on
                            required property string trailing
                            Layout.fillWidth: true
                            objectName: "preset-" + presetId
                            checked: on
                            text: title + (trailing.length > 0 ? "   " + trailing : "")
                            ToolTip.visible: hovered && hint.length > 0
                            ToolTip.text: hint
                            onClicked: view.page.setValue(view.page.presetKey, presetId)
                        }
                    }
                    Text {
                        visible: text.length > 0
                        text: model.estimateText
                        textFormat: Text.PlainText
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.bodySmall
                        color: Color.ink
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: model.estimateCaption
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.caption
                        color: Color.inkSecondary
                    }
                    Repeater {
                        model: view.page.optionRows
                        delegate: optionChooser
                    }
                }
                ColumnLayout {
                    id: runArea
                    objectName: "runArea"
                    width: parent.width
                    spacing: 8

                    SignInCard {
                        objectName: "toolSignInCard"
                        // A set width, so that its sentences wrap before the layout
                        // places the button under them.
                        Layout.preferredWidth: runArea.width
                        visible: model.runArea === "signIn"
                        wide: true
                    }
                    UpdateRequiredCard {
                        objectName: "toolUpdateRequiredCard"
                        Layout.preferredWidth: runArea.width
                        visible: model.runArea === "updateRequired"
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: text.length > 0 && model.runArea === "ready"
                        text: model.readyNotice
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.caption
                        color: Color.inkSecondary
                    }
                    Button {
                        objectName: "runButton"
                        Layout.fillWidth: true
                        visible: model.runArea === "ready"
                        enabled: !model.runDisabled
                        text: model.runButtonText
                        onClicked: model.run()
                    }
                    Button {
                        objectName: "editorButton"
                        Layout.fillWidth: true
                        visible: model.runArea === "editorButton"
                        text: model.runButtonText
                        onClicked: model.openEditor()
                    }
                    // Working: status, progress and Cancel.
                    Text {
                        objectName: "statusText"
                        visible: model.runArea === "working"
                        text: model.statusText
                        textFormat: Text.PlainText
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.body
                        color: Color.ink
                    }
                    ProgressBar {
                        Layout.fillWidth: true
                        visible: model.runArea === "working"
                        indeterminate: model.indeterminate
                        value: model.progressFraction
                    }
                    Button {
                        objectName: "cancelButton"
                        visible: model.runArea === "working"
                        text: ToolTexts.cancel
                        onClicked: model.cancelRun()
                    }
                    // Done: the summary and each result.
                    Text {
                        objectName: "doneTitle"
                        visible: model.runArea === "done"
                        text: model.doneTitle
                        textFormat: Text.PlainText
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.cardName
                        font.weight: Font.Bold
                        color: Color.ink
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: model.runArea === "done"
                        text: model.doneSubtitle
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.bodySmall
                        color: Color.inkSecondary
                    }
                    Repeater {
                        model: view.page.runArea === "done" ? view.page.results : []
                        delegate: RowLayout {
                            id: result
                            required property url modelData
                            Layout.fillWidth: true
                            objectName: "result"
                            Text {
                                Layout.fillWidth: true
                                elide: Text.ElideMiddle
                                text: decodeURIComponent(String(result.modelData).split("/").pop())
                                textFormat: Text.PlainText
                                font.family: Look.fontFamily
                                font.pixelSize: Look.size.bodySmall
                                color: Color.ink
                                Drag.active: dragArea.drag.active
                                Drag.dragType: Drag.Automatic
                                Drag.supportedActions: Qt.CopyAction
                                Drag.mimeData: ({ "text/uri-list": String(result.modelData) })
                                MouseArea {
                                    id: dragArea
                                    anchors.fill: parent
                                    drag.target: parent
                                }
                            }
                            Button {
                                objectName: "openResult"
                                text: ToolTexts.open
                                onClicked: view.page.openResult(result.modelData)
                            }
                            Button {
                                objectName: "revealResult"
                                text: ToolTexts.showInFinder
                                onClicked: view.page.revealResult(result.modelData)
                            }
                        }
                    }
                    Button {
                        objectName: "runAgainButton"
                        visible: model.runArea === "done"
                        text: ToolTexts.runAgain
                        onClicked: model.runAgain()
                    }
                    // Failed: the message and Try again.
                    Text {
                        objectName: "failureMessage"
                        Layout.fillWidth: true
                        visible: model.runArea === "failed"
                        text: model.failureMessage
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.body
                        color: "#c62828"
                    }
                    Button {
                        objectName: "tryAgainButton"
                        visible: model.runArea === "failed"
                        text: ToolTexts.tryAgain
                        onClicked: model.tryAgain()
                    }
                    Button {
                        objectName: "runNextButton"
                        visible: model.waitingCount > 0 && model.runArea !== "working"
                        text: ToolTexts.runNext(model.waitingCount)
                        onClicked: model.runNextBatch()
                    }
                }
            }

            // Next steps.
            Card {
                objectName: "nextSteps"
                Layout.columnSpan: columns.columns
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 6
                    Text {
                        text: model.nextStepsHeading
                        textFormat: Text.PlainText
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.body
                        font.weight: Font.DemiBold
                        color: Color.ink
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: view.page.nextStepRows
                            delegate: Button {
                                // The last tool of the path; the window makes a new page for another tool.
    property string slug: AppModel.path.length > 0 ? AppModel.path[AppModel.path.length - 1].slug : ""
                                required property string title
                                required property string why
                                objectName: "nextStep-" + slug
                                text: title
                                ToolTip.visible: hovered && why.length > 0
                                ToolTip.text: why
                                onClicked: view.page.continueWith(slug)
                            }
                        }
                    }
                }
            }
        }
    }

    DelegateChooser {
        id: optionChooser
        role: "kind"
        DelegateChoice {
            roleValue: "radios"
            OptionField {
                id: radios
                Column {
                    Repeater {
                        model: radios.choices
                        delegate: RadioButton {
                            required property var modelData
                            text: modelData.label
                            checked: modelData.on
                            onClicked: view.page.setValue(radios.key, modelData.value)
                        }
                    }
                }
            }
        }
        DelegateChoice {
            roleValue: "menu"
            OptionField {
                id: menu
                ComboBox {
                    width: parent.width
                    textRole: "label"
                    valueRole: "value"
                    model: menu.choices
                    currentIndex: menu.choices.findIndex(choice => choice.on)
                    onActivated: index => view.page.setValue(menu.key, menu.choices[index].value)
                }
            }
        }
        DelegateChoice {
            roleValue: "checkbox"
            OptionField {
                id: check
                showTitle: false
                Switch {
                    text: check.label
                    checked: check.checked
                    onToggled: view.page.setChecked(check.key, checked)
                }
            }
        }
        DelegateChoice {
            roleValue: "range"
            OptionField {
                id: range
                Row {
                    width: parent.width
                    spacing: 8
                    Slider {
                        width: parent.width - shown.width - 8
                        from: range.lower
                        to: range.upper
                        value: range.slider
                        onMoved: view.page.setSliderValue(range.key, value)
                    }
                    Text {
                        id: shown
                        anchors.verticalCenter: parent.verticalCenter
                        text: range.valueText
                        textFormat: Text.PlainText
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.bodySmall
                        color: Color.ink
                    }
                }
            }
        }
        DelegateChoice {
            roleValue: "number"
            OptionField {
                id: number
                TextField {
                    width: parent.width
                    text: number.value
                    onTextEdited: {
                        const cursor = cursorPosition;
                        view.page.setValue(number.key, text);
                        cursorPosition = Math.min(cursor, text.length);
                    }
                }
            }
        }
        DelegateChoice {
            roleValue: "color"
            OptionField {
                id: colour
                Rectangle {
                    width: 44
                    height: 24
                    radius: 6
                    color: colour.color
                    border.color: Color.stroke
                    MouseArea {
                        anchors.fill: parent
                        onClicked: dialog.open()
                    }
                    ColorDialog {
                        id: dialog
                        selectedColor: colour.color
                        onAccepted: view.page.setColorValue(colour.key, selectedColor)
                    }
                }
            }
        }
        DelegateChoice {
            roleValue: "textarea"
            OptionField {
                id: area
                TextArea {
                    width: parent.width
                    implicitHeight: Math.max(72, contentHeight + topPadding + bottomPadding)
                    text: area.value
                    wrapMode: TextEdit.Wrap
                    background: Rectangle {
                        color: Look.tint.white
                        border.color: Color.stroke
                    }
                    onTextChanged: {
                        if (text !== area.value)
                            view.page.setValue(area.key, text);
                    }
                }
            }
        }
        DelegateChoice {
            roleValue: "password"
            OptionField {
                id: secret
                TextField {
                    width: parent.width
                    echoMode: TextInput.Password
                    onTextEdited: view.page.setValue(secret.key, text)
                }
            }
        }
        DelegateChoice {
            OptionField {
                id: plain
                TextField {
                    width: parent.width
                    text: plain.value
                    onTextEdited: view.page.setValue(plain.key, text)
                }
            }
        }
    }

    // A white card with a border around one part of the page.
    component Card: Rectangle {
        default property alias content: inner.data
        implicitHeight: inner.childrenRect.height + 32
        radius: 14
        color: Look.tint.white
        border.color: Color.stroke
        Column {
            id: inner
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
        }
    }

    // One option of the form: its label over its control.
    component OptionField: Column {
        id: field
        default property alias control: holder.data
        required property string key
        required property string kind
        required property string label
        required property bool showLabel
        required property string value
        required property bool checked
        required property var choices
        required property real lower
        required property real upper
        required property real slider
        required property string valueText
        required property string unit
        required property color color
        property bool showTitle: true
        Layout.fillWidth: true
        objectName: "option-" + key
        spacing: 4
        Text {
            visible: field.showTitle && field.showLabel
            text: field.label
            textFormat: Text.PlainText
            font.family: Look.fontFamily
            font.pixelSize: Look.size.bodySmall
            color: Color.ink
        }
        Item {
            id: holder
            width: parent.width
            implicitHeight: childrenRect.height
        }
    }
}
