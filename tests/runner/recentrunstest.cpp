/*
 * Runs a Runner against a throwaway defaults file and checks what it saves under "recentRuns" and
 * what a second Runner makes of it. Most tests script jobs to an end, which saves them without a
 * call to persist(), then compare the stored JSON or build a new Runner on the same defaults to
 * stand for the next launch. The defaults and the fixed clock are shared by the whole class, so
 * the key is removed before each test. A restore needs a lookup from slug to Tool, because a saved
 * run holds just the slug.
 */
#include "recentruns.h"
#include "api.h"
#include "runner.h"
#include "testconfig.h"
#include "testenv.h"
#include "userdefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {
// The name repeats the slug, so a test can tell its runs apart by the slug alone.
Tool makeTool(const QString &slug)
{
    Tool tool;
    tool.slug = slug;
    tool.name = slug;
    tool.mode = QStringLiteral("server");
    tool.maxFiles = 5;
    return tool;
}
}

// The "recentRuns" bytes as saved, and the runs they bring back at the next launch.
class RecentRunsTest : public QObject {
    Q_OBJECT
private:
    // Temporary files of this process only, so that checks for leftovers see no one else's.
    QTemporaryDir m_temp;
    // Members are built in the order they are declared, so m_temp exists when its path is read
    // here, and TMPDIR is set before m_dir picks its place. Moving this line below m_dir would put
    // that folder in the system's usual temporary directory.
    const bool m_tempSet = qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    QTemporaryDir m_dir;
    // Each Runner is handed a reference to this object, and it is also the shared instance, so it
    // has to outlive the runners that the tests create and drop.
    std::unique_ptr<UserDefaults> m_defaults;
    // Read through the runners' clock at the moment of the call, so a change here would reach
    // runners that exist already.
    QDateTime m_now;
    QNetworkAccessManager m_network;

    // A runner lets its runs end before it goes, as when the app quits: a run left
    // waiting on its transfer is resumed only by events, none are handled after the last
    // test, and its task would still be allocated at exit.
    struct QuitFirst {
        void operator()(Runner *runner) const
        {
            runner->quit();
            delete runner;
        }
    };

    // Two runners made one after the other share m_defaults, which is how the tests imitate a quit
    // and a new launch. The clock lambda holds this object's pointer, so a runner must not outlive
    // the test object.
    std::unique_ptr<Runner, QuitFirst> newRunner()
    {
        std::unique_ptr<Runner, QuitFirst> runner(new Runner(*m_defaults));
        runner->setClock([this] { return m_now; });
        return runner;
    }

    // A job that finishes at once: a scripted change straight after the start (the
    // service it would reach is not there, so nothing else touches it meanwhile).
    QUuid finishedJob(Runner &runner, const QString &slug, const Runner::State &state, const QList<QUrl> &inputs = {},
                      const std::optional<QString> &title = std::nullopt)
    {
        // A new job goes to the front of jobs(), so the first entry right after start() is the one
        // just started.
        runner.start(makeTool(slug), inputs, {}, std::nullopt, title);
        const QUuid id = runner.jobs().constFirst().id;
        // The state is captured by copy. The kept count of 2 is an arbitrary mark that the byte
        // and restore checks look for again.
        runner.update(id, [state](Runner::Job &job) {
            job.state = state;
            job.kept = 2;
        });
        return id;
    }

