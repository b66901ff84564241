#include "externalopener.h"
#include "testenv.h"

#include <QDesktopServices>
#include <QTest>

namespace {

// Every scheme a row below uses, so that nothing reaches the real desktop.
const QStringList handledSchemes { "http",   "https", "mailto", "file", "javascript", "data",
                                   "lumaro", "smb",   "ftp",    "tel",  "ssh",        "vbscript" };

}

// Whatever asks for it (a service's answer, a page in an editor window, a menu), the
// desktop opener hands only web and mail addresses to the desktop: a folder is shown
// through the file manager's reveal, never opened as an address.
class ExternalOpenerTest : public QObject {
    Q_OBJECT

public slots:
    // Stands in for the desktop's handlers of every scheme below.
    void open(const QUrl &url) { m_opened.append(url); }

private:
    QList<QUrl> m_opened;

private slots:
    void init()
    {
        m_opened.clear();
        for (const QString &scheme : handledSchemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }

    void cleanup()
    {
        for (const QString &scheme : handledSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void opensOnlyWebAndMail_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("opened");

        QTest::newRow("https page") << QUrl("https://lumaro.example/app/mac") << true;
        QTest::newRow("http page") << QUrl("http://127.0.0.1:8080/support") << true;
        QTest::newRow("upper-case scheme") << QUrl("HTTPS://lumaro.example/") << true;
        QTest::newRow("mail") << QUrl("mailto:help@lumaro.example?subject=Hi") << true;
        QTest::newRow("a file") << QUrl::fromLocalFile("/etc/passwd") << false;
        QTest::newRow("a folder") << QUrl::fromLocalFile("/home/") << false;
        QTest::newRow("script") << QUrl("javascript:alert(1)") << false;
        QTest::newRow("data") << QUrl("data:text/html,<b>x</b>") << false;
        QTest::newRow("our own scheme") << QUrl("lumaro://tool/compress-pdf") << false;
        QTest::newRow("network share") << QUrl("smb://server/share/run.exe") << false;
        QTest::newRow("ftp") << QUrl("ftp://files.example/a.zip") << false;
        QTest::newRow("telephone") << QUrl("tel:+331234") << false;
        QTest::newRow("https without a host") << QUrl("https:///etc/passwd") << false;
        QTest::newRow("mail without an address") << QUrl("mailto:") << false;
        QTest::newRow("no scheme") << QUrl("/usr/bin/xterm") << false;
        QTest::newRow("empty") << QUrl() << false;
    }

    void opensOnlyWebAndMail()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, opened);
        DesktopOpener().openURL(url);
        QCOMPARE(m_opened, opened ? QList<QUrl> { url } : QList<QUrl> {});
        QCOMPARE(ExternalOpener::allows(url), opened);
    }
};

LUMARO_GUI_TEST_MAIN(ExternalOpenerTest)
#include "externalopenertest.moc"
