import QtQuick
import QtTest
import Lumaro.App
import Lumaro.Window
import "../../cuts.js" as Cuts

// Pictures of the main window for a person to look at, saved into the build folder.
Item {
    id: host
    width: 1100
    height: 720

    ContentView {
        id: view
        anchors.fill: parent
    }

    TestCase {
        name: "Screenshots"
        when: windowShown

        function init() {
            AppModel.reset();
            view.children[1].capeAnimated = false;
            wait(Look.duration.deck + 60);
        }

        function shoot(name) {
            // Thumbnails and page counts arrive from workers; give them a moment.
            wait(600);
            waitForRendering(view);
            compare(Cuts.cutByAFraction(view), [], "texts cut with room for them in " + name);
            const image = grabImage(view);
            compare(image.width, view.width);
            image.save(testDrops.screenshotPath(name));
        }

        function test_1_emptyDeck() {
            AppModel.tools = [{ slug: "merge-pdf", name: "Merge PDF", family: "pdf", mode: "server", maxFiles: 20 },
                              { slug: "pdf-to-word", name: "PDF to Word", family: "pdf", mode: "server", maxFiles: 1 },
                              { slug: "resize-image", name: "Resize image", family: "image", mode: "server", maxFiles: 50 }];
            shoot("window-empty.png");
        }

        function test_2_filesOnDeck() {
            AppModel.staged = [testDrops.makeFile("Quarterly report.pdf", 12), testDrops.makeFile("holiday photo.jpg"),
                               testDrops.makeFile("clip.mpg")];
            AppModel.tools = [{ slug: "compress-pdf", name: "Compress PDF", family: "pdf", mode: "server", maxFiles: 20 }];
            shoot("window-deck.png");
        }

        function test_3_mergeOrder() {
            AppModel.selected = { slug: "merge-pdf", name: "Merge PDF", family: "pdf", mode: "server", maxFiles: 20 };
            AppModel.tools = [AppModel.selected];
            AppModel.staged = [testDrops.makeFile("part one.pdf", 1), testDrops.makeFile("part two.pdf", 3),
                               testDrops.makeFile("appendix.pdf", 2)];
            shoot("window-merge.png");
        }

        function test_4_profileMenu() {
            AppModel.session.state = WindowRules.SignedIn;
            AppModel.session.me = { user: { name: "Maple Stone", email: "maple@example.com" }, links: { support: "https://lumaro.example/support" } };
            AppModel.updater.available = "2.1";
            AppModel.profileOpen = true;
            wait(Look.duration.profile + 60);
            shoot("window-profile.png");
        }
    }
}