    // The list is captured by copy because the callers pass temporaries, which are gone by the
    // time a stored lookup might be called. A slug outside the list gives nullopt, as for a tool
    // that no longer exists.
    Runner::ToolLookup knownTools(const QStringList &slugs)
    {
        return [slugs](const QString &slug) -> std::optional<Tool> {
            if (!slugs.contains(slug))
                return std::nullopt;
            return makeTool(slug);
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_defaults = std::make_unique<UserDefaults>(
            m_dir.filePath(QStringLiteral("d.json")),
            QStringList { QStringLiteral("app"), QStringLiteral("-LMBaseURL"), QStringLiteral("http://127.0.0.1:9") });
        // Takes a bare pointer, so m_defaults keeps the ownership and must not be replaced while
        // tests run.
        UserDefaults::setShared(m_defaults.get());
        TestEnv::useConfig(AppConfig({}, QUrl(QStringLiteral("https://service.example"))));
        API::setNetwork(&m_network);
        // One day, one second and a half after the start of 2001 in UTC. Saved times count seconds
        // from that start, so this one is written as 86400 + 1.5 = 86401.5, and the half second
        // shows that fractions survive.
        m_now = QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1, 500), QTimeZone::utc());
    }

    // Qt Test calls this before each test function and each data row, so no test sees the runs
    // another one saved.
    void init() { m_defaults->remove(QStringLiteral("recentRuns")); }

    // Compares the whole value byte by byte, so a changed key order, spacing or escape fails here
    // even if the JSON means the same.
    void exactBytes()
    {
        auto runner = newRunner();
        const QString home = QDir::homePath();
        const QUrl output = QUrl::fromLocalFile(home + QStringLiteral("/Documents/a 2.pdf"));
        // The three inputs cover a file under home, one elsewhere and home itself. Just the first
        // is shortened to "~/"; the other two stay absolute. The title's quotes have to come back
        // escaped.
        finishedJob(*runner, QStringLiteral("merge-pdf"), Runner::State::done({ output }),
                    { QUrl::fromLocalFile(home + QStringLiteral("/Documents/a.pdf")),
                      QUrl::fromLocalFile(QStringLiteral("/media/disk/b.pdf")), QUrl::fromLocalFile(home) },
                    QStringLiteral("Say \"hi\""));
        // A failure with an empty message still writes "error":"", while the finished run above
        // has no such key, so the key's presence tells the two apart. No title was given, so none
        // is written.
        finishedJob(*runner, QStringLiteral("x"), Runner::State::failed(QString()));
        const QByteArray expected = "[{\"slug\":\"x\",\"inputs\":[],\"outputs\":[],\"error\":\"\",\"started\":86401.5,"
                                    "\"kept\":2},{\"slug\":\"merge-pdf\",\"inputs\":[\"~/Documents/a.pdf\","
                                    "\"/media/disk/b.pdf\",\""
            + home.toUtf8()
            + "\"],\"outputs\":[\"~/Documents/a 2.pdf\"],\"started\":86401.5,\"kept\":2,"
              "\"title\":\"Say \\\"hi\\\"\"}]";
        const QVariant stored = m_defaults->value(QStringLiteral("recentRuns"));
        // Checked apart from the content, since toByteArray() would also convert a stored string
        // and hide a change of type.
        QCOMPARE(stored.typeId(), QMetaType::QByteArray);
        QCOMPARE(stored.toByteArray(), expected);
    }

    void newestFortyFinished()
    {
        auto runner = newRunner();
        // Runs t0 to t44 finish in that order, five more than are kept.
        for (int i = 0; i < 45; ++i)
            finishedJob(*runner, QStringLiteral("t%1").arg(i), Runner::State::done({}));
        runner->start(makeTool(QStringLiteral("running")), {}, {}, std::nullopt);
        // Saves again while one run is still going, to show that it is neither written nor counted
        // among the forty.
        runner->persist();
        const QJsonArray saved
            = QJsonDocument::fromJson(m_defaults->value(QStringLiteral("recentRuns")).toByteArray()).array();
        QCOMPARE(saved.size(), 40);
        QCOMPARE(saved.first().toObject().value(QStringLiteral("slug")).toString(), QStringLiteral("t44"));
        // Newest first from t44, forty entries end at t5 (44 - 5 + 1 = 40), so t0 to t4 were
        // dropped.
        QCOMPARE(saved.last().toObject().value(QStringLiteral("slug")).toString(), QStringLiteral("t5"));
    }

    void restore()
    {
        // Placed under home, so the saved output paths use the "~/" form and must be expanded
        // again before a file can be found.
        QTemporaryDir files(QDir::home().filePath(QStringLiteral("restore-XXXXXX")));
        QFile kept(files.filePath(QStringLiteral("kept.pdf")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        {
            // The inner block ends this runner, quit included, before the next one is made, as
            // between two launches.
            auto earlier = newRunner();
            finishedJob(*earlier, QStringLiteral("gone-tool"), Runner::State::done({}));
            // Of these two outputs just kept.pdf exists on disk. The restored run is expected to
            // list that one and drop moved.pdf.
            finishedJob(*earlier, QStringLiteral("a"),
                        Runner::State::done({ QUrl::fromLocalFile(kept.fileName()),
                                              QUrl::fromLocalFile(files.filePath(QStringLiteral("moved.pdf"))) }),
                        {}, QStringLiteral("T"));
            finishedJob(*earlier, QStringLiteral("b"), Runner::State::failed(QStringLiteral("Nope.")));
        }
        auto runner = newRunner();
        // A run started before the tool list arrives must survive the restore and stay ahead of
        // the saved ones.
        runner->start(makeTool(QStringLiteral("new")), {}, {}, std::nullopt);
        const QUuid newId = runner->jobs().constFirst().id;
        runner->restore(knownTools({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("new") }));
        QVERIFY(runner->restored());
        // The new run, then b, then a. The run of gone-tool is left out because the lookup doesn't
        // know its slug.
        QCOMPARE(runner->jobs().size(), 3);
        QCOMPARE(runner->jobs().at(0).id, newId);
        QCOMPARE(runner->jobs().at(1).tool.slug, QStringLiteral("b"));
        QCOMPARE(runner->jobs().at(1).state, Runner::State::failed(QStringLiteral("Nope.")));
        const Runner::Job &a = runner->jobs().at(2);
        QCOMPARE(a.state, Runner::State::done({ QUrl::fromLocalFile(kept.fileName()) }));
        QCOMPARE(a.kept, 2);
        QCOMPARE(a.title, std::optional<QString>(QStringLiteral("T")));
        QCOMPARE(a.started, m_now);

        // A second tool list in the same launch restores nothing again.
        runner->restore(knownTools({ QStringLiteral("a"), QStringLiteral("b") }));
        QCOMPARE(runner->jobs().size(), 3);
    }

    // Clearing the list before the restore affects the runs of this launch, not the saved ones
    // that haven't been read yet.
    void clearBeforeRestoreKeepsEarlierRuns()
    {
        {
            auto earlier = newRunner();
            finishedJob(*earlier, QStringLiteral("old"), Runner::State::done({}));
        }
        auto runner = newRunner();
        const QUuid id = finishedJob(*runner, QStringLiteral("new"), Runner::State::done({}));
        runner->clearFinished();
        QVERIFY(runner->jobs().isEmpty());
        // Finishing another run after the clearing gives the runner one more occasion to save
        // before it has restored, and "old" must outlast that too.
        finishedJob(*runner, QStringLiteral("newer"), Runner::State::done({}));
        Q_UNUSED(id);
        runner->restore(knownTools({ QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("newer") }));
        QStringList slugs;
        for (const Runner::Job &job : runner->jobs())
            slugs.append(job.tool.slug);
        // "new" was cleared and stays away though the lookup knows it; "newer" comes before the
        // restored "old".
        QCOMPARE(slugs, (QStringList { QStringLiteral("newer"), QStringLiteral("old") }));
        runner->persist();
        const QJsonArray saved
            = QJsonDocument::fromJson(m_defaults->value(QStringLiteral("recentRuns")).toByteArray()).array();
        QCOMPARE(saved.size(), 2);
    }

    // A value that doesn't parse is neither replaced nor counted as restored, so restored() stays
    // false and a later tool list can try again.
    void unreadableValueIsLeftAlone()
    {
        m_defaults->setValue(QStringLiteral("recentRuns"), QByteArray("{not json"));
        auto runner = newRunner();
        runner->restore(knownTools({}));
        QVERIFY(!runner->restored());
        QCOMPARE(m_defaults->value(QStringLiteral("recentRuns")).toByteArray(), QByteArray("{not json"));
        // Without a saved value the next tool list tries again.
        m_defaults->remove(QStringLiteral("recentRuns"));
        runner->restore(knownTools({}));
        QVERIFY(!runner->restored());
    }

    // The files that failed while their run went on come back with the run; a record
    // saved without them, as earlier versions save every run, is a run where every file
    // worked.
    void failedFilesComeBack()
    {
        // Files that can be read, so that the run is refused nothing before it is scripted.
        QTemporaryDir files(QDir::home().filePath(QStringLiteral("failed-XXXXXX")));
        // The path without its home part, so that the expected JSON can be put together with "~/"
        // in front.
        const QString folder = QDir::home().relativeFilePath(files.path());
        const QUrl good = QUrl::fromLocalFile(files.filePath(QStringLiteral("good.pdf")));
        // The quotes in the name must be escaped in the saved JSON and unescaped on the way back.
        const QUrl damaged = QUrl::fromLocalFile(files.filePath(QStringLiteral("damaged \"1\".pdf")));
        for (const QUrl &url : { good, damaged }) {
            QFile file(url.toLocalFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4\n");
        }
        const QString why = QStringLiteral("This file looks damaged and couldn't be read.");
        {
            auto earlier = newRunner();
            earlier->start(makeTool(QStringLiteral("a")), { good, damaged }, {}, std::nullopt);
            // The failed input and the final state are set in one update, so the record saved when
            // the run ends already holds both. The kept count isn't touched and is saved as 0.
            earlier->update(earlier->jobs().constFirst().id, [&](Runner::Job &job) {
                job.failedInputs = { { damaged, why } };
                job.state = Runner::State::done({});
            });
        }
        const QByteArray stored = m_defaults->value(QStringLiteral("recentRuns")).toByteArray();
        // Just the end of the record is compared: "failed" comes last, after "kept", and names its
        // input in the same "~/" form as the other paths.
        QVERIFY2(stored.endsWith(",\"kept\":0,\"failed\":[{\"input\":\"~/" + folder.toUtf8()
                                 + "/damaged \\\"1\\\".pdf\",\"message\":\"" + why.toUtf8() + "\"}]}]"),
                 stored.constData());
        auto runner = newRunner();
        runner->restore(knownTools({ QStringLiteral("a") }));
        QCOMPARE(runner->jobs().size(), 1);
        QCOMPARE(runner->jobs().constFirst().failedInputs, (QList<Runner::FileFailure> { { damaged, why } }));
        // Inputs less the failed ones: good and damaged went in, damaged failed, good remains.
        QCOMPARE(runner->jobs().constFirst().inputsThatWorked(), QList<QUrl> { good });

        m_defaults->setValue(QStringLiteral("recentRuns"),
                             "[{\"slug\":\"a\",\"inputs\":[\"~/" + folder.toUtf8()
                                 + "/good.pdf\"],\"outputs\":[],\"started\":1.5,\"kept\":0}]");
        auto later = newRunner();
        later->restore(knownTools({ QStringLiteral("a") }));
        QCOMPARE(later->jobs().size(), 1);
        QVERIFY(later->jobs().constFirst().failedInputs.isEmpty());
        QCOMPARE(later->jobs().constFirst().inputsThatWorked(), QList<QUrl> { good });
    }

    void homeRelativePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("saved");
        const QString home = QDir::homePath();
        QTest::newRow("under home") << home + "/Documents/a.pdf"
                                    << "~/Documents/a.pdf";
        QTest::newRow("elsewhere") << "/Volumes/x/a.pdf"
                                   << "/Volumes/x/a.pdf";
        QTest::newRow("home itself") << home << home;
        // With a home of /home/me this is /home/mex/a.pdf, which begins with the same letters but
        // lies outside. A prefix test without the slash would wrongly shorten it.
        QTest::newRow("home prefix only") << home + "x/a.pdf" << home + "x/a.pdf";
    }

    void homeRelativePaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, saved);
        // Checked both ways, so that each saved form leads back to the very URL it came from.
        QCOMPARE(RecentRuns::homeRelative(QUrl::fromLocalFile(path)), saved);
        QCOMPARE(RecentRuns::fromHomeRelative(saved), QUrl::fromLocalFile(path));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a source file;
// without it the test wouldn't link.
LUMARO_TEST_MAIN(RecentRunsTest)
#include "recentrunstest.moc"
