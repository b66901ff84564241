import QtQuick
import QtTest
import Lumaro.Window

// The tool tile's coloured glow and the icon without it, as pixels under the tile.
Rectangle {
    id: host
    width: 200
    height: 100
    color: "white"

    readonly property var pdfTool: ({ slug: "compress-pdf", name: "Compress PDF", family: "pdf", mode: "server",
                                      accept: [".pdf"], editor: false })

    ToolTile {
        id: glowing
        x: 20
        y: 20
        size: 40
        glow: true
        tool: host.pdfTool
    }
    ToolIcon {
        id: plain
        x: 120
        y: 20
        size: 40
        tool: host.pdfTool
    }

    TestCase {
        name: "Tiles"
        when: windowShown

        // The greenness left of white just under the tile's bottom edge, where a glow
        // of the red tool colour lies and nothing else does.
        function greenBelow(image, tile) {
            return image.pixel(tile.x + tile.width / 2, tile.y + tile.height + 2).g;
        }

        function test_glowTintsBelowTheTileAndTheIconCastsNone() {
            const image = grabImage(host);
            verify(greenBelow(image, glowing) < 0.9, "no glow under the tile");
            compare(greenBelow(image, plain), 1);
            // Well past the glow's reach the page is untouched.
            compare(image.pixel(glowing.x + 20, glowing.y + 40 + 14).g, 1);
            // The tiles themselves carry the tool colour.
            const inside = image.pixel(plain.x + 4, plain.y + 20);
            verify(inside.r > 0.8 && inside.g < 0.35, "tile not in the tool colour: " + inside);
        }
    }
}
