/*
 * Checks catalogue sorting, lookup by slug and the list of recently used tools against small
 * hand-made lists. The sort test fixes the system language first, sorts in place and compares the
 * resulting order of slugs. The recent-list test feeds a stored list and a newly used slug through
 * one function and compares the returned list. The data-driven tests fetch their rows by column
 * name, so the names in a data function and its test must match.
 */
#include "catalogue.h"

#include "systemlocale.h"
#include "testenv.h"

#include <QTest>

namespace {

Tool tool(const QString &slug, const QString &name, const QString &nameFr)
{
    return Tool { .slug = slug, .name = name, .nameFr = nameFr };
}

// Joins the order into one string, so a failed comparison prints both orders whole. No slug used
// here may contain a space.
QString slugs(const QList<Tool> &tools)
{
    QStringList result;
    for (const Tool &t : tools)
        result.append(t.slug);
    return result.join(QLatin1Char(' '));
}

}

class ToolCatalogueTest : public QObject {
    Q_OBJECT

private slots:
    void sortTools_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");

        // Numbers by value and letter case ignored; equal titles keep the service's order.
        QTest::newRow("english") << "en-US"
                                 << "plain other-plain two ten zeta";
        // French orders by the French titles, whatever the English order is.
        QTest::newRow("french") << "fr-FR"
                                << "zeta plain two ten other-plain";
    }

    void sortTools()
    {
        QFETCH(QString, language);
        // Must stay alive until the sort has run, because the sort takes its language from here
        // and not from an argument.
        SystemLocale::Override locale({ language }, std::nullopt);
        // Ignoring case, the English titles sort as tool, tool, tool 2, tool 10, zeta, with
        // "plain" before "other-plain" because it is listed first. The French ones sort as alpha,
        // outil, outil 2, outil 10, outil zz.
        QList<Tool> tools {
            tool(QStringLiteral("ten"), QStringLiteral("tool 10"), QStringLiteral("Outil 10")),
            tool(QStringLiteral("zeta"), QStringLiteral("Zeta"), QStringLiteral("Alpha")),
            tool(QStringLiteral("plain"), QStringLiteral("Tool"), QStringLiteral("Outil")),
            tool(QStringLiteral("two"), QStringLiteral("TOOL 2"), QStringLiteral("outil 2")),
            tool(QStringLiteral("other-plain"), QStringLiteral("tool"), QStringLiteral("Outil zz")),
        };
        Catalogue::sortTools(tools);
        QTEST(slugs(tools), "expected");
    }

    void toolLookupIsExact()
    {
        // Two entries share the slug, so the test also fixes that the first one wins.
        const QList<Tool> tools { tool(QStringLiteral("merge-pdf"), QStringLiteral("Merge"), QString()),
                                  tool(QStringLiteral("merge-pdf"), QStringLiteral("Second"), QString()) };
        QCOMPARE(Catalogue::tool(tools, QStringLiteral("merge-pdf"))->name, QStringLiteral("Merge"));
        // A lookup without a match gives a null result; another letter case is no match.
        QVERIFY(!Catalogue::tool(tools, QStringLiteral("Merge-PDF")));
        QVERIFY(!Catalogue::tool({}, QStringLiteral("merge-pdf")));
    }

    void withRecent_data()
    {
        QTest::addColumn<QStringList>("recent");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("first use") << QStringList {} << "a" << QStringList { "a" };
        QTest::newRow("third moves to the front")
            << QStringList { "a", "b", "c", "d" } << "c" << QStringList { "c", "a", "b", "d" };
        QStringList twelve;
        for (int i = 1; i <= 12; ++i)
            twelve.append(QString::number(i));
        // The new slug plus 1 to 11 makes twelve; 12, at the end, is the oldest and falls off.
        QTest::newRow("thirteenth drops the oldest") << twelve << "new" << (QStringList { "new" } + twelve.mid(0, 11));
        QStringList twenty;
        for (int i = 1; i <= 20; ++i)
            twenty.append(QString::number(i));
        // The 5 is taken out before the cut: 1 to 4 and 6 to 12 are eleven entries, and with 5 in
        // front that makes twelve.
        QTest::newRow("a long stored list is cut to 12")
            << twenty << "5"
            << (QStringList { "5" } + QStringList { "1", "2", "3", "4", "6", "7", "8", "9", "10", "11", "12" });
        QTest::newRow("duplicates in the stored list go")
            << QStringList { "a", "b", "a" } << "a" << QStringList { "a", "b" };
    }

    void withRecent()
    {
        QFETCH(QStringList, recent);
        QFETCH(QString, slug);
        QTEST(Catalogue::withRecent(recent, slug), "expected");
    }
};

LUMARO_TEST_MAIN(ToolCatalogueTest)
#include "toolcataloguetest.moc"
