/*
 * Plays the user's part against LinkPrompts: a recording callback stands in for the message box,
 * and the tests call answer() themselves. Each prompt the callback receives is appended to
 * m_shown, which the tests compare with the links asked and the answers given so far. That list is
 * shared by the test functions, so it is emptied before each one.
 */
#include "linkprompts.h"

#include "testenv.h"

#include <QTest>

namespace {

QList<QUrl> files(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

}

// The questions that links raise: one box at a time, in order, each answer for its own
// link's files only.
class LinkPromptsTest : public QObject {
    Q_OBJECT

private:
    QList<LinkPrompts::Prompt> m_shown;

    LinkPrompts::Show recorder()
    {
        // Returns without answering, so a prompt stays open until the test calls answer().
        return [this](const LinkPrompts::Prompt &prompt) {
            m_shown.append(prompt);
        };
    }

private slots:
    void init() { m_shown.clear(); }

    void oneBoxAtATime_data()
    {
        QTest::addColumn<QList<bool>>("answers");
        // Holds the indexes of the links whose callback ran, not files: answers false, true, true
        // leave out 0 and give 1, 2.
        QTest::addColumn<QList<int>>("added");

        QTest::newRow("both agreed") << QList<bool> { true, true, true } << QList<int> { 0, 1, 2 };
        QTest::newRow("first refused") << QList<bool> { false, true, true } << QList<int> { 1, 2 };
        QTest::newRow("last refused") << QList<bool> { true, true, false } << QList<int> { 0, 1 };
        QTest::newRow("all refused") << QList<bool> { false, false, false } << QList<int> {};
    }

    void oneBoxAtATime()
    {
        QFETCH(QList<bool>, answers);
        LinkPrompts prompts(recorder());
        const QList<QList<QUrl>> links { files({ "/home/ann/a.pdf" }), files({ "/home/ann/b.pdf", "/home/ann/c.pdf" }),
                                         files({ "/home/ann/d.pdf" }) };
        QList<int> added;
        for (int i = 0; i < links.size(); ++i) {
            // i is captured by value because the callback runs in the later answer loop, when this
            // loop's i is gone.
            prompts.ask(links.at(i), [&added, &links, i](const QList<QUrl> &given) {
                QCOMPARE(given, links.at(i));
                added.append(i);
            });
        }
        // The later links wait behind the box shown first.
        QCOMPARE(m_shown.size(), 1);
        // Three links asked and one shown leave two: the open box is not counted as waiting.
        QCOMPARE(prompts.waiting(), 2);
        for (int i = 0; i < answers.size(); ++i) {
            QVERIFY(prompts.isShowing());
            // No event loop runs between two answers, so answer() itself has to bring up the next
            // box before it returns.
            QCOMPARE(m_shown.size(), i + 1);
            QCOMPARE(m_shown.at(i).files, links.at(i));
            prompts.answer(answers.at(i));
        }
        QVERIFY(!prompts.isShowing());
        QCOMPARE(m_shown.size(), links.size());
        QTEST(added, "added");
        // A stray answer with no box shown adds nothing.
        prompts.answer(true);
        QTEST(added, "added");
    }

    void aLinkDuringAnAnswerWaitsItsTurn()
    {
        LinkPrompts prompts(recorder());
        int added = 0;
        prompts.ask(files({ "/home/ann/a.pdf" }), [&](const QList<QUrl> &) {
            ++added;
            // Asked from inside the first link's callback, while c.pdf is already waiting. The new
            // link joins the end of the queue, so the boxes come as a, c, b.
            prompts.ask(files({ "/home/ann/b.pdf" }), [&](const QList<QUrl> &) { ++added; });
        });
        prompts.ask(files({ "/home/ann/c.pdf" }), [&](const QList<QUrl> &) { ++added; });
        prompts.answer(true);
        QCOMPARE(m_shown.size(), 2);
        QCOMPARE(m_shown.last().files, files({ "/home/ann/c.pdf" }));
        prompts.answer(true);
        QCOMPARE(m_shown.size(), 3);
        QCOMPARE(m_shown.last().files, files({ "/home/ann/b.pdf" }));
        prompts.answer(true);
        QCOMPARE(added, 3);
    }

    void noFilesNoBox()
    {
        LinkPrompts prompts(recorder());
        // The callback must not run either: an empty list counts as no question, not as one agreed
        // to.
        prompts.ask({}, [](const QList<QUrl> &) { QFAIL("nothing was asked"); });
        QVERIFY(!prompts.isShowing());
        QVERIFY(m_shown.isEmpty());
    }

    void whatTheBoxSays_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("text");

        QTest::newRow("one file") << QStringList { "/home/ann/a.pdf" } << "Add a file from a link?";
        QTest::newRow("three files") << QStringList { "/home/ann/a.pdf", "/tmp/b c.pdf", "/home/ann/d.pdf" }
                                     << "Add 3 files from a link?";
    }

    void whatTheBoxSays()
    {
        QFETCH(QStringList, paths);
        const LinkPrompts::Prompt prompt = LinkPrompts::prompt(files(paths));
        QTEST(prompt.text, "text");
        // One path per line in the order given, with no newline at the end; a single file gives
        // just its path.
        QCOMPARE(prompt.details, paths.join(QLatin1Char('\n')));
        QCOMPARE(prompt.files, files(paths));
    }
};

LUMARO_TEST_MAIN(LinkPromptsTest)
#include "linkpromptstest.moc"
