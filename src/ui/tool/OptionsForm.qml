pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Lumaro.Window
import Lumaro.Tool

// The tool's presets with the chosen one's estimate, then one row per shown option.
ColumnLayout {
    id: form

    required property ToolPageModel page

    spacing: 16

    // The presets, then the chosen one's estimate.
    ColumnLayout {
        objectName: "presetsBlock"
        Layout.fillWidth: true
        visible: presetCards.count > 0
        spacing: 8
        Repeater {
            id: presetCards
            model: form.page.presetRows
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
                onPicked: form.page.setValue(form.page.presetKey, presetRow.model.presetId)
            }
        }
        // The chosen preset's estimate, and how far to trust it.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: form.page.estimateText.length > 0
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
                    text: form.page.estimateText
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
                text: form.page.estimateCaption
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Look.fontFamily
                font.pixelSize: Look.size.captionLarge
                color: Color.inkTertiary
            }
        }
    }
    Repeater {
        model: form.page.optionRows
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: "radios"
                ChoiceCardsRow {
                    page: form.page
                }
            }
            DelegateChoice {
                roleValue: "menu"
                ChoiceMenuRow {
                    page: form.page
                }
            }
            DelegateChoice {
                roleValue: "checkbox"
                SwitchRow {
                    page: form.page
                }
            }
            DelegateChoice {
                roleValue: "range"
                RangeRow {
                    page: form.page
                }
            }
            DelegateChoice {
                roleValue: "number"
                NumberRow {
                    page: form.page
                }
            }
            DelegateChoice {
                roleValue: "color"
                ColorRow {
                    page: form.page
                }
            }
            DelegateChoice {
                roleValue: "textarea"
                TextAreaRow {
                    page: form.page
                }
            }
            DelegateChoice {
                roleValue: "password"
                PasswordRow {
                    page: form.page
                }
            }
            DelegateChoice {
                TextRow {
                    page: form.page
                }
            }
        }
    }
}
