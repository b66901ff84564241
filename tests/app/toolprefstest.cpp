/*
 * Checks how remembered tool options are read from stored text, written back, filtered, sent and
 * combined with an answer from the server. A table maps a tool's slug to its option values, and
 * the values are text throughout. Stored text is read leniently, losing damaged entries only,
 * while a malformed server answer is refused whole and gives an empty optional. One sample tool
 * acts both as the filter for permitted keys and as the entire catalogue for the merge.
 */
#include "toolprefs.h"

#include "testenv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using Table = ToolPrefs::Table;
using Values = ToolPrefs::Values;

namespace {

// The keys matter to the filter tests: "quality" and "grayscale" are ordinary options, "password"
// is declared but must not be remembered, and "level" is known only through the presets.
Tool compressTool()
{
    Tool tool { .slug = QStringLiteral("compress-pdf") };
    tool.options = { ToolOption { .key = QStringLiteral("quality"), .type = QStringLiteral("select") },
                     ToolOption { .key = QStringLiteral("password"), .type = QStringLiteral("password") },
                     ToolOption { .key = QStringLiteral("grayscale"), .type = QStringLiteral("checkbox") } };
    tool.presets = ToolPresets { .key = QStringLiteral("level") };
    return tool;
}

}

// The test columns carry these types through Qt's meta-type system. The macro has to stand outside
// any namespace and before the first use of the type.
Q_DECLARE_METATYPE(Table)
Q_DECLARE_METATYPE(std::optional<Table>)

class ToolPrefsTest : public QObject {
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Table>("expected");

        // The damaged rows expect this same table, which shows that tool "a" survives whatever is
        // wrong with "b".
        const Table good { { QStringLiteral("a"), Values { { QStringLiteral("q"), QStringLiteral("80") } } } };
        QTest::newRow("one tool") << R"({"a":{"q":"80"}})" << good;
        // One damaged entry must not cost the other tools their values.
        QTest::newRow("a number among the values drops that tool only") << R"({"a":{"q":"80"},"b":{"q":80}})" << good;
        QTest::newRow("an array for a tool") << R"({"a":{"q":"80"},"b":["x"]})" << good;
        // Text that cannot be read as a table gives an empty table and no error, the same as when
        // nothing was stored.
        QTest::newRow("not an object") << R"(["a"])" << Table {};
        QTest::newRow("not json") << "{a" << Table {};
        QTest::newRow("nothing stored") << "" << Table {};
    }

    void read()
    {
        QFETCH(QString, stored);
        QTEST(ToolPrefs::read(stored), "expected");
    }

    void writeReadsBack()
    {
        // The accented letter and the quotes test the encoding and escaping; "b" shows that a tool
        // with no values is still there after the round trip.
        const Table table { { QStringLiteral("a"), Values { { QStringLiteral("q"), QStringLiteral("é \"x\"") } } },
                            { QStringLiteral("b"), Values {} } };
        QCOMPARE(ToolPrefs::read(ToolPrefs::write(table)), table);
    }

    void allowedDropsPasswordsAndUnknownKeys()
    {
        const Values values { { QStringLiteral("quality"), QStringLiteral("80") },
                              { QStringLiteral("password"), QStringLiteral("secret") },
                              { QStringLiteral("level"), QStringLiteral("custom") },
                              { QStringLiteral("unknown"), QStringLiteral("1") } };
        // "level" stays although it is no option, because it is the preset key. "password" goes
        // although the tool declares it.
        const Values expected { { QStringLiteral("quality"), QStringLiteral("80") },
                                { QStringLiteral("level"), QStringLiteral("custom") } };
        QCOMPARE(ToolPrefs::allowed(compressTool(), values), expected);
    }

    void pushBody()
    {
        // Parsed again before comparing, so neither the spacing nor the member order of the JSON
        // matters.
        const QJsonObject body
            = QJsonDocument::fromJson(ToolPrefs::pushBody(QStringLiteral("compress-pdf"),
                                                          { { QStringLiteral("quality"), QStringLiteral("80") } }))
                  .object();
        QCOMPARE(body.value(QStringLiteral("key")).toString(), QStringLiteral("tool:compress-pdf"));
        QCOMPARE(body.value(QStringLiteral("value")).toObject(),
                 (QJsonObject { { QStringLiteral("quality"), QStringLiteral("80") } }));
    }

    void merged_data()
    {
        QTest::addColumn<Table>("local");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<std::optional<Table>>("expected");

        const Table none;
        const Table local { { QStringLiteral("compress-pdf"),
                              Values { { QStringLiteral("quality"), QStringLiteral("50") } } } };
        // The JSON value true arrives as the text "true", since values are kept as text. "theme"
        // lacks the "tool:" prefix and is passed over without spoiling the answer.
        QTest::newRow("fills a tool without local values")
            << none
            << QByteArray(R"({"prefs":{"tool:compress-pdf":{"quality":"80","grayscale":true},"theme":{"x":"y"}}})")
            << std::optional<Table>(Table { { QStringLiteral("compress-pdf"),
                                              Values { { QStringLiteral("quality"), QStringLiteral("80") },
                                                       { QStringLiteral("grayscale"), QStringLiteral("true") } } } });
        // The local 50 stays and the server's 80 is ignored.
        QTest::newRow("local values win") << local << QByteArray(R"({"prefs":{"tool:compress-pdf":{"quality":"80"}}})")
                                          << std::optional<Table>(local);
        QTest::newRow("a password from the server is not kept")
            << none << QByteArray(R"({"prefs":{"tool:compress-pdf":{"password":"hunter2","quality":"70"}}})")
            << std::optional<Table>(Table { { QStringLiteral("compress-pdf"),
                                              Values { { QStringLiteral("quality"), QStringLiteral("70") } } } });
        // The result holds a value, an empty table: an unknown tool is skipped, but the answer
        // itself is accepted.
        QTest::newRow("a tool the catalogue does not know")
            << none << QByteArray(R"({"prefs":{"tool:gone":{"quality":"70"}}})") << std::optional<Table>(none);
        // From here on the expected optional is empty, which differs from an empty table: the
        // answer is refused and the local values are not returned as a result.
        QTest::newRow("prefs is an array") << local << QByteArray(R"({"prefs":[]})") << std::optional<Table>();
        // Stricter than reading the stored text: one tool entry of the wrong type refuses the
        // entire answer.
        QTest::newRow("a member that is no object")
            << local << QByteArray(R"({"prefs":{"tool:compress-pdf":"80"}})") << std::optional<Table>();
        QTest::newRow("no json") << local << QByteArray("<html>") << std::optional<Table>();
    }

    void merged()
    {
        QFETCH(Table, local);
        QFETCH(QByteArray, answer);
        // The catalogue holds just the sample tool, which is what makes "tool:gone" unknown.
        QTEST(ToolPrefs::merged(local, answer, { compressTool() }), "expected");
    }
};

LUMARO_TEST_MAIN(ToolPrefsTest)
#include "toolprefstest.moc"
