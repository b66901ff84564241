import QtQuick
import Lumaro.Window
import Lumaro.Home

// The title over the page: the files on deck (title and subtitle) or the search (the
// query and how many tools it found).
Item {
    id: header
    property bool search: false
    property string title: ""
    property string detail: ""

    implicitHeight: search ? searchRow.height : deckColumn.height

    Row {
        id: searchRow
        visible: header.search
        spacing: 10
        Text {
            id: query
            objectName: "searchTitle"
            width: Math.min(implicitWidth, header.width - count.implicitWidth - 10)
            text: header.title
            textFormat: Text.PlainText
            color: Color.ink
            font.family: Look.fontFamily
            font.pixelSize: HomeLook.searchTitle
            font.weight: Font.Black
            elide: Text.ElideRight
        }
        Text {
            id: count
            objectName: "searchCount"
            anchors.baseline: query.baseline
            text: header.detail
            textFormat: Text.PlainText
            color: Color.inkTertiary
            font.family: Look.fontFamily
            font.pixelSize: 14
        }
    }
    Column {
        id: deckColumn
        visible: !header.search
        width: header.width
        spacing: 4
        Text {
            objectName: "deckTitle"
            width: parent.width
            text: header.title
            textFormat: Text.PlainText
            color: Color.ink
            font.family: Look.fontFamily
            font.pixelSize: HomeLook.headerTitle
            font.weight: Font.Bold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "deckSubtitle"
            width: parent.width
            text: header.detail
            textFormat: Text.PlainText
            color: Color.inkSecondary
            font.family: Look.fontFamily
            font.pixelSize: Look.size.body
            wrapMode: Text.Wrap
        }
    }
}
