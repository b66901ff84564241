#include "homemodel.h"

#include "appmodel.h"
#include "idlealarm.h"
#include "runner.h"
#include "secretstore.h"
#include "servicefixture.h"
#include "session.h"
#include "testenv.h"
#include "toolgroups.h"
#include "toolsearch.h"
#include "updater.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

Tool tool(const QString &slug, const QString &family = QStringLiteral("image"),
          const QStringList &accept = { QStringLiteral(".jpg"), QStringLiteral(".png") })
{
    Tool made;
    made.slug = slug;
    made.name = slug;
    made.nameFr = slug;
    made.family = family;
    made.mode = QStringLiteral("server");
    made.accept = accept;
    made.minFiles = 1;
    made.maxFiles = 20;
    return made;
}

QList<HomeEntry> entries(const QString &keys)
{
    QList<HomeEntry> list;
    for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list.append({ key, tool(key), {}, {} });
    return list;
}

QString keys(const HomeToolList &list)
{
    QStringList found;
    for (int row = 0; row < list.rowCount(); ++row)
        found.append(list.data(list.index(row), HomeToolList::SlugRole).toString());
    return found.join(QLatin1Char(' '));
}

// Every row signal a list emits, in order.
struct RowSignals {
    explicit RowSignals(QAbstractItemModel *model)
        : inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , moved(model, &QAbstractItemModel::rowsMoved)
        , changed(model, &QAbstractItemModel::dataChanged)
        , reset(model, &QAbstractItemModel::modelReset)
    {
    }
    QString counts() const
    {
        return QStringLiteral("+%1 -%2 ~%3 *%4 !%5")
            .arg(inserted.size())
            .arg(removed.size())
            .arg(moved.size())
            .arg(changed.size())
            .arg(reset.size());
    }
    QSignalSpy inserted, removed, moved, changed, reset;
};

}

