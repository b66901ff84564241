import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Lumaro.App
import Lumaro.Window
import Lumaro.Account
import "../../cuts.js" as Cuts

// My Files, the account screen and the Settings window on the real model and the
// stand-in service.
Item {
    id: host
    width: 900
    height: 620

    Loader {
        id: page
        anchors.fill: parent
    }

    Component {
        id: filesComponent
        FilesView {}
    }
    Component {
        id: accountComponent
        AccountView {}
    }
    Component {
        id: settingsComponent
        SettingsView {}
    }
    Component {
        id: bannerComponent
        Column {
            UpdateBanner { width: host.width }
        }
    }

    TestCase {
        id: test
        name: "Pages"
        when: windowShown
        property bool stored: false

        function init() {
            testModel.reset();
            testDesktop.clear();
            host.width = 900;
        }

        function cleanup() {
            page.sourceComponent = undefined;
            testModel.useFrench(false);
        }

        function child(parentItem, name) {
            const item = findChild(parentItem, name);
            verify(item !== null, "no item " + name);
            return item;
        }

        function show(component) {
            page.sourceComponent = undefined;
            page.sourceComponent = component;
            verify(page.item !== null);
            return page.item;
        }

        function openFiles() {
            const view = show(filesComponent);
            tryCompare(view.model, "busy", false);
            return view;
        }

        function row(view, name) {
            const list = child(view, "filesList");
            for (let i = 0; i < list.count; ++i) {
                list.positionViewAtIndex(i, ListView.Contain);
                const item = list.itemAtIndex(i);
                if (item && item.name === name)
                    return item;
            }
            fail("no row " + name);
        }

        function shoot(name, item) {
            for (const french of [false, true]) {
                testModel.useFrench(french);
                const shown = item();
                wait(300);
                waitForRendering(shown);
                compare(Cuts.cutByAFraction(host), [], "texts cut with room for them in " + name + (french ? "-fr" : "-en"));
                const image = grabImage(host);
                image.save(testModel.screenshotPath(name + (french ? "-fr" : "-en")));
            }
            testModel.useFrench(false);
        }

        // One account's store for the tests that need files: made once per sign-in.
        function storeSamples() {
            if (AppModel.session.state === WindowRules.SignedIn && stored)
                return;
            verify(testModel.signIn());
            verify(testModel.addFolder("Projects") !== "");
            testModel.addFolder("Archive");
            testModel.store("notes.txt");
            testModel.store("report.pdf", 2048);
            stored = true;
        }

        function test_1_filesSignedOut() {
            testModel.signOut();
            stored = false;
            const view = show(filesComponent);
            verify(child(view, "signedOutPanel").visible);
            verify(!child(view, "uploadButton").visible);
            shoot("files-signed-out", () => show(filesComponent));
        }

        function test_2_contextMenuBySelection_data() {
            return [
                { tag: "a folder", pick: ["Projects"], open: true, download: false },
                { tag: "a file", pick: ["notes.txt"], open: false, download: true },
                { tag: "a folder and two files", pick: ["Projects", "notes.txt", "report.pdf"], open: false, download: true },
                { tag: "two folders", pick: ["Projects", "Archive"], open: false, download: false, none: true },
            ];
        }

        function test_2_contextMenuBySelection(data) {
            storeSamples();
            const view = openFiles();
            tryVerify(() => view.model.rows.rowCount() >= 4);
            mouseClick(row(view, data.pick[0]));
            for (let i = 1; i < data.pick.length; ++i)
                mouseClick(row(view, data.pick[i]), 10, 10, Qt.LeftButton, Qt.ControlModifier);
            compare(view.model.selection.length, data.pick.length);
            mouseClick(row(view, data.pick[0]), 10, 10, Qt.RightButton);
            const menu = findChild(view, "filesMenu");
            if (data.none) {
                // Nothing to offer: no empty menu box either.
                wait(100);
                verify(!menu.opened && !menu.visible);
                return;
            }
            tryVerify(() => menu.opened);
            compare(child(menu.contentItem, "menuOpen").visible, data.open);
            compare(child(menu.contentItem, "menuDownload").visible, data.download);
            compare(child(menu.contentItem, "menuDownloadAndOpen").visible, data.download);
            compare(child(menu.contentItem, "menuDivider").visible, data.download);
            compare(child(menu.contentItem, "menuTrash").visible, data.download);
            menu.close();
        }

        // Arrows select (Shift extends), and Return opens what the keyboard picked.
        function test_2_keyboard() {
            storeSamples();
            const view = openFiles();
            tryVerify(() => view.model.rows.rowCount() >= 4);
            const list = child(view, "filesList");
            list.forceActiveFocus();
            keyClick(Qt.Key_Down);
            compare(view.model.selection.length, 1);
            compare(view.model.currentRow, 0);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Down, Qt.ShiftModifier);
            compare(view.model.selection.length, 2);
            compare(view.model.currentRow, 2);
            verify(list.currentItem.border.width > 0);
            keyClick(Qt.Key_Up);
            keyClick(Qt.Key_Up);
            compare(view.model.selection.length, 1);
            const first = list.currentItem.name;
            verify(list.currentItem.isFolder);
            keyClick(Qt.Key_Return);
            tryCompare(child(view, "filesTitle"), "text", first);
        }

        function test_3_doubleClickOnAFolderAndOnAFile() {
            storeSamples();
            const view = openFiles();
            tryVerify(() => view.model.rows.rowCount() >= 4);
            mouseDoubleClickSequence(row(view, "notes.txt"));
            tryVerify(() => testDesktop.opened.some(entry => entry.startsWith("open:") && entry.endsWith("/notes.txt")));
            mouseDoubleClickSequence(row(view, "Projects"));
            tryCompare(child(view, "filesTitle"), "text", "Projects");
            compare(view.model.selection.length, 0);
            verify(child(view, "backButton").visible);
            mouseClick(child(view, "backButton"));
            tryCompare(child(view, "filesTitle"), "text", "My files");
        }

        function test_4_dropOfAFolderAndTwoFiles() {
            storeSamples();
            const view = openFiles();
            testModel.clearRequests();
            const accepted = testDrops.drop(view, 200, 200, [testModel.makeFolder("dropped-folder"),
                                                             testModel.makeFile("dropped-1.txt"),
                                                             testModel.makeFile("dropped-2.txt")]);
            verify(accepted);
            tryCompare(view.model, "uploading", 0);
            tryVerify(() => testModel.requestsTo("POST", "/api/files") === 2);
            tryVerify(() => view.model.rows.rowCount() >= 6);
        }

        function test_5_filesScreenshots() {
            storeSamples();
            shoot("files-listing", () => openFiles());
            shoot("files-empty", () => {
                testModel.emptyNextListing();
                const shown = openFiles();
                verify(child(shown, "noFiles").visible);
                return shown;
            });
            testModel.failNextListing();
            const view = show(filesComponent);
            tryVerify(() => child(view, "errorPanel").visible);
            shoot("files-error", () => {
                testModel.failNextListing();
                const shown = show(filesComponent);
                tryVerify(() => child(shown, "errorPanel").visible);
                return shown;
            });
        }

        function test_6_accountFaces() {
            testModel.signOut();
            stored = false;
            let view = show(accountComponent);
            verify(child(view, "accountTitle").visible);
            verify(!child(view, "accountHeader").visible);
            shoot("account-signed-out", () => show(accountComponent));

            verify(testModel.signIn());
            testModel.setMacs([{ id: "mac-1", name: "Studio", current: true },
                               { id: "mac-2", lastSeenAt: "2026-12-16T11:00:00Z" }]);
            view = show(accountComponent);
            tryVerify(() => child(view, "accountHeader").visible);
            tryCompare(view.macs, "count", 2);
            shoot("account-wide", () => {
                host.width = 1000;
                const shown = show(accountComponent);
                tryCompare(shown.macs, "count", 2);
                return shown;
            });
            shoot("account-narrow", () => {
                host.width = 700;
                const shown = show(accountComponent);
                tryCompare(shown.macs, "count", 2);
                return shown;
            });
        }

        function test_7_settingsTabs() {
            verify(testModel.signIn());
            const settings = show(settingsComponent);
            child(settings, "settingsTabs").currentIndex = 1;
            tryVerify(() => child(settings, "largestFile").text.endsWith(" MB")
                      && child(settings, "largestFile").text !== "0 MB");
            for (const [index, name] of [[0, "general"], [1, "account"], [2, "updates"]]) {
                shoot("settings-" + name, () => {
                    host.width = 480;
                    const shown = show(settingsComponent);
                    child(shown, "settingsTabs").currentIndex = index;
                    return shown;
                });
            }
        }

        // Settings tells when each computer was last used, this one too; its Updates tab
        // holds the switches, the version and then the check button, with no status line.
        function test_7_settingsAsDrawn() {
            verify(testModel.signIn());
            testModel.setMacs([{ id: "mac-1", name: "Studio", current: true, lastSeenAt: "2026-12-16T11:00:00Z" }]);
            const settings = show(settingsComponent);
            child(settings, "settingsTabs").currentIndex = 1;
            tryVerify(() => findChild(settings, "mac-mac-1") !== null);
            const detail = child(child(settings, "mac-mac-1"), "macDetail");
            verify(detail.text !== AccountRules.texts.activeNow);
            verify(detail.text !== "");

            child(settings, "settingsTabs").currentIndex = 2;
            const y = name => {
                const item = child(settings, name);
                verify(item.visible, name + " is hidden");
                return item.mapToItem(settings, 0, 0).y;
            };
            verify(!child(settings, "updateStatus").visible);
            // Nothing installs an update by itself here: no switch promises it.
            compare(findChild(settings, "automaticToggle"), null);
            verify(y("betaToggle") < y("versionText"));
            verify(y("versionText") < y("settingsCheckForUpdates"));
        }

        // No system pane to open here: the button says where the Services are.
        function test_7_servicesHelp() {
            const view = show(settingsComponent);
            mouseClick(child(view, "servicesButton"));
            const dialog = child(view, "servicesHelp");
            tryVerify(() => dialog.opened);
            compare(dialog.contentItem.text, AccountRules.texts.servicesHelp);
            compare(testDesktop.opened.length, 0);
            dialog.close();
        }

        // The switch writes the shell's setting, and the tray goes and comes at once.
        function test_7_menuBarToggle() {
            const view = show(settingsComponent);
            const toggle = child(view, "menuBarToggle");
            LumaroApp.menuBarIcon = true;
            verify(testTray.shown);
            verify(toggle.checked);
            mouseClick(toggle);
            compare(LumaroApp.menuBarIcon, false);
            verify(!testTray.shown);
            mouseClick(toggle);
            compare(LumaroApp.menuBarIcon, true);
            verify(testTray.shown);
        }

        function test_8_bannerAndLater() {
            AppModel.updater.available = "9.9";
            shoot("update-banner", () => show(bannerComponent));
            const banner = show(bannerComponent);
            mouseClick(child(banner, "later"));
            compare(AppModel.updateBannerHidden, "9.9");
            verify(!child(banner, "bannerText").visible || !child(banner, "later").visible
                   || banner.children[0].implicitHeight === 0);
        }
    }
}
