/*
 * Checks the rules of navigation as plain functions: each test builds a State or a few values,
 * calls one function and compares the returned state, text or choice, with no window involved. The
 * tables cover what the bar shows, the wording of the search field and where a drop goes. The
 * other tests follow a change of section, path or search text through the state. Typing can take
 * two calls in order, searchChanged and then sectionChanged, with a flag from the first saying
 * whether the section moves.
 */
#include "navigation.h"
#include "interfacelanguage.h"
#include "testenv.h"

using namespace Navigation;

namespace {

// Name and slug are the same text, and the other fields keep their defaults.
Tool tool(const QString &slug)
{
    Tool t;
    t.slug = slug;
    t.name = slug;
    return t;
}

// Builds a path of the given depth from tool-0, tool-1 and so on; 0 means that no tool page is
// open.
State state(int pathCount, std::optional<Section> section, const QString &search = QString(), bool profileOpen = false)
{
    State s;
    for (int i = 0; i < pathCount; ++i)
        s.path.append(tool(QStringLiteral("tool-%1").arg(i)));
    s.section = section;
    s.search = search;
    s.profileOpen = profileOpen;
    return s;
}

}

class NavigationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void barForms_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("title");
        QTest::addColumn<bool>("path");
        QTest::newRow("home") << state(0, Section::home) << true << true;
        // A missing section counts as home for the bar, though not for drops, as
        // dropRouting_data() shows.
        QTest::newRow("no section") << state(0, std::nullopt) << true << true;
        // One typed letter on home takes away both the title and the path.
        QTest::newRow("typing on home") << state(0, Section::home, "m") << false << false;
        QTest::newRow("recent") << state(0, Section::recent) << false << true;
        QTest::newRow("tool page") << state(1, Section::home) << false << true;
        // An open page outweighs the search text: the path stays, unlike for the same letter on
        // home.
        QTest::newRow("tool page while searching") << state(1, Section::home, "m") << false << true;
    }

    void barForms()
    {
        QFETCH(State, state);
        QFETCH(bool, title);
        QFETCH(bool, path);
        // Only the title form is told apart; false accepts whichever other form the state gives.
        QCOMPARE(barForm(state) == BarForm::title, title);
        QCOMPARE(barShowsPath(state), path);
    }

    void titlesAndLabels()
    {
        QCOMPARE(barTitle("all"), QStringLiteral("All tools"));
        QCOMPARE(barTitle("organize"), QStringLiteral("Organize pages"));
        QCOMPARE(sectionLabel(Section::recent), QStringLiteral("Recent"));
        QCOMPARE(sectionLabel(Section::files), QStringLiteral("My files"));
        QCOMPARE(sectionLabel(Section::account), QStringLiteral("Account"));
    }

    // The number shown is the size of the catalogue while nothing is staged or the deck is mixed,
    // and otherwise the number of tools for the deck.
    void placeholders_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<int>("catalogue");
        QTest::addColumn<int>("deckTools");
        QTest::addColumn<bool>("stagedEmpty");
        QTest::addColumn<bool>("mixed");
        QTest::addColumn<QString>("expected");

        QTest::newRow("nothing staged") << false << 120 << 30 << true << false << "Search 120 tools";
        // Files are staged, but of mixed kinds, so the text falls back to 120 and drops the words
        // about these files.
        QTest::newRow("mixed deck") << false << 120 << 30 << false << true << "Search 120 tools";
        QTest::newRow("one kind") << false << 120 << 30 << false << false << "Search 30 tools for these files";
        QTest::newRow("one tool for the deck")
            << false << 120 << 1 << false << false << "Search 1 tool for these files";
        // Singular or plural follows the number that is shown, here the catalogue's.
        QTest::newRow("a catalogue of one") << false << 1 << 1 << true << false << "Search 1 tool";
        // From a thousand on, the English text groups the digits.
        QTest::newRow("thousands") << false << 1200 << 30 << true << false << "Search 1,200 tools";
        QTest::newRow("French, one kind") << true << 120 << 30 << false << false << "Chercher parmi 30 outils adaptés";
        QTest::newRow("French, one tool for the deck")
            << true << 120 << 1 << false << false << "Chercher dans 1 outil adapté";
        // French changes more than the ending: "parmi" for several tools becomes "dans" for one.
        QTest::newRow("French, a catalogue of one") << true << 1 << 1 << true << false << "Chercher dans 1 outil";
    }

    void placeholders()
    {
        QFETCH(bool, french);
        QFETCH(int, catalogue);
        QFETCH(int, deckTools);
        QFETCH(bool, stagedEmpty);
        QFETCH(bool, mixed);
        QFETCH(QString, expected);
        InterfaceLanguage language;
        // Set for English rows as well, and before the text is asked for, so that no row depends
        // on the language of the one before it.
        language.use(french);
        QCOMPARE(searchPlaceholder(catalogue, deckTools, stagedEmpty, mixed), expected);
    }

    void returnOpensTheFirstMatch()
    {
        const QList<Tool> deckTools { tool("merge-pdf"), tool("split-pdf") };
        QString asked;
        // A simple search in place of the real one: it notes the query as received and keeps the
        // tools whose slug contains it, in list order. A blank query finds nothing.
        SearchFunction search = [&asked](const QString &query, const QList<Tool> &tools) {
            asked = query;
            QList<Tool> found;
            for (const Tool &t : tools) {
                if (!query.trimmed().isEmpty() && t.slug.contains(query.trimmed()))
                    found.append(t);
            }
            return found;
        };
        // Only the second tool matches, so taking the first tool of the deck without searching
        // would fail here.
        QCOMPARE(returnTarget("split", deckTools, search)->slug, QStringLiteral("split-pdf"));
        QCOMPARE(asked, QStringLiteral("split"));
        // Both slugs contain "pdf"; the first one found wins.
        QCOMPARE(returnTarget("pdf", deckTools, search)->slug, QStringLiteral("merge-pdf"));
        QVERIFY(!returnTarget("   ", deckTools, search));
        QVERIFY(!returnTarget("zip", deckTools, search));
    }

    // With the flag false, two open pages, the search text and the profile menu all go, and only
    // the new section stays.
    void sectionChangeClosesEverything()
    {
        const State after = sectionChanged(state(2, Section::recent, "abc", true), false);
        QVERIFY(after.path.isEmpty());
        QVERIFY(after.search.isEmpty());
        QVERIFY(!after.profileOpen);
        QCOMPARE(after.section, Section::recent);
    }

    // Opening or leaving a page closes the profile menu but leaves the path and the search text as
    // they were.
    void pathChangeClosesTheMenu()
    {
        const State after = pathChanged(state(1, Section::home, "x", true));
        QVERIFY(!after.profileOpen);
        QCOMPARE(after.search, QStringLiteral("x"));
        QCOMPARE(after.path.size(), 1);
    }

    // The first letter typed on Recent shows home and stays in the field.
    void firstKeystrokeOnRecentIsKept()
    {
        // The state just after the keystroke: the letter is in the field while the section is
        // still Recent.
        State s = state(0, Section::recent, "r");
        // Starts as the opposite of the expected answer, so the check passes only if the call sets
        // it.
        bool sectionMoves = false;
        s = searchChanged(s, &sectionMoves);
        QVERIFY(sectionMoves);
        QCOMPARE(s.section, Section::home);
        // True marks a section change caused by typing. With false the letter would be cleared, as
        // in sectionChangeClosesEverything().
        s = sectionChanged(s, true);
        QCOMPARE(s.search, QStringLiteral("r"));
        QCOMPARE(s.section, Section::home);
        QVERIFY(s.path.isEmpty());
    }

    void typingClosesAToolPage()
    {
        bool sectionMoves = true;
        const State s = searchChanged(state(1, Section::home, "m"), &sectionMoves);
        QVERIFY(s.path.isEmpty());
        QVERIFY(!sectionMoves);
        // An empty field is not typing: the page stays open and the section stays Recent.
        const State cleared = searchChanged(state(1, Section::recent, ""), &sectionMoves);
        QCOMPARE(cleared.path.size(), 1);
        QCOMPARE(cleared.section, Section::recent);
        QVERIFY(!sectionMoves);
    }

    // Going back from a page opened over My files leads to home, not to My files, and empties the
    // search field.
    void backGoesHome()
    {
        const State s = back(state(1, Section::files, "q"));
        QVERIFY(s.path.isEmpty());
        QCOMPARE(s.section, Section::home);
        QVERIFY(s.search.isEmpty());
    }

    // The window adds dropped files to the deck only on home with no page open; search text makes
    // no difference.
    void dropRouting_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("addFiles");
        QTest::newRow("home") << state(0, Section::home) << true;
        QTest::newRow("home while searching") << state(0, Section::home, "x") << true;
        QTest::newRow("recent") << state(0, Section::recent) << false;
        QTest::newRow("files") << state(0, Section::files) << false;
        QTest::newRow("no section") << state(0, std::nullopt) << false;
        // The section is still home beneath the page, but the open page decides.
        QTest::newRow("tool page") << state(1, Section::home) << false;
    }

    void dropRouting()
    {
        QFETCH(State, state);
        QFETCH(bool, addFiles);
        QCOMPARE(windowDropRoute(state) == DropRoute::addFiles, addFiles);
    }
};

LUMARO_TEST_MAIN(NavigationTest)
#include "navigationtest.moc"
