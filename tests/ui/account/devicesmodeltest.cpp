/*
 * Checks the list of signed-in Macs against an in-process service, and the two update switches
 * against the updater and the stored defaults. A stored token signs in one Session, which the
 * tests share through a SessionView. A list test first sets the account's devices in the service,
 * then puts a new DevicesModel on that view and either awaits its work or polls for the result.
 * Because the session is shared, a test that ends it has to leave a signed-in one behind.
 */
#include "devicesmodel.h"
#include "appconfig.h"
#include "awaitcoro.h"
#include "idlealarm.h"
#include "secretstore.h"
#include "servicefixture.h"
#include "session.h"
#include "sessionview.h"
#include "testenv.h"
#include "updater.h"
#include "updatetoggles.h"
#include "userdefaults.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Answer = DevService::Answer;

namespace {

const QString token = QStringLiteral("macs-token");

// An undefined argument leaves its key out of the object, which is not the same as a JSON null.
// rows() uses this for a Mac that has no name, date or current flag.
QJsonObject mac(const QString &id, const QJsonValue &name, const QJsonValue &lastSeenAt, const QJsonValue &current)
{
    QJsonObject object { { QStringLiteral("id"), id } };
    if (!name.isUndefined())
        object.insert(QStringLiteral("name"), name);
    if (!lastSeenAt.isUndefined())
        object.insert(QStringLiteral("lastSeenAt"), lastSeenAt);
    if (!current.isUndefined())
        object.insert(QStringLiteral("current"), current);
    return object;
}

}

// The Macs signed in, and the two update switches.
class DevicesModelTest : public QObject {
    Q_OBJECT

private:
    ServiceFixture m_fixture;
    MemorySecretStore m_secrets;
    std::unique_ptr<Session> m_session;
    // Declared after the session it refers to, so it is destroyed before it.
    std::unique_ptr<SessionView> m_view;

    DevService &service() { return m_fixture.service(); }

    void signIn()
    {
        // The last session goes first: its removal of the stored token must not come
        // after the new one is written.
        m_view.reset();
        m_session.reset();
        m_secrets.write(QStringLiteral("com.lumaro.mac"), QStringLiteral("token"), token.toUtf8());
        m_session = std::make_unique<Session>(new IdleAlarm);
        // Signing in needs the event loop, hence the polling. If it fails, the macro returns from
        // here and m_view stays null.
        QTRY_COMPARE(m_session->state(), Session::State::signedIn);
        m_view = std::make_unique<SessionView>(*m_session);
    }

    void setMacs(const QJsonArray &macs)
    {
        // The dereference needs the account that initTestCase added.
        auto account = *service().account(token);
        account.devices = macs;
        QVERIFY(service().addAccount(account));
    }

