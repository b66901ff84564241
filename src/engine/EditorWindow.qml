import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import QtWebEngine
import Lumaro.Editor

// One editor tool's page of the service. The view's requests go to `web`, which
// decides them; this file only wires the view to it.
Window {
    id: window

    required property EditorWeb web

    title: web.title
    width: 1180
    height: 820

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: noticeRow.implicitHeight + 16
            visible: window.web.notice !== ""
            color: palette.toolTipBase

            RowLayout {
                id: noticeRow
                anchors.fill: parent
                anchors.margins: 8

                Label {
                    Layout.fillWidth: true
                    text: window.web.notice
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: palette.toolTipText
                    Accessible.role: Accessible.AlertMessage
                }
                Button {
                    text: window.web.dismissText
                    Accessible.name: window.web.dismissText
                    onClicked: window.web.dismissNotice()
                }
            }
        }

        WebEngineView {
            id: view
            Layout.fillWidth: true
            Layout.fillHeight: true
            profile: window.web.profile

            onNavigationRequested: request => window.web.decideNavigation(request)
            onNewWindowRequested: request => window.web.decidePopup(request)
            onUrlChanged: window.web.setCurrentUrl(view.url)
            onLoadingChanged: info => {
                if (info.status === WebEngineView.LoadSucceededStatus)
                    window.web.loadFinished(info.url);
            }

            function putRequestScript() {
                for (const old of view.userScripts.find("request"))
                    view.userScripts.remove(old);
                view.userScripts.insert(window.web.userScript("request", window.web.requestScript));
            }

            Component.onCompleted: {
                view.userScripts.insert(window.web.userScript("tidy", window.web.tidyScript));
                putRequestScript();
                view.url = window.web.page;
            }
        }
    }

    Connections {
        target: window.web

        function onScriptRequested(tag, source) {
            view.runJavaScript(source, result => window.web.scriptFinished(tag, result));
        }
        function onLoadRequested(url) {
            view.url = url;
        }
        function onRequestScriptChanged() {
            view.putRequestScript();
        }
        function onAlertRequested(message, detail) {
            alert.text = message;
            alert.informativeText = detail;
            alert.open();
        }
    }

    Connections {
        target: window.web.profile

        function onDownloadRequested(download) {
            if (download.view === view)
                window.web.decideDownload(download);
        }
    }

    // Its one button is the default OK.
    MessageDialog {
        id: alert
    }
}
