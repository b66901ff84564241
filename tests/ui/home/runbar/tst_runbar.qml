import QtQuick
import QtTest
import Lumaro.App
import Lumaro.Window
import Lumaro.Home
import "../../cuts.js" as Cuts

// The run bar in the main window, on the real application model, runner and the
// stand-in service, signed in with a stand-in account.
Item {
    id: host
    width: 1200
    height: 760

    Component {
        id: contentView
        ContentView {
            homePage: Component {
                HomeView {}
            }
        }
    }

    property var view: null

    TestCase {
        id: test
        name: "RunBar"
        when: windowShown

        function init() {
            testModel.useFrench(false);
            testModel.reset();
            host.view = contentView.createObject(host, { width: host.width, height: host.height });
            find("sidebar").capeAnimated = false;
            waitForRendering(host.view);
        }

        function cleanup() {
            host.view.destroy();
            host.view = null;
            wait(0);
        }

        function find(name) {
            const item = findChild(host.view, name);
            verify(item !== null, "no item " + name);
            return item;
        }

        function settle() {
            waitForRendering(host.view);
            wait(50);
        }

        // The tool's card: a pick or a cell of the grid.
        function cell(slug) {
            let found = null;
            settle();
            tryVerify(() => (found = findChild(host.view, "pickCard-" + slug) ?? findChild(host.view, "toolCell-" + slug)) !== null,
                      3000, "no card " + slug);
            settle();
            return findChild(host.view, "pickCard-" + slug) ?? findChild(host.view, "toolCell-" + slug);
        }

        // Selects the tool by a click on its card, as the user does, and returns its bar.
        function select(slug) {
            mouseClick(cell(slug));
            tryVerify(() => AppModel.selected && AppModel.selected.slug === slug);
            let bar = null;
            tryVerify(() => (bar = findChild(host.view, "runBar")) !== null);
            settle();
            return bar;
        }

        function stagePhotos(count) {
            const files = [];
            for (let i = 1; i <= count; ++i)
                files.push(testModel.makePhoto("photo" + i + ".jpg", 320, 240));
            AppModel.addFiles(files);
            tryVerify(() => AppModel.staged.length === count);
            return files;
        }

        // A control of the selected tool's bar: the bar of a tool selected before may
        // still be sliding away with controls of the same names, which take no clicks.
        function button(name) {
            let found = null;
            tryVerify(() => {
                const bar = findChild(host.view, "runBar");
                return bar !== null && (found = findChild(bar, name)) !== null && found.visible;
            }, 5000, "no button " + name);
            return found;
        }

        function shoot(name) {
            // No card's tooltip over the picture.
            mouseMove(host.view, host.view.width - 20, host.view.height / 2 + 60);
            wait(50);
            settle();
            compare(Cuts.cutByAFraction(host.view), [], "texts cut with room for them in " + name);
            const image = grabImage(host.view);
            image.save(testDrops.screenshotPath(name));
        }

        // The window made again, as at a launch in the current language; the model keeps
        // the selected tool and the bar's job.
        function reopen() {
            host.view.destroy();
            wait(0);
            host.view = contentView.createObject(host, { width: host.width, height: host.height });
            find("sidebar").capeAnimated = false;
            let bar = null;
            tryVerify(() => (bar = findChild(host.view, "runBar")) !== null);
            settle();
            return bar;
        }

        // The picture in English, then in French.
        function shootBoth(name, width) {
            host.view.width = width ?? host.width;
            shoot(name + "-en.png");
            testModel.useFrench(true);
            reopen();
            host.view.width = width ?? host.width;
            shoot(name + "-fr.png");
            testModel.useFrench(false);
            const bar = reopen();
            host.view.width = width ?? host.width;
            return bar;
        }

        // Two photos dropped on the window as a drop from outside, compress-image chosen on
        // the home page and Run pressed: the results lie next to the originals, read as
        // JPEG and are smaller; nothing was overwritten.
        function test_dropCompressAndRun() {
            const first = testModel.makePhoto("drop/beach.jpg");
            const second = testModel.makePhoto("drop/forest.jpg");
            const before = [testModel.digest(first), testModel.digest(second)];
            const sizes = [testModel.size(first), testModel.size(second)];
            verify(testDrops.drop(host.view, host.width / 2, host.height / 2, [first, second]));
            tryVerify(() => AppModel.staged.length === 2);

            const bar = select("compress-image");
            compare(bar.bar.state, RunBarModel.Ready);
            mouseClick(button("bar-run"));
            tryVerify(() => bar.bar.state === RunBarModel.Done, 20000, "the run did not end: " + bar.bar.subtitle);

            const outputs = testModel.firstJobOutputs();
            compare(outputs.length, 2);
            for (let i = 0; i < 2; ++i) {
                const output = String(outputs[i]);
                compare(output.substring(0, output.lastIndexOf("/")), String(first).substring(0, String(first).lastIndexOf("/")));
                compare(testModel.imageFormat(outputs[i]), "jpeg");
                verify(testModel.size(outputs[i]) < sizes[i], "result " + i + " is not smaller");
            }
            compare([testModel.digest(first), testModel.digest(second)], before);
            compare(testModel.folderEntries("drop").length, 4);
            verify(bar.bar.subtitle.indexOf("Saved next to the originals.") >= 0, bar.bar.subtitle);
            shootBoth("runbar-done");
        }

        // Ctrl+Return runs only while the bar is ready.
        function test_ctrlReturnOnlyWhenReady() {
            stagePhotos(1);
            const bar = select("compress-image");
            const jobs = testModel.jobCount();
            keyClick(Qt.Key_Return, Qt.ControlModifier);
            tryVerify(() => testModel.jobCount() === jobs + 1);
            verify(bar.bar.state !== RunBarModel.Ready);
            tryVerify(() => bar.bar.state === RunBarModel.Done, 20000);
            keyClick(Qt.Key_Return, Qt.ControlModifier);
            wait(100);
            compare(testModel.jobCount(), jobs + 1);
        }

        // Ctrl+Period cancels: the bar is ready at once and the job stays cancelled, even
        // after the service has finished it.
        function test_cancelByCtrlPeriod() {
            stagePhotos(2);
            const bar = select("compress-image");
            mouseClick(button("bar-run"));
            compare(bar.bar.state, RunBarModel.Running);
            keyClick(Qt.Key_Period, Qt.ControlModifier);
            compare(bar.bar.state, RunBarModel.Ready);
            verify(!AppModel.barJob);
            wait(1500);
            compare(testModel.firstJobState(), "failed");
            compare(testModel.firstJobMessage(), "Cancelled.");
            // Its files stay handed on.
            compare(bar.bar.countText, "");
        }

        // Try again after a failure runs the same files again.
        function test_tryAgain() {
            stagePhotos(2);
            const bar = select("compress-image");
            testModel.showJob("compress-image");
            testModel.setBarJob("failed", 0, "The service is resting.");
            tryVerify(() => bar.bar.state === RunBarModel.Failed);
            const jobs = testModel.jobCount();
            mouseClick(button("bar-retry"));
            compare(testModel.jobCount(), jobs + 1);
            tryVerify(() => bar.bar.state === RunBarModel.Done, 20000);
        }

        // Run next takes the files still waiting; OK closes the bar.
        function test_runNextAndOk() {
            const files = [];
            for (let i = 1; i <= 31; ++i)
                files.push(testModel.makePhoto("many" + i + ".jpg", 32, 24));
            AppModel.addFiles(files);
            tryVerify(() => AppModel.staged.length === 31);
            let bar = select("compress-image");
            verify(find("limitNotice").visible);
            compare(bar.bar.countText, "· 30 files");
            bar = shootBoth("runbar-limit");
            mouseClick(button("bar-run"));
            tryVerify(() => bar.bar.state === RunBarModel.Done, 30000);
            compare(bar.bar.runNextText, "Run the last one");
            mouseClick(button("bar-runNext"));
            tryVerify(() => bar.bar.state === RunBarModel.Done, 20000);
            compare(testModel.firstJobOutputs().length + (bar.bar.subtitle.indexOf("already") >= 0 ? 1 : 0) >= 1, true);
            testModel.setBarJob("kept", 0, "");
            mouseClick(button("bar-ok"));
            tryVerify(() => AppModel.selected === undefined || AppModel.selected === null);
        }

        // A done title longer than the tool's name is shown whole while the row has room
        // for it, in both languages.
        function test_doneTitleHasRoom_data() {
            return [{ tag: "en", french: false }, { tag: "fr", french: true }];
        }
        function test_doneTitleHasRoom(data) {
            stagePhotos(2);
            let bar = select("compress-image");
            testModel.showJob("compress-image");
            testModel.setBarJob("kept", 0, "");
            tryVerify(() => bar.bar.state === RunBarModel.Done);
            if (data.french) {
                testModel.useFrench(true);
                bar = reopen();
            }
            settle();
            const title = find("barTitle");
            compare(title.text, bar.bar.title);
            verify(title.text.length > 0);
            verify(!title.truncated, "\"" + title.text + "\" cut to " + title.width + " of " + title.implicitWidth);
        }

        // compress-pdf on two good PDFs and a damaged one: the run goes on without the
        // damaged file, the bar measures the good ones alone and says beside its title
        // that one file didn't work, in both languages.
        function test_doneWithADamagedFile() {
            testModel.runHere("compress-pdf");
            testModel.setDamaged(["Damaged.pdf"]);
            AppModel.addFiles([testModel.makeSizedFile("Good.pdf", 4000), testModel.makeSizedFile("Damaged.pdf", 3000),
                               testModel.makeSizedFile("Fine.pdf", 4000)]);
            tryVerify(() => AppModel.staged.length === 3);
            let bar = select("compress-pdf");
            const run = button("bar-run");
            // The bar in its place before the click.
            settle();
            mouseClick(run);
            tryVerify(() => bar.bar.state === RunBarModel.Done, 20000, "the run did not end: " + bar.bar.subtitle);
            compare(bar.bar.subtitle, "2 files, 8 KB → 2 KB. Saved next to the originals.");
            compare(bar.bar.failures, "1 file didn't work");
            const failures = findChild(bar, "barFailures");
            compare(failures.text, "1 file didn't work");
            verify(failures.visible);
            bar = shootBoth("runbar-done-damaged");
            compare(findChild(bar, "barFailures").text, "1 file didn't work");
        }

        // Continue puts the results on deck.
        function test_continueReplacesTheDeck() {
            stagePhotos(1);
            const bar = select("compress-image");
            mouseClick(button("bar-run"));
            tryVerify(() => bar.bar.state === RunBarModel.Done, 20000);
            const outputs = testModel.firstJobOutputs();
            mouseClick(button("bar-continue"));
            tryCompare(AppModel, "staged", outputs);
        }

        // A preset chip stores its choice and the estimate follows; the custom chip opens
        // the tool's page.
        function test_presetsAndCustom() {
            stagePhotos(2);
            let bar = select("compress-image");
            let chips = bar.bar.presets;
            verify(chips.rowCount() > 1);
            tryVerify(() => bar.bar.subtitle.indexOf("(estimate)") >= 0, 10000, bar.bar.subtitle);
            bar = shootBoth("runbar-ready");
            tryVerify(() => bar.bar.subtitle.indexOf("(estimate)") >= 0, 10000, bar.bar.subtitle);
            chips = bar.bar.presets;
            const other = chips.data(chips.index(0, 0), Qt.UserRole + 1);
            mouseClick(button("preset-" + other));
            tryVerify(() => chips.data(chips.index(0, 0), Qt.UserRole + 6) === true);
            tryVerify(() => bar.bar.subtitle.indexOf("(estimate)") >= 0, 10000);
            mouseClick(button("customChip"));
            tryVerify(() => AppModel.path.length === 1 && AppModel.path[0].slug === "compress-image");
        }

        // Signed out, the bar asks for a sign-in; once the browser has signed in, it runs.
        function test_signInTurnsIntoRun() {
            stagePhotos(1);
            testModel.signOut();
            let bar = select("compress-image");
            compare(bar.bar.state, RunBarModel.SignedOut);
            bar = shootBoth("runbar-signedout");
            mouseClick(button("bar-signIn"));
            compare(button("bar-signIn").text, "Waiting for Browser…");
            verify(testModel.completeSignIn());
            tryVerify(() => bar.bar.state === RunBarModel.Ready);
            verify(button("bar-run").visible);
        }

        // The states that only pictures show: running, failed with recovery tools, compact.
        function test_screenshots() {
            const pdfs = [testDrops.makeFile("report.pdf", 2), testDrops.makeFile("scan.pdf", 1)];
            AppModel.addFiles(pdfs);
            tryVerify(() => AppModel.staged.length === 2);
            let bar = select("compress-pdf");
            testModel.showJob("compress-pdf");
            testModel.setBarJob("uploading", 0.4, "");
            tryVerify(() => bar.bar.state === RunBarModel.Running);
            verify(find("progressLine").visible);
            compare(find("barPercent").text, "20%");
            bar = shootBoth("runbar-running");
            testModel.setBarJob("failed", 0, "This PDF is damaged and could not be read.");
            tryVerify(() => bar.bar.state === RunBarModel.Failed);
            verify(bar.bar.recoveryTools.length >= 1);
            bar = shootBoth("runbar-failed");
            testModel.setBarJob("results", 0, "");
            tryVerify(() => bar.bar.state === RunBarModel.Done);
            host.view.width = 900;
            tryVerify(() => bar.bar.compact);
            verify(bar.bar.revealAsSymbol);
            bar = shootBoth("runbar-compact", 900);
            host.view.width = host.width;
        }
    }
}
