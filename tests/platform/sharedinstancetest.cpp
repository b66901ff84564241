/*
 * Checks shared() from two sides: in this process with an instance registered, and in a separate
 * probe process without one, since the failing lookup ends the process that makes it. The probe is
 * given the type's name and, for the second case, the word "destroyed". The test then judges it by
 * its exit status and by what it wrote to both output streams.
 */
#include "appconfig.h"
#include "secretstore.h"
#include "testenv.h"
#include "userdefaults.h"

#include <QProcess>

#include <sys/resource.h>

// The process-wide instances exist only when main() registered them; reaching one
// that is missing stops the process with a message that names it, in every build.
class SharedInstanceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registeredInstanceIsTheShared()
    {
        const AppConfig config({ { QStringLiteral("LMURLScheme"), QStringLiteral("lumaropdf") } },
                               QUrl(QStringLiteral("https://service.example")));
        AppConfig::setShared(&config);
        // Compares addresses, so a copy of the registered object would not pass.
        QCOMPARE(&AppConfig::shared(), &config);

        UserDefaults defaults(QDir::temp().filePath(QStringLiteral("defaults.json")));
        UserDefaults::setShared(&defaults);
        QCOMPARE(&UserDefaults::shared(), &defaults);

        MemorySecretStore store;
        SecretStore::setShared(&store);
        QCOMPARE(&SecretStore::shared(), &store);
    }

    void missingInstanceStopsTheProcess_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("destroyed");
        for (const char *name : { "AppConfig", "UserDefaults", "SecretStore" }) {
            QTest::addRow("%s never registered", name) << QString::fromLatin1(name) << false;
            QTest::addRow("%s destroyed", name) << QString::fromLatin1(name) << true;
        }
    }
    void missingInstanceStopsTheProcess()
    {
        QFETCH(QString, name);
        QFETCH(bool, destroyed);
        QProcess probe;
        // The abort is expected; it leaves no core file behind.
        probe.setChildProcessModifier([] {
            // Value-initialised, so both the soft and the hard limit are 0. The modifier runs in
            // the child between fork and exec, and the limit carries over into the probe.
            const rlimit none {};
            setrlimit(RLIMIT_CORE, &none);
        });
        QStringList arguments { name };
        if (destroyed)
            arguments.append(QStringLiteral("destroyed"));
        probe.start(QStringLiteral(LUMARO_SHARED_INSTANCE_PROBE), arguments);
        QVERIFY2(probe.waitForFinished(30000), qPrintable(probe.errorString()));
        const QByteArray output = probe.readAllStandardError();
        // A name the probe does not know makes it return 2, which is a normal exit, so a
        // misspelled row fails here instead of passing as an abort.
        QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
        QVERIFY2(output.contains((name + QStringLiteral("::shared()")).toUtf8()), output.constData());
        QVERIFY2(probe.readAllStandardOutput().isEmpty(), "the probe went on after the lookup");
    }
};

LUMARO_TEST_MAIN(SharedInstanceTest)
#include "sharedinstancetest.moc"
