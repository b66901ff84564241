#include "joblistmodel.h"
#include "api.h"
#include "runner.h"
#include "testconfig.h"
#include "testenv.h"
#include "userdefaults.h"

#include <QAbstractItemModelTester>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

Tool makeTool(const QString &slug)
{
    Tool tool;
    tool.slug = slug;
    tool.name = slug;
    tool.family = QStringLiteral("image");
    tool.mode = QStringLiteral("server");
    tool.accept = { QStringLiteral("*") };
    tool.maxFiles = 5;
    return tool;
}

}

// The runner's jobs as a view sees them: rows keyed by job id, one change signal per
// change of a job, and the jobs of one tool only when asked.
class JobListModelTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QNetworkAccessManager m_network;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Runner> m_runner;

    // A finished job in the list: the runner's own start, cancelled at once so that
    // nothing of its run changes it later.
    QUuid addJob(const QString &slug)
    {
        m_runner->start(makeTool(slug), {}, {}, std::nullopt);
        const QUuid id = m_runner->jobs().constFirst().id;
        m_runner->cancel(id);
        return id;
    }

    static QList<QUuid> rowIds(const JobListModel &model)
    {
        QList<QUuid> ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids.append(model.index(row).data(Runner::IdRole).toUuid());
        return ids;
    }

private slots:
    void initTestCase()
    {
        m_defaults = std::make_unique<UserDefaults>(
            m_dir.filePath(QStringLiteral("d.json")),
            QStringList { QStringLiteral("app"), QStringLiteral("-LMBaseURL"), QStringLiteral("http://127.0.0.1:9") });
        UserDefaults::setShared(m_defaults.get());
        TestEnv::useConfig(AppConfig({}, QUrl(QStringLiteral("http://127.0.0.1:9"))));
        API::setNetwork(&m_network);
    }

    void init()
    {
        m_defaults->remove(QStringLiteral("recentRuns"));
        m_runner = std::make_unique<Runner>(*m_defaults);
    }

    // The cancelled runs end with their test, as they do when the app quits: a run left
    // waiting on its transfer is resumed only by events, none are handled after the last
    // test, and its task would still be allocated at exit.
    void cleanup()
    {
        if (m_runner)
            m_runner->quit();
        m_runner.reset();
    }

    void followsTheRunner_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::newRow("every job") << QString();
        QTest::newRow("one tool's jobs") << QStringLiteral("a");
    }

    void followsTheRunner()
    {
        QFETCH(QString, slug);
        const QUuid first = addJob(QStringLiteral("a"));
        const QUuid other = addJob(QStringLiteral("b"));

        JobListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSlug(slug);
        model.setSource(m_runner.get());
        const bool all = slug.isEmpty();
        QCOMPARE(rowIds(model), (all ? QList<QUuid> { other, first } : QList<QUuid> { first }));
        QCOMPARE(model.index(0).data(Runner::StateRole).toString(), QStringLiteral("failed"));

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counted(&model, &JobListModel::countChanged);

        // A new job of the tool comes in on top; the rows below keep their jobs.
        const QUuid newest = addJob(QStringLiteral("a"));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.constFirst().at(1).toInt(), 0);
        QCOMPARE(rowIds(model), (all ? QList<QUuid> { newest, other, first } : QList<QUuid> { newest, first }));
        QCOMPARE(counted.size(), 1);

        // One change of one job is one signal, on that job's row.
        changed.clear();
        m_runner->setEstimate(first, 1234);
        QCOMPARE(changed.size(), 1);
        const int firstRow = int(rowIds(model).indexOf(first));
        QCOMPARE(changed.constFirst().at(0).toModelIndex().row(), firstRow);
        QCOMPARE(changed.constFirst().at(1).toModelIndex().row(), firstRow);
        QCOMPARE(model.index(firstRow).data(Runner::EstimateRole).toLongLong(), 1234);

        // Another tool's job: a row of its own in the full list, nothing in the tool's.
        changed.clear();
        inserted.clear();
        m_runner->setEstimate(other, 99);
        QCOMPARE(changed.size(), all ? 1 : 0);
        addJob(QStringLiteral("b"));
        QCOMPARE(inserted.size(), all ? 1 : 0);

        // Clearing removes rows one by one and never starts the view over.
        m_runner->clearFinished();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(removed.size(), all ? 4 : 2);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(model.count(), 0);
    }

    // A job keeps its row while a job of another tool is cleared away above it.
    void keepsRowsWhileOthersLeave()
    {
        const QUuid a1 = addJob(QStringLiteral("a"));
        const QUuid b = addJob(QStringLiteral("b"));
        const QUuid a2 = addJob(QStringLiteral("a"));
        Q_UNUSED(b)

        JobListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSource(m_runner.get());
        model.setSlug(QStringLiteral("a"));
        QCOMPARE(rowIds(model), (QList<QUuid> { a2, a1 }));

        // A running job of the tool stays when the finished ones go.
        m_runner->start(makeTool(QStringLiteral("a")), {}, {}, std::nullopt);
        const QUuid running = m_runner->jobs().constFirst().id;
        m_runner->update(running, [](Runner::Job &job) { job.state = Runner::State::working(0.5); });
        QCOMPARE(rowIds(model), (QList<QUuid> { running, a2, a1 }));
        m_runner->clearFinished();
        QCOMPARE(rowIds(model), QList<QUuid> { running });
        QCOMPARE(model.index(0).data(Runner::ProgressRole).toDouble(), 0.5);
        m_runner->cancel(running);
    }

    // Changing the filter or the source brings the rows in line with it.
    void filterAndSourceChanges()
    {
        const QUuid a = addJob(QStringLiteral("a"));
        const QUuid b = addJob(QStringLiteral("b"));

        JobListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        model.setSource(m_runner.get());
        QCOMPARE(rowIds(model), (QList<QUuid> { b, a }));
        model.setSlug(QStringLiteral("b"));
        QCOMPARE(rowIds(model), QList<QUuid> { b });
        model.setSlug(QStringLiteral("none"));
        QCOMPARE(model.rowCount(), 0);
        model.setSlug(QString());
        QCOMPARE(rowIds(model), (QList<QUuid> { b, a }));

        m_runner->quit();
        m_runner.reset();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.source(), nullptr);
    }
};

LUMARO_GUI_TEST_MAIN(JobListModelTest)
#include "joblistmodeltest.moc"
