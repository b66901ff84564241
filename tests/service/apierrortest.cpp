/*
 * Checks how an HTTP status and a response body are turned into an APIError, and what sentence
 * that error shows. Tables feed status and body pairs to API::check(), which throws for a failure
 * and returns quietly for a success. Further tests compare descriptions, equality and the French
 * translation. The shared configuration set up at the start supplies the host named in the offline
 * message.
 */
#include "api.h"
#include "appconfig.h"
#include "testenv.h"
#include "translator.h"

#include <QTranslator>

// Makes the error type known to Qt's meta-type system, so it can be a column of the test tables
// and be fetched from them.
Q_DECLARE_METATYPE(APIError)

namespace {
const QString generic500 = QStringLiteral("Something went wrong on our side (500). Try again in a minute.");
}

// How an answer of the service becomes the error the user reads.
class APIErrorTest : public QObject {
    Q_OBJECT
private:
    const AppConfig m_config { {}, QUrl(QStringLiteral("https://service.example")) };

private Q_SLOTS:
    // The address of a member is handed over, so the configuration lasts as long as the test
    // object.
    void initTestCase() { AppConfig::setShared(&m_config); }

    void check_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<APIError>("expected");

        // A status of 401 is decided before the body is read, so even a valid updateRequired code
        // gives signedOut.
        QTest::newRow("401 whatever the body")
            << 401 << QByteArray(R"({"error":"updateRequired"})") << APIError::signedOut();
        QTest::newRow("401 empty") << 401 << QByteArray() << APIError::signedOut();
        QTest::newRow("426 update required")
            << 426 << QByteArray(R"({"error":"updateRequired","message":"Update"})") << APIError::updateRequired();
        // Apart from 401, the code in the body decides and not the status: 400 gives the same
        // error here as 426 did above.
        QTest::newRow("update required on any status")
            << 400 << QByteArray(R"({"error":"updateRequired"})") << APIError::updateRequired();
        QTest::newRow("413 too big with limit")
            << 413 << QByteArray(R"({"error":"tooBig","maxMb":250})") << APIError::tooBig(250);
        // A missing maxMb falls back to 100, while the row before takes 250 from the body.
        QTest::newRow("413 too big without limit")
            << 413 << QByteArray(R"({"error":"tooBig"})") << APIError::tooBig(100);
        QTest::newRow("422 bad files with message")
            << 422 << QByteArray(R"({"error":"badFiles","message":"Only PDF files."})")
            << APIError::badFiles(QStringLiteral("Only PDF files."));
        // Without a message the error gets a built-in sentence, so the user never sees an empty
        // text.
        QTest::newRow("422 bad files without message")
            << 422 << QByteArray(R"({"error":"badFiles"})")
            << APIError::badFiles(QStringLiteral("This tool doesn't take these files."));
        // For a code that is not known, the message is passed on unchanged, markup included.
        QTest::newRow("unknown code with message")
            << 400 << QByteArray(R"({"error":"quotaGone","message":"<b>Plan</b> ended."})")
            << APIError::server(QStringLiteral("<b>Plan</b> ended."));
        QTest::newRow("unknown code without message")
            << 409 << QByteArray(R"({"error":"conflict"})")
            << APIError::server(QStringLiteral("Something went wrong on our side (409). Try again in a minute."));
        QTest::newRow("html 500") << 500 << QByteArray("<html><body>Bad gateway</body></html>")
                                  << APIError::server(generic500);
        // A message counts only together with an error code. Alone it is ignored, and the general
        // sentence with the status is shown.
        QTest::newRow("json without error")
            << 500 << QByteArray(R"({"message":"hidden"})") << APIError::server(generic500);
        QTest::newRow("error of the wrong type")
            << 500 << QByteArray(R"({"error":5,"message":"m"})") << APIError::server(generic500);
        // One field of the wrong type makes the whole body unusable. The text "250" therefore
        // leads neither to tooBig(250) nor to the default of 100, but to the general sentence with
        // 413.
        QTest::newRow("maxMb of the wrong type makes no body")
            << 413 << QByteArray(R"({"error":"tooBig","maxMb":"250"})")
            << APIError::server(QStringLiteral("Something went wrong on our side (413). Try again in a minute."));
        QTest::newRow("empty 503") << 503 << QByteArray()
                                   << APIError::server(QStringLiteral(
                                          "Something went wrong on our side (503). Try again in a minute."));
        // Anything outside 200 to 299 is a failure, so a redirect that reaches this point is
        // reported with its status.
        QTest::newRow("redirect left unfollowed")
            << 302 << QByteArray()
            << APIError::server(QStringLiteral("Something went wrong on our side (302). Try again in a minute."));
    }
    void check()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(APIError, expected);
        try {
            API::check(body, status);
            QFAIL("no error thrown");
        } catch (const APIError &error) {
            // The descriptions are compared first because a mismatch then prints both texts. The
            // equality check after it also catches a wrong kind of error that happens to read the
            // same.
            QCOMPARE(error.errorDescription(), expected.errorDescription());
            QVERIFY(error == expected);
        }
    }

    void successesPass_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("204") << 204;
        QTest::newRow("299") << 299;
    }
    void successesPass()
    {
        QFETCH(int, status);
        // There is nothing to compare: the test passes when the call returns, and an exception
        // would fail it. An empty body is fine for a success.
        API::check(QByteArray(), status);
    }

    void notHTTPIsOffline()
    {
        // No status means that no HTTP answer came at all. This line makes sure something is
        // thrown, since the block below would pass silently if nothing were.
        QVERIFY_THROWS_EXCEPTION(APIError, API::check(QByteArray(), std::nullopt));
        try {
            API::check(QByteArray(), std::nullopt);
        } catch (const APIError &error) {
            QVERIFY(error == APIError::offline());
        }
    }

    void descriptions_data()
    {
        QTest::addColumn<APIError>("error");
        QTest::addColumn<QString>("text");
        // A tool error carries a code and a message, and just the message is shown.
        QTest::newRow("tool") << APIError::tool(QStringLiteral("noVideo"), QStringLiteral("No video.")) << "No video.";
        QTest::newRow("tooBig") << APIError::tooBig(100) << "Your plan opens files up to 100 MB.";
        QTest::newRow("signedOut") << APIError::signedOut() << "Sign in to run tools.";
        QTest::newRow("offline names the built-in host")
            << APIError::offline() << "No connection to service.example. Check your internet and try again.";
        QTest::newRow("updateRequired") << APIError::updateRequired()
                                        << "This version of Lumaro is too old to run tools. Update it to keep going.";
        QTest::newRow("failed") << APIError::failed(QStringLiteral("It broke.")) << "It broke.";
    }
    void descriptions()
    {
        QFETCH(APIError, error);
        QFETCH(QString, text);
        QCOMPARE(error.errorDescription(), text);
        // what() has to give the same sentence as UTF-8, so code that catches a std::exception
        // reads the same text.
        QCOMPARE(QString::fromUtf8(error.what()), text);
    }

    void equality()
    {
        QVERIFY(APIError::tool(QStringLiteral("a"), QStringLiteral("m"))
                == APIError::tool(QStringLiteral("a"), QStringLiteral("m")));
        QVERIFY(!(APIError::tool(QStringLiteral("a"), QStringLiteral("m"))
                  == APIError::tool(QStringLiteral("b"), QStringLiteral("m"))));
        // Same text but a different kind is not equal. The kind, the code and the number all take
        // part in the comparison, as the lines around this one show.
        QVERIFY(!(APIError::server(QStringLiteral("m")) == APIError::failed(QStringLiteral("m"))));
        QVERIFY(!(APIError::tooBig(1) == APIError::tooBig(2)));
    }

    void frenchSentencesComeFromTheTable()
    {
        QVERIFY(installTranslations(QStringLiteral("fr")));
        QCOMPARE(APIError::signedOut().errorDescription(), QStringLiteral("Connectez-vous pour utiliser les outils."));
        QCOMPARE(APIError::tooBig(50).errorDescription(),
                 QStringLiteral("Votre formule ouvre les fichiers jusqu’à 50 Mo."));
        // Text from the service is never translated.
        QCOMPARE(APIError::server(QStringLiteral("Sign in to run tools.")).errorDescription(),
                 QStringLiteral("Sign in to run tools."));
        // The translators hang on the application object and would otherwise stay active for
        // whatever runs afterwards, where English is expected.
        const auto translators = QCoreApplication::instance()->findChildren<QTranslator *>();
        for (QTranslator *translator : translators)
            QCoreApplication::removeTranslator(translator);
    }
};

LUMARO_TEST_MAIN(APIErrorTest)
#include "apierrortest.moc"
