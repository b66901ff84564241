/*
 * Checks the editor's decision rules table by table: where navigations and pop-ups go, which
 * addresses may leave the application, when two addresses share an origin, and how tokens,
 * download names and hand-over sizes are treated. Each _data slot lists the cases, and the slot of
 * the same name fetches one row, makes one call and compares the answer. No web page is loaded:
 * addresses are plain QUrl values and scripts are examined as text. The answers are separate steps
 * of one path, so an address sent outside by one rule still has to pass isOpenableOutside.
 */
#include "editorpolicy.h"
#include "editorscripts.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace EditorPolicy;

// The enums travel as columns of test data, which pass through Qt's meta-type system.
Q_DECLARE_METATYPE(EditorPolicy::Navigation)
Q_DECLARE_METATYPE(EditorPolicy::Popup)
Q_DECLARE_METATYPE(EditorPolicy::HandOver)

class EditorPolicyTest : public QObject {
    Q_OBJECT

    const QUrl page { QStringLiteral("http://127.0.0.1:8123/edit-pdf") };

private Q_SLOTS:
    void navigation_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("other");
        QTest::addColumn<Navigation>("expected");
        const auto A = Navigation::Allow;
        const auto O = Navigation::OpenOutside;
        QTest::newRow("no url") << QString() << true << false << Navigation::Cancel;
        // Blob, data and about addresses have no host to compare, so they are let through by
        // scheme.
        QTest::newRow("blob main frame") << "blob:http://127.0.0.1:8123/1d2e" << true << false << A;
        QTest::newRow("data main frame") << "data:text/html,hi" << true << false << A;
        QTest::newRow("about main frame") << "about:blank" << true << false << A;
        // A frame may show a web page of another host, which in the main frame would be sent
        // outside. Schemes that are not for the web leave even from a frame.
        QTest::newRow("subframe other host") << "https://video.example/embed" << false << false << A;
        QTest::newRow("subframe non-web") << "ftp://files.example/a" << false << false << O;
        QTest::newRow("subframe mail") << "mailto:help@lumaro.example" << false << false << O;
        QTest::newRow("same page") << "http://127.0.0.1:8123/edit-pdf" << true << false << A;
        QTest::newRow("same path new query") << "http://127.0.0.1:8123/edit-pdf?x=1#top" << true << false << A;
        // Host and path decide here and the port does not. This is looser than isSameOrigin, so a
        // page that was allowed to load may still be of another origin.
        QTest::newRow("same path other port") << "http://127.0.0.1:9000/edit-pdf" << true << false << A;
        QTest::newRow("link other path") << "http://127.0.0.1:8123/pricing" << true << false << O;
        QTest::newRow("redirect other path") << "http://127.0.0.1:8123/login" << true << true << A;
        // Being a redirect does not help across hosts, even though the path is the editor's own.
        QTest::newRow("redirect other host") << "https://outside.example/edit-pdf" << true << true << O;
        QTest::newRow("link other host") << "https://outside.example/" << true << false << O;
        QTest::newRow("mail") << "mailto:help@lumaro.example" << true << false << O;
        // OpenOutside means only "not in the editor". isOpenableOutside refuses ftp, so a caller
        // has to ask it before passing the address on.
        QTest::newRow("non-web main frame") << "ftp://files.example/a" << true << false << O;
    }
    void navigation()
    {
        QFETCH(QString, url);
        QFETCH(bool, mainFrame);
        QFETCH(bool, other);
        QFETCH(Navigation, expected);
        QCOMPARE(EditorPolicy::navigation(QUrl(url), mainFrame, other, page), expected);
    }

    void popup_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<Popup>("expected");
        QTest::newRow("no url") << QString() << Popup::Ignore;
        QTest::newRow("same host") << "http://127.0.0.1:8123/other" << Popup::LoadHere;
        // Only the host is compared: port 1 differs from the page's 8123 and the pop-up still
        // loads in the editor.
        QTest::newRow("same host other port") << "http://127.0.0.1:1/other" << Popup::LoadHere;
        QTest::newRow("blob") << "blob:http://127.0.0.1:8123/1d2e" << Popup::LoadHere;
        QTest::newRow("other host") << "https://outside.example/" << Popup::OpenOutside;
        // Unlike a navigation of the main frame, a pop-up with a data address is turned away, and
        // isOpenableOutside then refuses it too.
        QTest::newRow("data") << "data:text/html,hi" << Popup::OpenOutside;
    }
    void popup()
    {
        QFETCH(QString, url);
        QFETCH(Popup, expected);
        QCOMPARE(EditorPolicy::popup(QUrl(url), page), expected);
    }

    void openableOutside_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("expected");
        QTest::newRow("https") << "https://outside.example/a" << true;
        QTest::newRow("http") << "http://outside.example/a" << true;
        QTest::newRow("mailto") << "mailto:help@lumaro.example" << true;
        // QUrl puts the scheme in lower case when parsing, so a comparison with "https" holds.
        QTest::newRow("upper-case scheme") << "HTTPS://outside.example/" << true;
        // With a single slash, "nowhere" is the path and the host is empty. Web addresses need a
        // host; a mailto address has none and passes all the same.
        QTest::newRow("http without host") << "http:/nowhere" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://files.example/a" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("app scheme") << "lumaro://tool?slug=x" << false;
        QTest::newRow("data") << "data:text/html,hi" << false;
    }
    void openableOutside()
    {
        QFETCH(QString, url);
        QFETCH(bool, expected);
        QCOMPARE(isOpenableOutside(QUrl(url)), expected);
    }

    void sameOrigin_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("expected");
        QTest::newRow("same") << "http://127.0.0.1:8123/a?b"
                              << "http://127.0.0.1:8123/edit-pdf" << true;
        QTest::newRow("other port") << "http://127.0.0.1:9000/edit-pdf"
                                    << "http://127.0.0.1:8123/edit-pdf" << false;
        QTest::newRow("other scheme") << "https://127.0.0.1:8123/"
                                      << "http://127.0.0.1:8123/" << false;
        // 443 is the default port of https, so a written port and a missing one have to compare as
        // equal.
        QTest::newRow("default port written") << "https://lumaro.example:443/a"
                                              << "https://lumaro.example/b" << true;
        // To QUrl this is the scheme "blob" with no host, although the page's origin stands in its
        // text. It must not count as the service's origin, or a document made by a page would be
        // treated like the service's own.
        QTest::newRow("blob") << "blob:http://127.0.0.1:8123/1d2e"
                              << "http://127.0.0.1:8123/edit-pdf" << false;
        QTest::newRow("data") << "data:text/html,hi"
                              << "http://127.0.0.1:8123/edit-pdf" << false;
        QTest::newRow("about") << "about:blank"
                               << "http://127.0.0.1:8123/edit-pdf" << false;
        QTest::newRow("nothing loaded") << QString() << "http://127.0.0.1:8123/edit-pdf" << false;
    }
    void sameOrigin()
    {
        QFETCH(QString, url);
        // This local page is the row's own and hides the class's constant.
        QFETCH(QString, page);
        QFETCH(bool, expected);
        QCOMPARE(isSameOrigin(QUrl(url), QUrl(page)), expected);
    }

    void originText_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("expected");
        QTest::newRow("port") << "http://127.0.0.1:8123/edit-pdf"
                              << "http://127.0.0.1:8123";
        // Host in lower case, default port and path dropped: the form a browser gives in
        // location.origin. The scripts compare the two as text, so a leftover ":443" or a capital
        // letter would make the guard fail on the right page.
        QTest::newRow("default https port") << "https://Lumaro.example:443/fr/x"
                                            << "https://lumaro.example";
        // The brackets have to stay, or the port could not be told from the address.
        QTest::newRow("ipv6") << "http://[::1]:8080/x"
                              << "http://[::1]:8080";
    }
    void originText()
    {
        QFETCH(QString, page);
        QFETCH(QString, expected);
        QCOMPARE(EditorPolicy::originText(QUrl(page)), expected);
    }

    void filteredToken_data()
    {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << std::optional<QString>(QStringLiteral("abc.DEF_1-2")) << "abc.DEF_1-2";
        // Letters, digits, dot, hyphen and underscore pass. Here the quotes, space, backslash,
        // semicolon and line break go, which leaves a, b, c, d, e.
        QTest::newRow("quote space backslash") << std::optional<QString>(QStringLiteral("a'b c\\d\";e\n")) << "abcde";
        // What is left of the attempt to end the string is one harmless word: x, fetch and evil
        // run together without quotes, brackets or slashes.
        QTest::newRow("script breakout") << std::optional<QString>(QStringLiteral("x'; fetch('//evil')//"))
                                         << "xfetchevil";
        // Letters and digits of other scripts pass too; the filter is not limited to ASCII.
        QTest::newRow("other scripts' letters") << std::optional<QString>(QStringLiteral("jeton-é٣")) << "jeton-é٣";
        QTest::newRow("none") << std::optional<QString>() << QString();
        // A token with nothing left gives the same empty string as no token, so callers have one
        // case to handle.
        QTest::newRow("all filtered") << std::optional<QString>(QStringLiteral("' \"")) << QString();
    }
    void filteredToken()
    {
        QFETCH(std::optional<QString>, token);
        QFETCH(QString, expected);
        QCOMPARE(EditorPolicy::filteredToken(token), expected);
    }

    void tokenScripts()
    {
        // Without a token the first line is left out; with one it is guarded by the origin.
        const QString withToken = EditorScripts::request(QStringLiteral("tok"), page);
        QVERIFY(withToken.contains(QLatin1String("window.__lmTok = 'tok';")));
        // The guard carries the page's origin without its path, so it holds on whatever path of
        // the service the script runs.
        QVERIFY(withToken.contains(QLatin1String("location.origin === \"http://127.0.0.1:8123\"")));
        QVERIFY(!EditorScripts::request(QString(), page).contains(QLatin1String("window.__lmTok =")));
        // The two scripts treat an empty token differently. request() leaves the assignment out,
        // while tokenLine() sets null, because it may run in a page that still holds an older
        // token.
        QVERIFY(EditorScripts::tokenLine(QString(), page).endsWith(QLatin1String("window.__lmTok = null;")));
        // A sentence that would end the literal stays inside it.
        const QString tidy = EditorScripts::tidy(QStringLiteral("It's \"local\" </script>\u2028"));
        // The inner quotes come out as \" and U+2028, which can count as a line end in a script,
        // as its escape. The </script> stays as it is.
        QVERIFY(tidy.contains(QLatin1String("var mac = \"It's \\\"local\\\" </script>\\u2028\";")));
    }

    void safeDownloadName_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "report.pdf"
                               << "report.pdf";
        // Only the last part of a path is kept, so a suggested name cannot choose the folder it
        // lands in.
        QTest::newRow("path") << "../../.config/autostart/x.desktop"
                              << "x.desktop";
        // Backslashes separate folders too, even on a system where they are legal in file names.
        QTest::newRow("backslash path") << "..\\..\\evil.exe"
                                        << "evil.exe";
        QTest::newRow("control characters") << "re\u0007po\nrt\u007f.pdf"
                                            << "report.pdf";
        // An empty name, ".", ".." and a name ending in a slash leave no usable last part, so a
        // fixed name takes their place.
        QTest::newRow("empty") << QString() << "download";
        QTest::newRow("dot") << "."
                             << "download";
        QTest::newRow("dot dot") << "a/.."
                                 << "download";
        QTest::newRow("trailing slash") << "folder/"
                                        << "download";
        // Saved where the user sees it.
        QTest::newRow("hidden file") << ".bashrc"
                                     << "_.bashrc";
    }
    void safeDownloadName()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, expected);
        QCOMPARE(EditorPolicy::safeDownloadName(suggested), expected);
    }

    void uniqueDownloadPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << "report.pdf" << QStringList() << "report.pdf";
        // Counting starts at 2, as the file without a number is the first.
        QTest::newRow("second") << "report.pdf" << QStringList { "report.pdf" } << "report 2.pdf";
        QTest::newRow("third") << "report.pdf" << QStringList { "report.pdf", "report 2.pdf" } << "report 3.pdf";
        // The number goes before the last extension only, hence "archive.tar 2.gz".
        QTest::newRow("two extensions") << "archive.tar.gz" << QStringList { "archive.tar.gz" } << "archive.tar 2.gz";
        QTest::newRow("no extension") << "README" << QStringList { "README" } << "README 2";
        // A leading dot does not start an extension; otherwise the result would be " 2.bashrc".
        QTest::newRow("hidden file") << ".bashrc" << QStringList { ".bashrc" } << ".bashrc 2";
        // The trailing slash tells the test to make a folder. Folders occupy a name just as files
        // do.
        QTest::newRow("folder of that name") << "out" << QStringList { "out/" } << "out 2";
        // A path built with chained arg() calls would put the number in place of the name's own
        // %1.
        QTest::newRow("placeholder in the name") << "scan %1.pdf" << QStringList { "scan %1.pdf" } << "scan %1 2.pdf";
    }
    void uniqueDownloadPath()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString &entry : existing) {
            if (entry.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir(dir.path()).mkdir(entry.chopped(1)));
            } else {
                // Opening for writing creates an empty file, which is enough: only its existence
                // is asked about.
                QFile file(dir.filePath(entry));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        const auto taken = [](const QString &path) {
            return QFileInfo::exists(path);
        };
        QCOMPARE(EditorPolicy::uniqueDownloadPath(dir.path(), name, taken), dir.filePath(expected));
    }

    void uniqueDownloadPathSkipsNamesInProgress()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("report.pdf"));
        // Nothing named report.pdf is on disk; the callback alone claims it. The result shows that
        // the callback's answer counts, which lets a caller reserve names whose files do not exist
        // yet.
        const auto taken = [&first](const QString &path) {
            return path == first;
        };
        QCOMPARE(EditorPolicy::uniqueDownloadPath(dir.path(), QStringLiteral("report.pdf"), taken),
                 dir.filePath(QStringLiteral("report 2.pdf")));
    }

    void handOver_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<HandOver>("expected");
        QTest::newRow("empty") << qint64(0) << HandOver::Nothing;
        QTest::newRow("one byte") << qint64(1) << HandOver::Send;
        // The limit is 80,000,000 bytes and belongs to the allowed range: 80,000,000 is sent and
        // 80,000,001 is too large.
        QTest::newRow("at the limit") << qint64(80'000'000) << HandOver::Send;
        QTest::newRow("one byte over") << qint64(80'000'001) << HandOver::TooLarge;
    }
    void handOver()
    {
        QFETCH(qint64, total);
        QFETCH(HandOver, expected);
        QCOMPARE(EditorPolicy::handOver(total), expected);
    }
};

LUMARO_TEST_MAIN(EditorPolicyTest)
#include "editorpolicytest.moc"
