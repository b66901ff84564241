#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <QTest>

namespace TestEnv {

// Points HOME, the XDG folders and TMPDIR (so QDir::tempPath()) at a fresh temporary
// folder, removed when the test process ends, and turns on QStandardPaths' test mode.
// Call before the application object exists.
void isolate(const char *testName);

// The files below the isolated home folder (temporary files included) whose bytes
// contain `bytes`.
QStringList filesHolding(const QByteArray &bytes);

}

// A test's main() with an isolated home folder, on the given application class.
#define LUMARO_TEST_MAIN_ON(Application, TestObject)                                                                   \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        TestEnv::isolate(#TestObject);                                                                                 \
        Application app(argc, argv);                                                                                   \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

#define LUMARO_TEST_MAIN(TestObject) LUMARO_TEST_MAIN_ON(QCoreApplication, TestObject)
#define LUMARO_GUI_TEST_MAIN(TestObject) LUMARO_TEST_MAIN_ON(QGuiApplication, TestObject)
