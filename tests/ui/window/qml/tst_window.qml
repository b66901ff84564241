import QtQuick
import QtTest
import Lumaro.App
import Lumaro.Window

Item {
    id: host
    width: 1100
    height: 720

    ContentView {
        id: view
        anchors.fill: parent
    }

    SignalSpy {
        id: settingsAsked
        target: view
        signalName: "openSettings"
    }

    function tool(slug, name, maxFiles) {
        return { slug: slug, name: name, nameFr: name, title: name, desc: "", descFr: "", family: "pdf", mode: "server",
                 accept: [".pdf"], minFiles: 1, maxFiles: maxFiles, output: "pdf", editor: false };
    }

    TestCase {
        id: test
        name: "Window"
        when: windowShown

        function init() {
            AppModel.reset();
            view.children[1].capeAnimated = false;
            // Cards of the last test leave with a transition; let them go.
            wait(Look.duration.deck + 60);
        }

        function find(name) {
            const item = findChild(view, name);
            verify(item !== null, "no item " + name);
            return item;
        }

        // Files held over the sidebar grow the large drop zone; leaving shrinks it back.
        function test_dropZoneGrowsWhileFilesHover() {
            const zone = find("dropZone");
            compare(zone.scale, 1);
            testDrops.hover(view, 100, 600, [testDrops.makeFile("hover-a.pdf", 1)]);
            verify(find("sidebarDrop").containsDrag);
            tryCompare(zone, "scale", Look.size.dropZoneHoverScale, Look.duration.drop + 1000);
            verify(Look.size.dropZoneHoverScale > 1);
            testDrops.leave();
            tryCompare(zone, "scale", 1, Look.duration.drop + 1000);
        }

        // The compact zone over a deck keeps its size while files hover.
        function test_compactDropZoneKeepsItsSize() {
            AppModel.staged = [testDrops.makeFile("hover-b.pdf", 1)];
            const zone = find("dropZone");
            tryCompare(zone, "compact", true);
            testDrops.hover(view, 100, 600, [testDrops.makeFile("hover-c.pdf", 1)]);
            verify(find("sidebarDrop").containsDrag);
            wait(Look.duration.drop + 100);
            compare(zone.scale, 1);
            testDrops.leave();
        }

        function test_profileMenuRowsBySessionState() {
            compare(find("signInButton").visible, true);
            compare(find("avatarButton").visible, false);
            AppModel.session.state = WindowRules.SignedIn;
            compare(find("signInButton").visible, true, "signed in without an account record");
            AppModel.session.me = { user: { name: "Maple Stone", email: "maple@example.com" }, links: { support: "javascript:alert(1)" } };
            compare(find("avatarButton").visible, true);
            mouseClick(find("avatarButton"));
            verify(AppModel.profileOpen);
            const menu = find("profileMenu");
            tryCompare(find("profileLayer"), "opacity", 1);
            compare(find("updateNotice").text, "Lumaro is up to date");
            AppModel.updater.available = "2.1";
            compare(find("updateNotice").text, "Lumaro 2.1 is available");
            mouseClick(find("recentRow"));
            verify(!AppModel.profileOpen);
            compare(AppModel.section, WindowRules.Recent);

            // A script address in the account's support link never reaches the desktop:
            // the site's support page opens instead, through the application's opener.
            desktop.clear();
            AppModel.profileOpen = true;
            tryCompare(find("profileLayer"), "opacity", 1);
            mouseClick(find("supportRow"));
            verify(!AppModel.profileOpen);
            compare(desktop.opened, ["https://lumaro.example/support"]);

            // The menu is made once; opening it again reuses it, and its Settings row
            // reaches the window's owner.
            settingsAsked.clear();
            AppModel.profileOpen = true;
            compare(find("profileMenu"), menu);
            tryCompare(find("profileLayer"), "opacity", 1);
            mouseClick(find("settingsRow"));
            compare(settingsAsked.count, 1);
        }

        function test_signingInShowsWaiting() {
            AppModel.session.state = WindowRules.SigningIn;
            compare(find("signInButton").text, "Waiting for Browser…");
            mouseClick(find("signInButton"));
            compare(AppModel.session.signIns, 1);
        }

        function test_escapeAndAClickOutsideCloseTheMenu() {
            AppModel.session.state = WindowRules.SignedIn;
            AppModel.session.me = { user: { name: "", email: "solo@example.com" }, links: { support: "" } };
            AppModel.profileOpen = true;
            const menu = find("profileMenu");
            tryVerify(() => menu.activeFocus);
            keyClick(Qt.Key_Escape);
            verify(!AppModel.profileOpen);
            AppModel.profileOpen = true;
            tryCompare(find("profileLayer"), "opacity", 1);
            mouseClick(view, 600, 600);
            verify(!AppModel.profileOpen);
            AppModel.profileOpen = true;
            mouseClick(view, 100, 600);
            verify(AppModel.profileOpen, "a click on the sidebar leaves the menu open");
        }

        function test_firstKeystrokeOnRecentIsKept() {
            AppModel.section = WindowRules.Recent;
            const field = find("searchField");
            field.forceActiveFocus();
            keyClick(Qt.Key_R);
            compare(AppModel.search, "r");
            compare(AppModel.section, WindowRules.Home);
            verify(field.activeFocus);
        }

        function test_pageCountsArriveInTheSubtitle() {
            AppModel.staged = [testDrops.makeFile("count-twelve.pdf", 12), testDrops.makeFile("count-one.pdf", 1)];
            waitForRendering(view);
            const twelve = findChild(find("deckCard0"), "subtitle");
            const one = findChild(find("deckCard1"), "subtitle");
            tryVerify(() => twelve.text.endsWith(" · 12 pages"), 5000, twelve.text);
            tryVerify(() => one.text.endsWith(" · 1 page"), 5000, one.text);
        }

        function test_sectionChangeClosesEverything() {
            AppModel.path = [host.tool("merge-pdf", "Merge PDF", 20)];
            AppModel.search = "";
            AppModel.profileOpen = true;
            AppModel.section = WindowRules.Files;
            compare(AppModel.path.length, 0);
            verify(!AppModel.profileOpen);
        }
    }
}