// The home page's lists keep their rows across rebuilds, and the page model follows
// the real app model: nothing changed, no row signal; a change moves only what changed.
class HomeModelTest : public QObject {
    Q_OBJECT

private:
    ServiceFixture m_fixture;
    MemorySecretStore m_secrets;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Runner> m_runner;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<AppModel> m_model;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        SecretStore::setShared(&m_secrets);
    }

    void init()
    {
        m_model.reset();
        m_session = std::make_unique<Session>(new IdleAlarm);
        m_runner = std::make_unique<Runner>(m_fixture.defaults());
        m_updater = std::make_unique<Updater>();
        m_model = std::make_unique<AppModel>(*m_session, *m_runner, *m_updater, m_fixture.defaults());
    }

    void updateToolList_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("rowSignals");

        QTest::newRow("nothing changed") << "a b c"
                                         << "a b c"
                                         << "+0 -0 ~0 *0 !0";
        QTest::newRow("one added in the middle") << "a b c"
                                                 << "a x b c"
                                                 << "+1 -0 ~0 *0 !0";
        QTest::newRow("one removed") << "a b c"
                                     << "a c"
                                     << "+0 -1 ~0 *0 !0";
        QTest::newRow("one moved to the front") << "a b c"
                                                << "c a b"
                                                << "+0 -0 ~1 *0 !0";
        QTest::newRow("reversed") << "a b c d"
                                  << "d c b a"
                                  << "+0 -0 ~3 *0 !0";
        QTest::newRow("all new") << "a b"
                                 << "x y"
                                 << "+2 -2 ~0 *0 !0";
        QTest::newRow("from nothing") << ""
                                      << "a b"
                                      << "+2 -0 ~0 *0 !0";
        QTest::newRow("to nothing") << "a b"
                                    << ""
                                    << "+0 -2 ~0 *0 !0";
        QTest::newRow("mixed") << "a b c d e"
                               << "e x b d"
                               << "+1 -2 ~1 *0 !0";
    }

    void updateToolList()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, rowSignals);

        HomeToolList list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.update(entries(before));
        RowSignals spy(&list);
        list.update(entries(after));
        QCOMPARE(keys(list), after);
        QCOMPARE(spy.counts(), rowSignals);
    }

    // A tool whose record changed under the same key changes its row in place.
    void changedToolChangesItsRow()
    {
        HomeToolList list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.update(entries(QStringLiteral("a b")));
        RowSignals spy(&list);
        QList<HomeEntry> renamed = entries(QStringLiteral("a b"));
        renamed[1].tool.name = QStringLiteral("Better name");
        list.update(renamed);
        QCOMPARE(spy.counts(), QStringLiteral("+0 -0 ~0 *1 !0"));
        QCOMPARE(spy.changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(list.data(list.index(1), HomeToolList::TitleRole).toString(), QStringLiteral("Better name"));
    }

    // A slug listed twice gets two rows with keys of their own.
    void repeatedSlugsKeepTwoRows()
    {
        const QList<HomeEntry> made = HomeToolList::entriesFor({ tool("a"), tool("b"), tool("a") });
        QCOMPARE(made.size(), 3);
        QCOMPARE(made[0].key, QStringLiteral("a"));
        QCOMPARE(made[2].key, QStringLiteral("a#1"));
        HomeToolList list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.update(made);
        QCOMPARE(keys(list), QStringLiteral("a b a"));
    }

    // The page model on the real app model: a rebuild with nothing changed emits no row
    // signal in any list; a deck change keeps the blocks that stay and their lists.
    void rebuildKeepsRows()
    {
        m_model->setTools({ tool("compress-image"), tool("resize-image"), tool("crop-image"), tool("blur-image"),
                            tool("compress-pdf", "pdf", { ".pdf" }), tool("merge-pdf", "pdf", { ".pdf" }) });
        HomeModel home;
        home.setModel(m_model.get());
        QAbstractItemModelTester blocksTester(home.blocks(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester picksTester(home.picks(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(home.stateValue(), int(HomeModel::Content));
        QVERIFY(home.blocks()->rowCount() > 0);

        QList<std::shared_ptr<QAbstractItemModelTester>> testers;
        QList<std::shared_ptr<RowSignals>> spies;
        QList<HomeToolList *> lists;
        for (int row = 0; row < home.blocks()->rowCount(); ++row) {
            HomeToolList *tools = home.blocks()->toolsAt(row);
            lists.append(tools);
            testers.append(std::make_shared<QAbstractItemModelTester>(
                tools, QAbstractItemModelTester::FailureReportingMode::QtTest));
            spies.append(std::make_shared<RowSignals>(tools));
        }
        RowSignals blockSpy(home.blocks());
        QSignalSpy pageSpy(&home, &HomeModel::pageChanged);

        const quint64 builds = home.builds();
        home.rebuild();
        m_model->setSearch(QStringLiteral(" "));
        m_model->setSearch(QString());
        QVERIFY(home.builds() > builds);
        QCOMPARE(blockSpy.counts(), QStringLiteral("+0 -0 ~0 *0 !0"));
        for (const auto &spy : spies)
            QCOMPARE(spy->counts(), QStringLiteral("+0 -0 ~0 *0 !0"));
        QCOMPARE(pageSpy.size(), 0);

        // A search narrows the group lists in place; the blocks that stay keep their list.
        const int images = home.blocks()->rowOf(QStringLiteral("group-images"));
        QVERIFY(images >= 0);
        HomeToolList *imageTools = home.blocks()->toolsAt(images);
        m_model->setSearch(QStringLiteral("crop"));
        QCOMPARE(home.blocks()->toolsAt(home.blocks()->rowOf(QStringLiteral("group-images"))), imageTools);
        QCOMPARE(keys(*imageTools), QStringLiteral("crop-image"));
        QCOMPARE(pageSpy.size(), 1);
        QVERIFY(!home.browsing());
    }

    // Ctrl+1..3 select the shown picks and clear the bar's job; there is no fourth.
    void picksSelect()
    {
        m_model->setTools({ tool("compress-pdf", "pdf", { ".pdf" }), tool("merge-pdf", "pdf", { ".pdf" }) });
        HomeModel home;
        home.setModel(m_model.get());
        m_model->setBarJob(QUuid::createUuid());
        QVERIFY(home.selectPick(1));
        QCOMPARE(m_model->selected()->slug, QStringLiteral("merge-pdf"));
        QVERIFY(!m_model->barJob());
        QVERIFY(!home.selectPick(2));
        QCOMPARE(m_model->selected()->slug, QStringLiteral("merge-pdf"));
        // A search shows no picks, so the keys select nothing.
        m_model->setSearch(QStringLiteral("merge"));
        QVERIFY(!home.selectPick(0));
    }

    // The arrow keys walk the page's rows; a tool that two rows show does not pull
    // the selection back to its first row.
    void arrowsPassAToolShownTwice()
    {
        // A mixed deck: the picks row, then one tile row per kind. "both" takes every
        // file but is no featured tool, so it is listed for each kind.
        Tool both = tool("both", "image", { ".jpg", ".mp3" });
        m_model->setTools({ tool("a-image"), both, tool("mp3-tool", "audio", { ".mp3" }) });
        m_model->setStaged({ QUrl::fromLocalFile("/tmp/x.jpg"), QUrl::fromLocalFile("/tmp/y.mp3") });
        HomeModel home;
        home.setModel(m_model.get());
        m_model->gridCols = 6;
        QStringList walked;
        for (int i = 0; i < 6; ++i) {
            const QString slug = home.moveSelection(HomeModel::Right).value("slug").toString();
            if (slug.isEmpty())
                break;
            walked.append(slug);
        }
        QCOMPARE(walked.join(' '), QStringLiteral("a-image both both mp3-tool"));
        // A selection made elsewhere starts again from the first row that shows it.
        m_model->setSelected(both);
        const QVariantMap moved = home.moveSelection(HomeModel::Right);
        QCOMPARE(moved.value("slug").toString(), QStringLiteral("both"));
        // It names the card's block and place, for the view to scroll to.
        QCOMPARE(moved.value("block").toInt(), home.blocks()->rowOf(QStringLiteral("tiles-kind-1")));
        QCOMPARE(moved.value("index").toInt(), 0);
    }

    void sidebarCountsMatchCards_data()
    {
        QTest::addColumn<QStringList>("files");

        QTest::newRow("nothing on deck") << QStringList {};
        QTest::newRow("one PDF") << QStringList { "report.pdf" };
        QTest::newRow("two PDFs") << QStringList { "a.pdf", "b.pdf" };
        QTest::newRow("two pictures") << QStringList { "a.jpg", "b.png" };
        QTest::newRow("one video") << QStringList { "clip.mp4" };
        QTest::newRow("a file no tool takes") << QStringList { "notes.xyz" };
        QTest::newRow("mixed kinds") << QStringList { "a.pdf", "b.jpg", "c.mp3" };
    }

    // Each count of the sidebar's tool rows is the number of cards the home page shows
    // when that row is clicked, on the stand-in's catalogue.
    void sidebarCountsMatchCards()
    {
        QFETCH(QStringList, files);
        m_model->reloadTools();
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->tools().isEmpty(), 30000);
        QList<QUrl> staged;
        for (const QString &name : std::as_const(files))
            staged.append(QUrl::fromLocalFile(QStringLiteral("/tmp/") + name));
        m_model->setStaged(staged);
        HomeModel home;
        home.setModel(m_model.get());
        HomeBlockList &blocks = *home.blocks();
        auto role = [&](int row, int which) {
            return blocks.data(blocks.index(row), which).toInt();
        };

        // What the sidebar binds to: the deck tools and their counts by group.
        const QList<Tool> deckTools = m_model->deckTools();
        const QMap<QString, int> counts = groupCounts(deckTools);
        QVERIFY(!deckTools.isEmpty());
        for (const ToolGroup &group : ToolGroup::all()) {
            m_model->setGroup(group.key);
            const int row = blocks.rowOf(QStringLiteral("group-") + group.key);
            const int count = counts.value(group.key);
            if (count == 0) {
                QVERIFY2(row < 0, qPrintable(group.key));
                continue;
            }
            QVERIFY2(row >= 0, qPrintable(group.key));
            QCOMPARE(blocks.toolsAt(row)->rowCount() + role(row, HomeBlockList::HiddenRole), count);
            QCOMPARE(role(row, HomeBlockList::CountRole), count);
        }

        // "All tools": every deck tool is on the page once, as a pick, among the common
        // ones or in its group; the see-all button brings in those it names. A mixed deck
        // shows the tools by kind of file instead.
        m_model->setGroup(QStringLiteral("all"));
        if (blocks.rowOf(QStringLiteral("seeAll")) >= 0)
            home.seeAll();
        int shown = home.picks()->rowCount();
        for (int row = 0; row < blocks.rowCount(); ++row) {
            const QString kind = blocks.data(blocks.index(row), HomeBlockList::KindRole).toString();
            if (kind == QLatin1String("group") || kind == QLatin1String("tiles"))
                shown += blocks.toolsAt(row)->rowCount() + role(row, HomeBlockList::HiddenRole);
        }
        if (!m_model->deckIsMixed())
            QCOMPARE(shown, int(deckTools.size()));

        // A search lists every deck tool it finds, each in its group.
        m_model->setSearch(QStringLiteral("pdf"));
        int found = 0;
        for (int row = 0; row < blocks.rowCount(); ++row) {
            if (blocks.data(blocks.index(row), HomeBlockList::KindRole).toString() == QLatin1String("group"))
                found += blocks.toolsAt(row)->rowCount() + role(row, HomeBlockList::HiddenRole);
        }
        QCOMPARE(found, int(Home::searchTools(QStringLiteral("pdf"), deckTools, Home::Language::en).size()));
    }

    // Return opens the selected tool with the deck files it takes, and is left to others
    // when nothing is selected; Escape keeps the bar while its job runs.
    void returnAndEscape()
    {
        m_model->setTools({ tool("compress-pdf", "pdf", { ".pdf" }), tool("merge-pdf", "pdf", { ".pdf" }) });
        HomeModel home;
        home.setModel(m_model.get());
        QVERIFY(!home.openSelected());
        m_model->setSelected(m_model->tool(QStringLiteral("merge-pdf")));
        QVERIFY(home.openSelected());
        QCOMPARE(m_model->path().size(), 1);
        QCOMPARE(m_model->path().first().slug, QStringLiteral("merge-pdf"));

        m_model->setPath({});
        m_model->setSelected(m_model->tool(QStringLiteral("merge-pdf")));
        m_model->setBarJob(QUuid::createUuid());
        home.dismissSelection();
        QVERIFY(!m_model->selected());
        QVERIFY(!m_model->barJob());
    }

    // The run bars follow the selected slug: a new slug makes a new bar over the one
    // that leaves, the same slug keeps its bar, and a leaving bar goes only when the
    // view says so.
    void barsFollowTheSelection()
    {
        m_model->setTools({ tool("compress-pdf", "pdf", { ".pdf" }), tool("merge-pdf", "pdf", { ".pdf" }) });
        HomeModel home;
        home.setModel(m_model.get());
        HomeBarList *bars = home.bars();
        QAbstractItemModelTester tester(bars, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto shown = [bars] {
            QStringList rows;
            for (int row = 0; row < bars->rowCount(); ++row) {
                const QModelIndex at = bars->index(row);
                rows.append(at.data(HomeBarList::SlugRole).toString()
                            + (at.data(HomeBarList::LeavingRole).toBool() ? QStringLiteral(" leaving") : QString()));
            }
            return rows.join(QStringLiteral(", "));
        };
        const auto id = [bars](int row) {
            return bars->index(row).data(HomeBarList::BarRole).toInt();
        };
        QCOMPARE(shown(), QString());

        m_model->setSelected(m_model->tool(QStringLiteral("compress-pdf")));
        QCOMPARE(shown(), QStringLiteral("compress-pdf"));
        const int first = id(0);
        // The same tool again, as a record loaded anew: the bar stays.
        Tool again = *m_model->tool(QStringLiteral("compress-pdf"));
        again.name = QStringLiteral("Compress again");
        m_model->setSelected(again);
        QCOMPARE(shown(), QStringLiteral("compress-pdf"));
        QCOMPARE(id(0), first);

        m_model->setSelected(m_model->tool(QStringLiteral("merge-pdf")));
        QCOMPARE(shown(), QStringLiteral("compress-pdf leaving, merge-pdf"));
        home.dismissSelection();
        QCOMPARE(shown(), QStringLiteral("compress-pdf leaving, merge-pdf leaving"));
        // Selected again while its old bar still leaves: a bar of its own.
        m_model->setSelected(m_model->tool(QStringLiteral("compress-pdf")));
        QCOMPARE(shown(), QStringLiteral("compress-pdf leaving, merge-pdf leaving, compress-pdf"));
        QVERIFY(id(2) != first);
        // The selected tool's bar never goes by the view's word; a leaving one does.
        bars->left(id(2));
        bars->left(first);
        QCOMPARE(shown(), QStringLiteral("merge-pdf leaving, compress-pdf"));

        // A page made while a tool is selected starts with its bar.
        HomeModel reopened;
        reopened.setModel(m_model.get());
        QCOMPARE(reopened.bars()->rowCount(), 1);
        QCOMPARE(reopened.bars()->index(0).data(HomeBarList::SlugRole).toString(), QStringLiteral("compress-pdf"));
    }

    // Closing the guide, See all and a group's more tile animate what they change; the
    // same change made another way, and any change after them, shows at once.
    void pageChangesThatAnimate_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("staged");
        QTest::addColumn<int>("animation");

        QTest::newRow("closing the guide") << "closeGuide" << false << 200;
        QTest::newRow("a run marks the guide done") << "guideDone" << false << 0;
        QTest::newRow("See all") << "seeAll" << true << 200;
        QTest::newRow("a group's more tile") << "showGroup" << false << 160;
        QTest::newRow("a group chosen in the sidebar") << "group" << false << 0;
        QTest::newRow("files dropped") << "drop" << false << 0;
    }

    void pageChangesThatAnimate()
    {
        QFETCH(QString, change);
        QFETCH(bool, staged);
        QFETCH(int, animation);

        QList<Tool> tools;
        for (const char *slug : { "compress-image", "resize-image", "crop-image", "blur-image", "rotate-image",
                                  "flip-image", "grey-image", "frame-image" })
            tools.append(tool(slug));
        m_model->setTools(tools);
        const QUrl photo = QUrl::fromLocalFile(QStringLiteral("/tmp/x.jpg"));
        m_model->setGuideDone(false);
        if (staged)
            m_model->setStaged({ photo });
        HomeModel home;
        home.setModel(m_model.get());
        QSignalSpy animationSpy(&home, &HomeModel::animationChanged);
        QSignalSpy changeSpy(&home, &HomeModel::animatedChange);
        const quint64 builds = home.builds();

        if (change == "closeGuide")
            home.closeGuide();
        else if (change == "guideDone")
            m_model->setGuideDone(true);
        else if (change == "seeAll")
            home.seeAll();
        else if (change == "showGroup")
            home.showGroup(QStringLiteral("images"));
        else if (change == "group")
            m_model->setGroup(QStringLiteral("images"));
        else if (change == "drop")
            m_model->setStaged({ photo });
        QVERIFY2(home.builds() > builds, "the change rebuilt the page");
        QCOMPARE(home.animation(), animation);
        QCOMPARE(animationSpy.size(), animation > 0 ? 1 : 0);
        QCOMPARE(changeSpy.isEmpty(), animation == 0);
        for (const QList<QVariant> &change : std::as_const(changeSpy))
            QCOMPARE(change.at(0).toInt(), animation);

        changeSpy.clear();
        m_model->setSearch(QStringLiteral("crop"));
        QCOMPARE(home.animation(), 0);
        QVERIFY(changeSpy.isEmpty());
    }

    // A block that fades out keeps its list, and so its cards, while it goes; a block
    // that goes at once takes its list along.
    void fadingBlockKeepsItsList()
    {
        m_model->setTools({ tool("compress-image"), tool("resize-image") });
        m_model->setGuideDone(false);
        HomeModel home;
        home.setModel(m_model.get());
        QPointer<HomeToolList> guide = home.blocks()->toolsAt(home.blocks()->rowOf(QStringLiteral("guide")));
        QVERIFY(guide);
        home.closeGuide();
        QCOMPARE(home.blocks()->rowOf(QStringLiteral("guide")), -1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(guide, "the list went with its row");
        QTRY_VERIFY_WITH_TIMEOUT(!guide, 5000);

        m_model->setGuideDone(false);
        guide = home.blocks()->toolsAt(home.blocks()->rowOf(QStringLiteral("guide")));
        QVERIFY(guide);
        m_model->setGuideDone(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guide);
    }
};

LUMARO_TEST_MAIN(HomeModelTest)
#include "homemodeltest.moc"
