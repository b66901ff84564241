import QtQuick
import QtTest
import Lumaro.App
import Lumaro.Window
import Lumaro.Account

// The account cards on the real model: the sign-in card's two forms and its states,
// the update banner's rule and "Later", and the update-required card's buttons.
Item {
    id: host
    width: 900
    height: 700

    Column {
        id: column
        width: 600
        spacing: 20

        SignInCard {
            id: wideCard
            width: parent.width
            wide: true
        }
        SignInCard {
            id: narrowCard
            width: parent.width
            wide: false
        }
        UpdateBanner {
            id: banner
            width: parent.width
        }
        UpdateRequiredCard {
            id: requiredCard
            width: parent.width
        }
    }

    TestCase {
        name: "AccountCards"
        when: windowShown

        function init() {
            testModel.reset();
            testDesktop.clear();
        }

        function child(parentItem, name) {
            const item = findChild(parentItem, name);
            verify(item !== null, "no item " + name);
            return item;
        }

        function test_forms_data() {
            return [
                { tag: "wide", card: "wide", height: 50, radius: 13, full: true },
                { tag: "narrow", card: "narrow", height: 40, radius: 11, full: false },
            ];
        }

        function test_forms(row) {
            const card = row.card === "wide" ? wideCard : narrowCard;
            const button = child(card, "signInButton");
            tryCompare(button, "height", row.height);
            compare(button.radius, row.radius);
            tryCompare(button, "width", row.full ? card.width : 240);
        }

        function test_signInAndCancel() {
            const button = child(wideCard, "signInButton");
            const cancel = child(wideCard, "cancelSignIn");
            compare(button.text, "Sign In…");
            verify(!cancel.visible);

            mouseClick(button);
            compare(AppModel.session.state, WindowRules.SigningIn);
            compare(button.text, "Waiting for Browser…");
            verify(cancel.visible);
            compare(testDesktop.opened.length, 1);
            verify(testDesktop.opened[0].indexOf("/app/authorize?") > 0, testDesktop.opened[0]);

            // Pressed again while the browser is open: a fresh sign-in, not a no-op.
            mouseClick(button);
            compare(testDesktop.opened.length, 2);
            verify(testDesktop.opened[1] !== testDesktop.opened[0]);

            mouseClick(cancel);
            compare(AppModel.session.state, WindowRules.SignedOut);
            compare(button.text, "Sign In…");
            verify(!cancel.visible);
        }

        function test_failedSignInShowsItsMessageUntilTheNextSignIn() {
            const error = child(narrowCard, "signInError");
            verify(!error.visible);
            mouseClick(child(narrowCard, "signInButton"));
            testModel.answerWithAnotherState();
            compare(AppModel.session.state, WindowRules.SignedOut);
            verify(error.visible);
            compare(error.text, "That sign-in link was for another window. Click Sign in again.");
            compare(error.textFormat, Text.PlainText);

            mouseClick(child(narrowCard, "signInButton"));
            verify(!error.visible);
        }

        function test_bannerRule_data() {
            return [
                { tag: "nothing newer", available: "", required: false, hidden: "", shown: false },
                { tag: "newer", available: "2.4", required: false, hidden: "", shown: true },
                { tag: "put off", available: "2.4", required: false, hidden: "2.4", shown: false },
                { tag: "newer than the one put off", available: "2.5", required: false, hidden: "2.4", shown: true },
                { tag: "required", available: "2.4", required: true, hidden: "", shown: false },
            ];
        }

        function test_bannerRule(row) {
            AppModel.updateBannerHidden = row.hidden;
            AppModel.updater.required = row.required;
            AppModel.updater.available = row.available;
            compare(banner.visible, row.shown);
            compare(banner.implicitHeight > 0, row.shown, "a hidden banner takes no space");
            if (row.shown)
                compare(child(banner, "bannerText").text, "Lumaro " + row.available + " is available.");
        }

        function test_laterPutsOffThatVersionOnly() {
            AppModel.updater.available = "2.4";
            verify(banner.visible);
            mouseClick(child(banner, "later"));
            verify(!banner.visible);
            compare(AppModel.updateBannerHidden, "2.4");
            compare(testModel.storedBannerHidden(), "2.4");

            AppModel.updater.available = "2.5";
            verify(banner.visible);
        }

        function test_installUpdateChecks() {
            AppModel.updater.available = "2.4";
            // The updater's checks are not started in tests: the button must not throw.
            mouseClick(child(banner, "installUpdate"));
            verify(banner.visible);
        }

        function test_downloadFromTheWebsite() {
            testModel.setDownloadURL("https://lumaro.example/app/mac");
            mouseClick(child(requiredCard, "downloadFromWebsite"));
            compare(testDesktop.opened, ["https://lumaro.example/app/mac"]);
        }
    }
}
