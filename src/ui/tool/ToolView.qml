pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Lumaro.App
import Lumaro.Shell
import Lumaro.Window
import Lumaro.Account
import Lumaro.Tool

// The page of one tool: header, input files, the options form with the run area, and
// the next steps. The page's model holds every rule; this view lays it out.
Item {
    id: view

    // The last tool of the path; the window makes a new page for another tool.
    property string slug: AppModel.path.length > 0 ? AppModel.path[AppModel.path.length - 1].slug : ""
    readonly property ToolPageModel page: pageModel
    readonly property var tool: AppModel.path.length > 0 ? AppModel.path[AppModel.path.length - 1] : null

    objectName: "toolView"

    ToolPageModel {
        id: pageModel
        slug: view.slug
        width: view.width
    }

    // Each shortcut only while its button shows and takes clicks.
    Shortcut {
        sequence: Shortcuts.sequence("run")
        enabled: runButton.visible && runButton.enabled
        onActivated: pageModel.run()
    }
    Shortcut {
        sequence: Shortcuts.sequence("cancelRun")
        enabled: cancelButton.visible
        onActivated: pageModel.cancelRun()
    }

    DropArea {
        id: drop
        objectName: "toolDrop"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onContainsDragChanged: pageModel.dropping = containsDrag
        onDropped: event => {
            if (pageModel.drop(event.urls))
                event.accept(Qt.CopyAction);
        }
    }

    Flickable {
        id: scroller
        objectName: "toolScroller"
        anchors.fill: parent
        contentHeight: columns.implicitHeight + 2 * Look.space.l
        clip: true
        ScrollBar.vertical: ScrollBar {}

        GridLayout {
            id: columns
            x: Look.space.l
            y: Look.space.l
            width: scroller.width - 2 * Look.space.l
            columns: pageModel.twoColumns ? 2 : 1
            columnSpacing: Look.space.l
            rowSpacing: Look.space.l

            // Header: the tool's tile, its title with where it runs, and its description.
            RowLayout {
                Layout.row: 0
                Layout.column: 0
                Layout.columnSpan: columns.columns
                Layout.fillWidth: true
                spacing: 18
                ToolTile {
                    objectName: "toolHeaderTile"
                    Layout.alignment: Qt.AlignVCenter
                    tool: view.tool
                    size: 62
                    glow: true
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Text {
                            objectName: "toolTitle"
                            Layout.fillWidth: implicitWidth > parent.width - modePill.implicitWidth - 12
                            text: view.tool ? view.tool.title : ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Look.fontFamily
                            font.pixelSize: 32
                            font.weight: Font.Black
                            font.letterSpacing: -0.8
                            color: Color.ink
                        }
                        ModePill {
                            id: modePill
                            objectName: "toolModePill"
                            Layout.alignment: Qt.AlignVCenter
                            // Read again when the engine's or the native tools change.
                            mode: ToolStyle.engineTools.length >= 0 && ToolStyle.nativeSlugs.length >= 0
                                  ? ToolStyle.modeForTool(view.tool) : ToolStyle.Server
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: view.tool ? view.tool.about : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Look.fontFamily
                        font.pixelSize: 14
                        color: ToolLook.aboutText
                    }
                }
            }

            // Two columns: the files and the earlier runs on the left, the options and the
            // next steps on the right. One column: files, options, earlier runs, next steps.
            ColumnLayout {
                Layout.row: 1
                Layout.column: 0
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: Look.space.l
                // A tool that makes a new file from its settings, or an editor that takes none.
                Card {
                    objectName: "nothingToAdd"
                    Layout.fillWidth: true
                    visible: pageModel.inputArea !== "fileList"
                    ColumnLayout {
                        width: parent.width
                        spacing: pageModel.inputArea === "editorCard" ? 14 : 8
                        Text {
                            Layout.fillWidth: true
                            text: pageModel.inputArea === "editorCard" ? ToolTexts.visualEditor : ToolTexts.nothingToAdd
                            textFormat: Text.PlainText
                            font.family: Look.fontFamily
                            font.pixelSize: 15
                            font.weight: Font.Bold
                            color: Color.ink
                        }
                        Text {
                            Layout.fillWidth: true
                            text: pageModel.inputArea === "editorCard" ? ToolTexts.visualEditorBody
                                : ToolTexts.nothingToAddBody
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: Look.fontFamily
                            font.pixelSize: 14
                            color: Color.inkSecondary
                        }
                        BrandButton {
                            objectName: "editorCardButton"
                            Layout.maximumWidth: 260
                            Layout.fillWidth: true
                            Layout.preferredHeight: 44
                            radius: 13
                            visible: pageModel.inputArea === "editorCard"
                            text: pageModel.editorButtonText
                            onClicked: pageModel.openEditor()
                        }
                    }
                }
                Card {
                    objectName: "inputArea"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    visible: pageModel.inputArea === "fileList"
                    ColumnLayout {
                        width: parent.width
                        spacing: 8
                        // The header: how many files, their size and pages, and a hint.
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.leftMargin: 2
                            Layout.rightMargin: 2
                            spacing: 8
                            Text {
                                objectName: "countText"
                                Layout.alignment: Qt.AlignBaseline
                                text: pageModel.countText
                                textFormat: Text.PlainText
                                font.family: Look.fontFamily
                                font.pixelSize: 15
                                font.weight: Font.Bold
                                color: Color.ink
                            }
                            Text {
                                objectName: "sizeText"
                                Layout.alignment: Qt.AlignBaseline
                                visible: text.length > 0
                                text: pageModel.sizeText
                                textFormat: Text.PlainText
                                font.family: Look.fontFamily
                                font.pixelSize: 13
                                color: Color.inkFaint
                            }
                            Item {
                                Layout.fillWidth: true
                            }
                            Text {
                                objectName: "hintText"
                                Layout.alignment: Qt.AlignBaseline
                                text: pageModel.hintText
                                textFormat: Text.PlainText
                                font.family: Look.fontFamily
                                font.pixelSize: 12
                                color: Color.inkFaint
                            }
                        }
                        // Files wait beyond what one run takes.
                        RowLayout {
                            Layout.fillWidth: true
                            visible: pageModel.overLimitText.length > 0
                            spacing: 6
                            Symbol {
                                name: "hourglass"
                                size: 12
                                font.weight: Font.DemiBold
                                color: Color.brand
                            }
                            Text {
                                objectName: "overLimit"
                                Layout.fillWidth: true
                                text: pageModel.overLimitText
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: Look.fontFamily
                                font.pixelSize: 13
                                color: Color.ink
                            }
                        }
                        Repeater {
                            id: inputRows
                            model: view.page.inputs
                            delegate: FileStatusRow {
                                required property int index
                                Layout.fillWidth: true
                                canMove: view.page.canMove
                                onMove: step => view.page.moveInput(index, step)
                                onRemove: view.page.removeInput(url)
                                onReveal: view.page.revealResult(url)
                            }
                        }
                        // The add button, which is also where files are dropped.
                        Button {
                            id: addButton
                            objectName: "addFiles"
                            Layout.fillWidth: true
                            implicitHeight: inputRows.count > 0 ? 52 : 120
                            visible: pageModel.addShown
                            text: pageModel.dropZoneText
                            Accessible.name: text
                            ToolTip.visible: hovered && pageModel.acceptedText.length > 0
                            ToolTip.text: pageModel.acceptedText
                            onClicked: pageModel.chooseFiles()
                            contentItem: RowLayout {
                                spacing: 8
                                Item {
                                    Layout.fillWidth: true
                                }
                                Symbol {
                                    name: "plus"
                                    size: 13
                                    font.weight: Font.DemiBold
                                    color: Color.inkSecondary
                                }
                                Text {
                                    text: addButton.text
                                    textFormat: Text.PlainText
                                    font.family: Look.fontFamily
                                    font.pixelSize: 14
                                    font.weight: Font.Medium
                                    color: Color.inkSecondary
                                }
                                Item {
                                    Layout.fillWidth: true
                                }
                            }
                            background: Rectangle {
                                radius: 12
                                color: pageModel.dropping ? Color.brandTint : ToolLook.dropFill
                                DashedOutline {
                                    anchors.fill: parent
                                    radius: 12
                                    color: pageModel.dropping ? Color.brand : ToolLook.dropBorder
                                }
                            }
                        }
                    }
                }
                EarlierRuns {
                    objectName: "earlierRuns"
                    Layout.fillWidth: true
                    page: view.page
                    visible: pageModel.twoColumns && pageModel.earlierCount > 0
                }
            }
            ColumnLayout {
                Layout.row: pageModel.twoColumns ? 1 : 2
                Layout.column: pageModel.twoColumns ? 1 : 0
                Layout.fillWidth: !pageModel.twoColumns
                Layout.preferredWidth: pageModel.twoColumns ? pageModel.rightColumnWidth : -1
                Layout.alignment: Qt.AlignTop
                spacing: Look.space.l
                // Options, run area, progress, results and failures.
                Card {
                    objectName: "optionsCard"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    ColumnLayout {
                        width: parent.width
                        spacing: 10
                        enabled: pageModel.formEnabled
                        Text {
                            text: pageModel.optionsTitle
                            textFormat: Text.PlainText
                            font.family: Look.fontFamily
                            font.pixelSize: Look.size.body
                            font.weight: Font.DemiBold
                            color: Color.ink
                        }
                        Repeater {
                            model: view.page.presetRows
                            delegate: RadioRow {
                                id: presetRow
                                required property var model
                                Layout.fillWidth: true
                                objectName: "preset-" + model.presetId
                                title: model.title
                                hint: model.hint
                                on: model.on
                                trailing: model.trailing
                                trailingColor: model.saving ? ToolLook.doneText : Color.inkTertiary
                                onPicked: view.page.setValue(view.page.presetKey, presetRow.model.presetId)
                            }
                        }
                        // The chosen preset's estimate, and how far to trust it.
                        ColumnLayout {
                            Layout.fillWidth: true
                            visible: pageModel.estimateText.length > 0
                            spacing: 2
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 6
                                Symbol {
                                    name: "scalemass"
                                    size: 12
                                    color: Color.brand
                                }
                                Text {
                                    objectName: "estimateText"
                                    Layout.fillWidth: true
                                    text: pageModel.estimateText
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.family: Look.fontFamily
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    color: Color.ink
                                }
                            }
                            Text {
                                Layout.fillWidth: true
                                visible: text.length > 0
                                text: pageModel.estimateCaption
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: Look.fontFamily
                                font.pixelSize: Look.size.captionLarge
                                color: Color.inkTertiary
                            }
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
                            visible: pageModel.runArea === "signIn"
                            wide: true
                        }
                        UpdateRequiredCard {
                            objectName: "toolUpdateRequiredCard"
                            Layout.preferredWidth: runArea.width
                            visible: pageModel.runArea === "updateRequired"
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: text.length > 0 && pageModel.runArea === "ready"
                            text: pageModel.readyNotice
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: Look.fontFamily
                            font.pixelSize: Look.size.caption
                            color: Color.inkSecondary
                        }
                        BrandButton {
                            id: runButton
                            objectName: "runButton"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 50
                            radius: 13
                            visible: pageModel.runArea === "ready"
                            enabled: !pageModel.runDisabled
                            text: pageModel.runButtonText
                            onClicked: pageModel.run()
                            contentItem: Item {
                                Row {
                                    anchors.centerIn: parent
                                    spacing: 8
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: runButton.text
                                        textFormat: Text.PlainText
                                        color: Look.tint.white
                                        font.family: Look.fontFamily
                                        font.pixelSize: Look.size.brandButton
                                        font.weight: Font.DemiBold
                                    }
                                    // The shortcut as the desktop writes it.
                                    Text {
                                        objectName: "runHint"
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: Shortcuts.nativeText("run")
                                        textFormat: Text.PlainText
                                        color: Look.tint.white
                                        opacity: 0.7
                                        font.family: Look.fontFamily
                                        font.pixelSize: 12
                                    }
                                }
                            }
                        }
                        BrandButton {
                            objectName: "editorButton"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 50
                            radius: 13
                            visible: pageModel.runArea === "editorButton"
                            text: pageModel.editorButtonText
                            onClicked: pageModel.openEditor()
                        }
                        // Working: status and percentage, the bar, and Cancel at the end.
                        Rectangle {
                            objectName: "workingCard"
                            Layout.fillWidth: true
                            visible: pageModel.runArea === "working"
                            implicitHeight: working.implicitHeight + 28
                            radius: 13
                            color: ToolLook.workingFill
                            border.color: ToolLook.workingBorder
                            ColumnLayout {
                                id: working
                                x: 14
                                y: 14
                                width: parent.width - 28
                                spacing: 10
                                RowLayout {
                                    Layout.fillWidth: true
                                    Text {
                                        objectName: "statusText"
                                        Layout.fillWidth: true
                                        text: pageModel.statusText
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font.family: Look.fontFamily
                                        font.pixelSize: 13
                                        font.weight: Font.DemiBold
                                        color: Color.ink
                                    }
                                    Text {
                                        objectName: "percentText"
                                        visible: text.length > 0
                                        text: pageModel.percentText
                                        textFormat: Text.PlainText
                                        font.family: Look.fontFamily
                                        font.pixelSize: 13
                                        font.weight: Font.Bold
                                        color: Color.brand
                                    }
                                }
                                Item {
                                    id: bar
                                    objectName: "progressBar"
                                    Layout.fillWidth: true
                                    implicitHeight: 10
                                    Rectangle {
                                        anchors.fill: parent
                                        visible: !pageModel.indeterminate
                                        radius: height / 2
                                        color: ToolLook.workingBorder
                                        Rectangle {
                                            objectName: "progressFill"
                                            height: parent.height
                                            radius: height / 2
                                            width: Math.max(Math.max(pageModel.progressFraction, 0.02) * bar.width, 10)
                                            gradient: Gradient {
                                                orientation: Gradient.Horizontal
                                                GradientStop {
                                                    position: 0
                                                    color: Color.brand
                                                }
                                                GradientStop {
                                                    position: 1
                                                    color: ToolLook.barEnd
                                                }
                                            }
                                            Behavior on width {
                                                NumberAnimation {
                                                    duration: 250
                                                }
                                            }
                                        }
                                    }
                                    ProgressBar {
                                        anchors.fill: parent
                                        visible: pageModel.indeterminate
                                        indeterminate: true
                                        palette.dark: Color.brand
                                    }
                                }
                                Button {
                                    id: cancelButton
                                    objectName: "cancelButton"
                                    Layout.alignment: Qt.AlignRight
                                    visible: pageModel.runArea === "working"
                                    flat: true
                                    padding: 0
                                    text: ToolTexts.cancel
                                    Accessible.name: text
                                    contentItem: Text {
                                        text: cancelButton.text
                                        textFormat: Text.PlainText
                                        font.family: Look.fontFamily
                                        font.pixelSize: 12
                                        font.weight: Font.Medium
                                        color: Color.inkTertiary
                                    }
                                    background: null
                                    onClicked: pageModel.cancelRun()
                                }
                            }
                        }
                        // Done: the green summary, which can be dragged out of the window
                        // as the run's result.
                        Rectangle {
                            id: doneCard
                            objectName: "doneCard"
                            Layout.fillWidth: true
                            visible: pageModel.runArea === "done"
                            implicitHeight: summary.implicitHeight + 28
                            radius: 13
                            color: ToolLook.summaryFill
                            Drag.active: cardDrag.active
                            Drag.dragType: Drag.Automatic
                            Drag.supportedActions: Qt.CopyAction
                            Drag.mimeData: String(pageModel.dragFile).length > 0
                                ? { "text/uri-list": String(pageModel.dragFile) } : {}
                            DragHandler {
                                id: cardDrag
                                target: null
                            }
                            RowLayout {
                                id: summary
                                x: 14
                                y: 14
                                width: parent.width - 28
                                spacing: 12
                                Rectangle {
                                    Layout.preferredWidth: 40
                                    Layout.preferredHeight: 40
                                    radius: 20
                                    color: Color.success
                                    Symbol {
                                        anchors.centerIn: parent
                                        name: "checkmark"
                                        size: 17
                                        font.weight: Font.Black
                                        color: Look.tint.white
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text {
                                        objectName: "doneTitle"
                                        Layout.fillWidth: true
                                        text: pageModel.doneTitle
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font.family: Look.fontFamily
                                        font.pixelSize: 16
                                        font.weight: Font.Bold
                                        color: ToolLook.summaryText
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        text: pageModel.doneSubtitle
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                        font.family: Look.fontFamily
                                        font.pixelSize: 13
                                        color: ToolLook.summaryText
                                    }
                                }
                            }
                        }
                        // One pair for all the results, in equal halves; a lone button
                        // fills the row.
                        RowLayout {
                            objectName: "resultButtons"
                            Layout.fillWidth: true
                            visible: pageModel.runArea === "done"
                            spacing: 8
                            SoftButton {
                                objectName: "openResult"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                visible: !pageModel.resultsKeptOnly
                                fill: Color.ink
                                fg: Look.tint.white
                                text: ToolTexts.open
                                onClicked: pageModel.openResults()
                            }
                            SoftButton {
                                objectName: "revealResult"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                fill: Color.fillLight
                                fg: Color.ink
                                text: ToolTexts.showInFinder
                                onClicked: pageModel.revealResults()
                            }
                        }
                        // The files that wait beyond the per-run limit, next.
                        SoftButton {
                            id: runNextButton
                            objectName: "runNextButton"
                            Layout.fillWidth: true
                            visible: pageModel.runNextShown
                            fill: Color.brand
                            fg: Look.tint.white
                            text: pageModel.runNextText
                            onClicked: pageModel.runNextBatch()
                            contentItem: Item {
                                implicitWidth: children[0].implicitWidth
                                implicitHeight: children[0].implicitHeight
                                Row {
                                    anchors.centerIn: parent
                                    spacing: 6
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: runNextButton.text
                                        textFormat: Text.PlainText
                                        color: runNextButton.fg
                                        font.family: Look.fontFamily
                                        font.pixelSize: Look.size.body
                                        font.weight: Font.DemiBold
                                    }
                                    Symbol {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: "arrow.right"
                                        size: 11
                                        font.weight: Font.Bold
                                        color: runNextButton.fg
                                    }
                                }
                            }
                        }
                        // Back to the options for another run: a brand-coloured word.
                        Button {
                            id: runAgainButton
                            objectName: "runAgainButton"
                            Layout.maximumWidth: runArea.width
                            visible: pageModel.runArea === "done"
                            flat: true
                            padding: 0
                            text: pageModel.runAgainText
                            Accessible.name: text
                            contentItem: Text {
                                text: runAgainButton.text
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: Look.fontFamily
                                font.pixelSize: 12
                                font.weight: Font.Medium
                                color: Color.brand
                            }
                            background: null
                            onClicked: pageModel.runAgain()
                        }
                        // Failed: the message as it came, and Try again.
                        Rectangle {
                            Layout.fillWidth: true
                            visible: pageModel.runArea === "failed"
                            implicitHeight: failure.implicitHeight + 28
                            radius: 13
                            color: ToolLook.failureFill
                            RowLayout {
                                id: failure
                                x: 14
                                y: 14
                                width: parent.width - 28
                                spacing: 10
                                Symbol {
                                    Layout.alignment: Qt.AlignTop
                                    name: "exclamationmark.triangle.fill"
                                    size: 14
                                    color: ToolLook.orange
                                }
                                Text {
                                    objectName: "failureMessage"
                                    Layout.fillWidth: true
                                    text: pageModel.failureMessage
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.family: Look.fontFamily
                                    font.pixelSize: 13
                                    color: Color.ink
                                }
                            }
                        }
                        SoftButton {
                            objectName: "tryAgainButton"
                            visible: pageModel.runArea === "failed"
                            fill: Color.fillLight
                            fg: Color.ink
                            text: ToolTexts.tryAgain
                            onClicked: pageModel.tryAgain()
                        }
                    }
                }
                EarlierRuns {
                    objectName: "earlierRunsBelow"
                    Layout.fillWidth: true
                    page: view.page
                    visible: !pageModel.twoColumns && pageModel.earlierCount > 0
                }
                // Next steps, on the page's own grey rather than a white card.
                Rectangle {
                    objectName: "nextSteps"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    visible: nextRows.count > 0
                    implicitHeight: nextColumn.implicitHeight + 32
                    radius: 18
                    color: Color.page
                    border.color: Color.fill
                    ColumnLayout {
                        id: nextColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 8
                        Text {
                            objectName: "nextStepsHeading"
                            Layout.leftMargin: 2
                            Layout.rightMargin: 2
                            Layout.bottomMargin: 2
                            text: pageModel.nextStepsHeading
                            textFormat: Text.PlainText
                            font.family: Look.fontFamily
                            font.pixelSize: 11
                            font.weight: Font.Bold
                            font.letterSpacing: 0.9
                            font.capitalization: Font.AllUppercase
                            color: Color.inkFaint
                        }
                        Repeater {
                            id: nextRows
                            model: view.page.nextStepRows
                            delegate: NextRow {
                                Layout.fillWidth: true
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
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: radios.choices
                        delegate: RadioRow {
                            required property var modelData
                            width: parent.width
                            objectName: "choice-" + modelData.value
                            title: modelData.label
                            hint: modelData.hint
                            on: modelData.on
                            onPicked: view.page.setValue(radios.key, modelData.value)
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

    // Earlier runs of this tool, the shown one left out. The page places it under the
    // files in two columns and under the options in one.
    component EarlierRuns: Card {
        id: earlierCard
        required property ToolPageModel page
        RowLayout {
            width: parent.width
            Text {
                Layout.fillWidth: true
                text: ToolTexts.earlierRuns.toUpperCase()
                textFormat: Text.PlainText
                font.family: Look.fontFamily
                font.pixelSize: 11
                font.weight: Font.Bold
                font.letterSpacing: 0.9
                color: Color.inkFaint
            }
            Button {
                objectName: "clearEarlier"
                visible: earlierCard.page.earlierHasFinished
                flat: true
                text: ToolTexts.clear
                Accessible.name: text
                contentItem: Text {
                    text: ToolTexts.clear
                    textFormat: Text.PlainText
                    font.family: Look.fontFamily
                    font.pixelSize: 12
                    color: Color.brand
                }
                background: null
                onClicked: earlierCard.page.clearFinished()
            }
        }
        Repeater {
            model: earlierCard.page.toolJobs
            delegate: JobRow {
                required property var model
                width: parent ? parent.width : 0
                job: model
                actions: earlierCard.page
                visible: earlierCard.page.earlierShown.indexOf(String(model.jobId)) >= 0
            }
        }
        Button {
            objectName: "seeAllInRecent"
            visible: earlierCard.page.earlierLeadsToRecent
            flat: true
            text: ToolTexts.seeAllInRecent(earlierCard.page.earlierCount)
            Accessible.name: text
            contentItem: Text {
                text: ToolTexts.seeAllInRecent(earlierCard.page.earlierCount) + "  " + Look.glyph("arrow.right")
                textFormat: Text.PlainText
                font.family: Look.fontFamily
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Color.brand
            }
            background: null
            onClicked: earlierCard.page.seeAllInRecent()
        }
    }

    // One suggested tool: its tile, title and why, and an arrow that leans on hover.
    component NextRow: AbstractButton {
        id: nextRow
        required property string slug
        required property string title
        required property string why
        required property var tool

        objectName: "nextStep-" + slug
        hoverEnabled: true
        leftPadding: 10
        rightPadding: 10
        topPadding: 9
        bottomPadding: 9
        Accessible.name: title
        Accessible.description: why

        background: Rectangle {
            radius: 12
            color: ToolLook.rowFill
            border.color: nextRow.hovered ? ToolLook.nextHoverBorder : Color.stroke
            Behavior on border.color {
                ColorAnimation {
                    duration: 160
                    easing.type: Easing.OutQuad
                }
            }
        }
        contentItem: RowLayout {
            spacing: 12
            ToolTile {
                tool: nextRow.tool
                size: 32
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Text {
                    Layout.fillWidth: true
                    text: nextRow.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Look.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Color.ink
                }
                Text {
                    Layout.fillWidth: true
                    text: nextRow.why
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Look.fontFamily
                    font.pixelSize: 12
                    color: Color.inkTertiary
                }
            }
            Symbol {
                name: "arrow.right"
                size: 11
                font.weight: Font.DemiBold
                color: Color.inkFaint
                transform: Translate {
                    x: nextRow.hovered ? 2 : 0
                    Behavior on x {
                        NumberAnimation {
                            duration: 160
                            easing.type: Easing.OutQuad
                        }
                    }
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
        spacing: field.kind === "radios" ? 8 : 6
        Text {
            visible: field.showTitle && field.showLabel
            text: field.label
            textFormat: Text.PlainText
            font.family: Look.fontFamily
            font.pixelSize: Look.size.body
            font.weight: Font.DemiBold
            color: Color.ink
        }
        Item {
            id: holder
            width: parent.width
            implicitHeight: childrenRect.height
        }
    }
}
