/*
 * Checks the decisions behind the account cards: when the update banner appears, which host the
 * sign-in text names and which download links are handed on for opening. The banner and link
 * checks are table-driven, with each row of a _data slot feeding one run of the slot it is named
 * after. The sign-in and link checks install a stack object as the shared instance, so they have
 * to take it out again before it goes out of scope.
 */
#include "accountcards.h"
#include "appconfig.h"
#include "externalopener.h"
#include "testenv.h"

#include <QtTest>

namespace {

// Keeps the URLs in call order and launches nothing, so a test can tell a refused link from one
// passed on.
class RecordingOpener final : public ExternalOpener {
public:
    QList<QUrl> opened;
    void openURL(const QUrl &url) override { opened.append(url); }
    void revealFile(const QString &) override { }
};

}

class AccountCardsTest : public QObject {
    Q_OBJECT

private slots:
    void bannerShown_data()
    {
        QTest::addColumn<QString>("available");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<bool>("shown");

        QTest::newRow("nothing newer") << QString() << false << QString() << false;
        QTest::newRow("nothing newer, required") << QString() << true << QString() << false;
        QTest::newRow("newer, never dismissed") << "2.4" << false << QString() << true;
        QTest::newRow("newer, that one dismissed") << "2.4" << false << "2.4" << false;
        QTest::newRow("newer than the dismissed one") << "2.5" << false << "2.4" << true;
        // The rule is inequality, not version order: 2.3 is older than the dismissed 2.4, yet it
        // is a different text, so the banner shows.
        QTest::newRow("older than the dismissed one") << "2.3" << false << "2.4" << true;
        QTest::newRow("dismissed text differs only in case") << "2.4-Beta" << false << "2.4-beta" << true;
        QTest::newRow("required wins") << "2.4" << true << QString() << false;
        QTest::newRow("required and dismissed") << "2.4" << true << "2.4" << false;
    }

    void bannerShown()
    {
        QFETCH(QString, available);
        QFETCH(bool, required);
        QFETCH(QString, hidden);
        QFETCH(bool, shown);
        QCOMPARE(AccountCards::bannerShown(available, required, hidden), shown);
    }

    // The sign-in card names the built-in origin's host, never a base URL a user set.
    void signInBodyNamesTheBuiltInHost()
    {
        AppConfig config(QVariantMap { { QStringLiteral("LMURLScheme"), QStringLiteral("lumaro") },
                                       { QStringLiteral("LMDefaultBaseURL"), QStringLiteral("http://127.0.0.1:9") } },
                         QUrl(QStringLiteral("https://files.lumaro.example")));
        AppConfig::setShared(&config);
        const QString body = AccountCardTexts().signInBody();
        // A failing QVERIFY returns from the slot at once, so the pointer to the local config is
        // cleared before the checks.
        AppConfig::setShared(nullptr);
        QVERIFY2(body.contains(QStringLiteral(" on files.lumaro.example in your browser")), qPrintable(body));
        QVERIFY(!body.contains(QStringLiteral("127.0.0.1")));
    }

    void downloadPage_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("opened");

        QTest::newRow("https") << QUrl(QStringLiteral("https://lumaro.example/app/mac")) << true;
        QTest::newRow("http") << QUrl(QStringLiteral("http://lumaro.example/app/mac")) << true;
        QTest::newRow("empty") << QUrl() << false;
        QTest::newRow("file") << QUrl(QStringLiteral("file:///usr/bin/xterm")) << false;
        QTest::newRow("mail") << QUrl(QStringLiteral("mailto:someone@lumaro.example")) << false;
        // The scheme is accepted here but the URL has no host, which is enough to refuse it.
        QTest::newRow("no host") << QUrl(QStringLiteral("https:app/mac")) << false;
        QTest::newRow("script") << QUrl(QStringLiteral("javascript:alert(1)")) << false;
    }

    void downloadPage()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, opened);
        RecordingOpener opener;
        ExternalOpener::setShared(&opener);
        AccountCardRules().openDownloadPage(url);
        ExternalOpener::setShared(nullptr);
        // Comparing the whole list also catches a link opened twice.
        QCOMPARE(opener.opened, opened ? QList<QUrl> { url } : QList<QUrl> {});
    }
};

LUMARO_TEST_MAIN(AccountCardsTest)
#include "accountcardstest.moc"