    std::unique_ptr<DevicesModel> makeModel()
    {
        auto model = std::make_unique<DevicesModel>();
        // The tester checks the model's signals and indexes as it changes and reports a breach as
        // a test failure. The model is its parent, so they go together.
        new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
        // A fixed noon in UTC keeps texts such as "3 hours ago" the same on whatever day the test
        // runs. It is set before setSession, which can already start a load.
        model->now = [] {
            return QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);
        };
        model->setSession(m_view.get());
        return model;
    }

    static QVariant at(DevicesModel &model, int row, int role) { return model.data(model.index(row), role); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        SecretStore::setShared(&m_secrets);
        QVERIFY(
            service().addAccount(DevService::Account::sample(token, QStringLiteral("macs-user"), service().baseUrl())));
        signIn();
    }

    void cleanupTestCase() { SecretStore::setShared(nullptr); }

    void rows()
    {
        // With the clock at 12:00, 08:59:59.250 is three hours and 0.75 seconds ago and reads as 3
        // hours, while 11:00 on the day before is 25 hours ago and reads as yesterday. "whenever"
        // is no date and the fourth Mac has none, so both give an empty text.
        setMacs({ mac("m1", "Studio", "2026-12-17T08:59:59.250Z", true),
                  mac("m2", QJsonValue::Undefined, "2026-12-16T11:00:00Z", QJsonValue::Undefined),
                  mac("m3", "<b>Old</b>", "whenever", false), mac("m4", "Laptop", QJsonValue::Undefined, false) });
        auto model = makeModel();
        TestCoro::await(model->loadNow());
        QCOMPARE(model->rowCount(), 4);
        using R = DevicesModel;
        // The service's order: the current Mac is not moved.
        QCOMPARE(at(*model, 0, R::NameRole).toString(), QStringLiteral("Studio"));
        QCOMPARE(at(*model, 0, R::CurrentRole).toBool(), true);
        QCOMPARE(at(*model, 0, R::CanSignOutRole).toBool(), false);
        QCOMPARE(at(*model, 0, R::LastUsedRole).toString(), QStringLiteral("Last used 3 hours ago"));
        QCOMPARE(at(*model, 1, R::NameRole).toString(), QStringLiteral("Computer"));
        // A missing current flag counts as false, so this Mac can be signed out.
        QCOMPARE(at(*model, 1, R::CanSignOutRole).toBool(), true);
        QCOMPARE(at(*model, 1, R::LastUsedRole).toString(), QStringLiteral("Last used yesterday"));
        QCOMPARE(at(*model, 2, R::NameRole).toString(), QStringLiteral("<b>Old</b>"));
        QCOMPARE(at(*model, 2, R::LastUsedRole).toString(), QString());
        QCOMPARE(at(*model, 3, R::LastUsedRole).toString(), QString());
    }

    // Signing in while the list is shown: the account's Macs come with it, without the
    // list being opened again.
    void theListComesWithTheAccount()
    {
        setMacs(
            { mac("a1", "Studio", QJsonValue::Undefined, true), mac("a2", "Laptop", QJsonValue::Undefined, false) });
        m_view.reset();
        m_session.reset();
        // Built without signIn's wait, because the model has to be attached while the session is
        // still signing in.
        m_session = std::make_unique<Session>(new IdleAlarm);
        m_view = std::make_unique<SessionView>(*m_session);
        // Guards the premise: with a session already signed in, the test would not show that the
        // list follows the account.
        QVERIFY(m_session->state() != Session::State::signedIn);
        auto model = makeModel();
        QCOMPARE(model->rowCount(), 0);
        QTRY_COMPARE(m_session->state(), Session::State::signedIn);
        QTRY_COMPARE(model->rowCount(), 2);
    }

    void signOutMac_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<QString>("target");

        QTest::newRow("removed") << "m2" << false << 1 << "/api/app/devices/m2";
        QTest::newRow("removal fails") << "m2" << true << 2 << "/api/app/devices/m2";
        // The id stays one path segment: it cannot name another address of the service.
        QTest::newRow("an id with a slash") << "a/b" << false << -1 << "/api/app/devices/a%2Fb";
    }

    void signOutMac()
    {
        QFETCH(QString, id);
        QFETCH(bool, fails);
        QFETCH(int, rowsAfter);
        QFETCH(QString, target);
        setMacs({ mac("m1", "This one", QJsonValue::Undefined, true), mac(id, "Other", QJsonValue::Undefined, false) });
        auto model = makeModel();
        TestCoro::await(model->loadNow());
        QCOMPARE(model->rowCount(), 2);
        // Drops the first load from the record, so the removal is the first request and the reload
        // the last.
        service().clearRequests();
        if (fails)
            service().scriptAnswer(QStringLiteral("/api/app/devices/") + id, Answer::error(500, QStringLiteral("no")),
                                   "DELETE");
        TestCoro::await(model->signOutMacNow(id));
        QCOMPARE(service().requests().constFirst().method, QByteArray("DELETE"));
        QCOMPARE(service().requests().constFirst().target, target);
        // The row with -1 leaves the count unchecked; for it the encoded target is what matters.
        if (rowsAfter >= 0)
            QCOMPARE(model->rowCount(), rowsAfter);
        QCOMPARE(at(*model, 0, DevicesModel::MacIdRole).toString(), QStringLiteral("m1"));
        // Whatever the removal gave, the list was asked again.
        QCOMPARE(service().requests().constLast().path, QStringLiteral("/api/app/devices"));
    }

    void failedLoadKeepsTheRows()
    {
        setMacs({ mac("m1", "A", QJsonValue::Undefined, true) });
        auto model = makeModel();
        TestCoro::await(model->loadNow());
        // Scripted after the first load, so it is the second one that fails and finds rows to
        // keep.
        service().scriptAnswer(QStringLiteral("/api/app/devices"), Answer::error(500, QStringLiteral("no")), "GET");
        TestCoro::await(model->loadNow());
        QCOMPARE(model->rowCount(), 1);
    }

    void signOutEmptiesAndDropsEarlierAnswers()
    {
        setMacs({ mac("m1", "A", QJsonValue::Undefined, true), mac("m2", "B", QJsonValue::Undefined, false) });
        auto model = makeModel();
        TestCoro::await(model->loadNow());
        QCOMPARE(model->rowCount(), 2);

        std::function<void(Answer)> send;
        Answer later;
        // The service calls this in place of answering. The request stays open until the test
        // calls the function kept in send.
        later.later = [&send](std::function<void(Answer)> s) {
            send = std::move(s);
        };
        service().scriptAnswer(QStringLiteral("/api/app/devices"), later, "GET");
        // Started and not awaited: the answer is held, so waiting for the load here would not end.
        model->load();
        QTRY_VERIFY(bool(send));
        m_session->forget();
        // Checked with no wait in between: the rows go during forget itself.
        QCOMPARE(model->rowCount(), 0);
        send(Answer::json(200,
                          QJsonObject { { QStringLiteral("macs"),
                                          QJsonArray { mac("m9", "Late", QJsonValue::Undefined, false) } } }));
        // Gives the late answer time to arrive; if the model took it, the row "Late" would appear.
        QTest::qWait(200);
        QCOMPARE(model->rowCount(), 0);
        // The tests that follow need a signed-in session again.
        signIn();
    }

    void toggles()
    {
        UserDefaults &defaults = UserDefaults::shared();
        defaults.setValue(QStringLiteral("LMBetaChannel"), true);
        Updater updater;
        updater.setAutomaticDownloads(false);
        UpdateToggles toggles;
        toggles.setUpdater(&updater);
        // The spies are in place before the first load, so a needless notification from either
        // load would be counted.
        QSignalSpy betaChanges(&updater, &Updater::betaChanged);
        QSignalSpy autoChanges(&updater, &Updater::automaticDownloadsChanged);

        // Loading runs the change rule: auto true -> false writes false back (already
        // false: nothing to notify), beta false -> true calls setBeta(true) (stored already).
        toggles.load();
        QCOMPARE(toggles.automatic(), false);
        QCOMPARE(toggles.beta(), true);
        QCOMPARE(updater.automaticDownloads(), false);
        QCOMPARE(updater.beta(), true);

        // A second load changes nothing and runs nothing.
        toggles.load();
        QCOMPARE(betaChanges.size(), 0);
        QCOMPARE(autoChanges.size(), 0);

        toggles.setBeta(false);
        QCOMPARE(defaults.value(QStringLiteral("LMBetaChannel")).toBool(), false);
        QCOMPARE(betaChanges.size(), 1);
        toggles.setAutomatic(true);
        QCOMPARE(updater.automaticDownloads(), true);
        QCOMPARE(autoChanges.size(), 1);
        // Setting the value it already has must not notify again, so the count stays at 1.
        toggles.setAutomatic(true);
        QCOMPARE(autoChanges.size(), 1);
    }
};

LUMARO_GUI_TEST_MAIN(DevicesModelTest)
#include "devicesmodeltest.moc"
