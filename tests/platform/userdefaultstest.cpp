/*
 * Checks UserDefaults against files in temporary directories. A launch is played by one object on
 * a path, and the next launch by a second object on the same path, built after the first has been
 * synced and destroyed. Together the tests fix the order in which a value is found: launch
 * arguments stand above stored values, and registered defaults stand below them.
 */
#include "userdefaults.h"
#include "testenv.h"

#include <QFile>
#include <QTemporaryDir>

class UserDefaultsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void valuesKeepTheirTypesAcrossLaunches()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lumaro.json"));
        {
            UserDefaults defaults(file);
            defaults.setValue(QStringLiteral("flag"), false);
            // Text that reads like a boolean, next to a real one: each has to come back as the
            // type it was stored with.
            defaults.setValue(QStringLiteral("text"), QStringLiteral("true"));
            // The length is given because the data holds a zero byte: nine characters of JSON
            // text, the zero and an x make 11. Without it the array would end after the ninth.
            defaults.setValue(QStringLiteral("data"), QByteArray("[{\"a\":1}]\0x", 11));
            defaults.setValue(QStringLiteral("list"), QStringList { QStringLiteral("b"), QStringLiteral("a") });
            // A map that has a key called "data" with text in it must stay a map of text, and not
            // be mistaken for stored bytes.
            defaults.setValue(
                QStringLiteral("map"),
                QVariantMap { { QStringLiteral("data"), QStringLiteral("not bytes") }, { QStringLiteral("n"), 3 } });
            defaults.sync();
        }
        UserDefaults reopened(file);
        QCOMPARE(reopened.value(QStringLiteral("flag")).typeId(), QMetaType::Bool);
        QCOMPARE(reopened.value(QStringLiteral("flag")).toBool(), false);
        QCOMPARE(reopened.value(QStringLiteral("text")).typeId(), QMetaType::QString);
        QCOMPARE(reopened.value(QStringLiteral("data")).typeId(), QMetaType::QByteArray);
        QCOMPARE(reopened.value(QStringLiteral("data")).toByteArray(), QByteArray("[{\"a\":1}]\0x", 11));
        // The list is deliberately out of alphabetical order, so sorting it would show. The
        // parentheses around the expected list keep its comma from splitting the macro's
        // arguments.
        QCOMPARE(reopened.value(QStringLiteral("list")).toStringList(),
                 (QStringList { QStringLiteral("b"), QStringLiteral("a") }));
        const QVariantMap map = reopened.value(QStringLiteral("map")).toMap();
        QCOMPARE(map.value(QStringLiteral("data")).typeId(), QMetaType::QString);
        QCOMPARE(map.value(QStringLiteral("n")).toInt(), 3);
    }

    void argumentsWinForThisLaunchOnly()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lumaro.json"));
        {
            UserDefaults stored(file);
            stored.setValue(QStringLiteral("LMBaseURL"), QStringLiteral("https://stored.test"));
            stored.sync();
        }
        const QStringList arguments { QStringLiteral("lumaro"), QStringLiteral("-LMBaseURL"),
                                      QStringLiteral("http://127.0.0.1:8123"), QStringLiteral("--verbose") };
        {
            UserDefaults launched(file, arguments);
            QCOMPARE(launched.value(QStringLiteral("LMBaseURL")).toString(), QStringLiteral("http://127.0.0.1:8123"));
            launched.setValue(QStringLiteral("other"), 1);
            launched.sync();
        }
        UserDefaults next(file);
        QCOMPARE(next.value(QStringLiteral("LMBaseURL")).toString(), QStringLiteral("https://stored.test"));
    }

    void argumentDomain_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QVariantMap>("domain");
        QTest::newRow("pair") << QStringList { QStringLiteral("app"), QStringLiteral("-Key"), QStringLiteral("v") }
                              << QVariantMap { { QStringLiteral("Key"), QStringLiteral("v") } };
        // A key at the end of the list has nothing to pair with and is dropped, not stored with an
        // empty value.
        QTest::newRow("key without value")
            << QStringList { QStringLiteral("app"), QStringLiteral("-Key") } << QVariantMap {};
        QTest::newRow("long options are not defaults")
            << QStringList { QStringLiteral("app"), QStringLiteral("--Key"), QStringLiteral("v") } << QVariantMap {};
        // The first entry is skipped even when it looks like a key, which leaves "v" alone and
        // gives an empty map.
        QTest::newRow("program name is skipped")
            << QStringList { QStringLiteral("-Key"), QStringLiteral("v") } << QVariantMap {};
    }
    void argumentDomain()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QVariantMap, domain);
        QCOMPARE(UserDefaults::argumentDomain(arguments), domain);
    }

    void registeredDefaultsYieldToStoredValues()
    {
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(QStringLiteral("lumaro.json")));
        defaults.registerDefaults({ { QStringLiteral("menuBarIcon"), true } });
        QCOMPARE(defaults.value(QStringLiteral("menuBarIcon")), QVariant(true));
        // The stored value is false on purpose: it has to count as present, or the registered true
        // would come back.
        defaults.setValue(QStringLiteral("menuBarIcon"), false);
        QCOMPARE(defaults.value(QStringLiteral("menuBarIcon")), QVariant(false));
    }

    void unreadableFileIsNoCrash()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lumaro.json"));
        QFile broken(file);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{not json");
        // Closing writes out QFile's buffer, so the text is in the file before UserDefaults opens
        // it.
        broken.close();
        UserDefaults defaults(file);
        // An invalid QVariant is the answer for a key without a value, so a file that cannot be
        // parsed behaves like one that holds nothing.
        QVERIFY(!defaults.value(QStringLiteral("anything")).isValid());
    }
};

LUMARO_TEST_MAIN(UserDefaultsTest)
#include "userdefaultstest.moc"
