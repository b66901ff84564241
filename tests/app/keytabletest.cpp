/*
 * Checks the key table from its callers' side: a command name goes in, and the portable keys, the
 * text shown to people or the menu title comes out. Each `_data` slot fills rows that Qt Test
 * feeds one at a time to the slot of the same name, so a failure names its row. One slot walks the
 * whole table instead, looking for repeated names or keys. The French slot changes the running
 * application's translators and has to put that back before it ends.
 */
#include "keytable.h"
#include "testenv.h"
#include "translator.h"

#include <QSet>
#include <QTranslator>

// Every shortcut the interface names, with Ctrl where the design says Command.
class KeyTableTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shortcuts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sequence");

        QTest::newRow("Open Files…") << "openFiles"
                                     << "Ctrl+O";
        QTest::newRow("Find a Tool…") << "findTool"
                                      << "Ctrl+K";
        QTest::newRow("All Tools") << "allTools"
                                   << "Ctrl+Shift+H";
        QTest::newRow("Recent") << "recent"
                                << "Ctrl+Y";
        QTest::newRow("My Files") << "myFiles"
                                  << "Ctrl+Shift+F";
        QTest::newRow("back to all tools") << "backToAllTools"
                                           << "Ctrl+[";
        QTest::newRow("Settings…") << "settings"
                                   << "Ctrl+,";
        QTest::newRow("Quit") << "quit"
                              << "Ctrl+Q";
        QTest::newRow("first pick") << "pick1"
                                    << "Ctrl+1";
        QTest::newRow("second pick") << "pick2"
                                     << "Ctrl+2";
        QTest::newRow("third pick") << "pick3"
                                    << "Ctrl+3";
        // Qt tells Return from the keypad's Enter, so this row pins the main key.
        QTest::newRow("Run") << "run"
                             << "Ctrl+Return";
        QTest::newRow("Cancel") << "cancelRun"
                                << "Ctrl+.";
        QTest::newRow("close a window") << "closeWindow"
                                        << "Ctrl+W";
        // Portable text shortens the key to "Esc", and the first check in shortcuts() compares
        // strings, so "Escape" would fail here.
        QTest::newRow("close a window with Escape") << "dismissWindow"
                                                    << "Esc";
        // A command may be in the table without keys; its sequence is then empty, not an error.
        QTest::newRow("About Lumaro") << "about"
                                      << "";
        QTest::newRow("Check for Updates…") << "checkForUpdates"
                                            << "";
        // A name the table doesn't hold reads as empty too, so an empty answer alone doesn't tell
        // a missing command from one without keys.
        QTest::newRow("unknown") << "print"
                                 << "";
    }

    void shortcuts()
    {
        QFETCH(QString, name);
        QFETCH(QString, sequence);

        QCOMPARE(KeyTable::sequence(name), sequence);
        // What views hand to Shortcut and Action reads back as the same keys.
        QCOMPARE(QKeySequence(KeyTable::sequence(name), QKeySequence::PortableText),
                 QKeySequence(sequence, QKeySequence::PortableText));
        // The expected text is worked out by Qt from the same keys, not written down, because
        // native text differs by platform and language.
        QCOMPARE(KeyTable::nativeText(name),
                 QKeySequence(sequence, QKeySequence::PortableText).toString(QKeySequence::NativeText));
    }

    void noTwoCommandsShareKeys()
    {
        QSet<QString> seen;
        QSet<QString> names;
        // Names are checked for every entry, keys only for entries that have some.
        for (const KeyTable::Entry &entry : KeyTable::entries()) {
            QVERIFY2(!names.contains(QLatin1String(entry.name)), entry.name);
            names.insert(QLatin1String(entry.name));
            // Without this skip, the second command with no keys would collide with the first on
            // the empty text.
            if (entry.shortcut.isEmpty())
                continue;
            const QString text = entry.shortcut.toString(QKeySequence::PortableText);
            QVERIFY2(!seen.contains(text), qPrintable(text));
            seen.insert(text);
        }
        // Names are gathered before the skip above, so commands without keys count too. The number
        // changes with each command added or removed; shortcuts_data() covers 17 of the 22.
        QCOMPARE(names.size(), 22);
    }

    void menuTitles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");

        QTest::newRow("about") << "about"
                               << "About Lumaro";
        QTest::newRow("settings") << "settings"
                                  << "Settings…";
        QTest::newRow("quit") << "quit"
                              << "Quit";
        QTest::newRow("updates") << "checkForUpdates"
                                 << "Check for Updates…";
        QTest::newRow("open") << "openFiles"
                              << "Open Files…";
        // "run" has keys but no menu title, so title() gives an empty string for it.
        QTest::newRow("not a menu command") << "run"
                                            << "";
    }

    void menuTitles()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);

        QCOMPARE(KeyTable::title(name), title);
    }

    // A French interface writes the keys in French, as the desktop names them.
    void frenchKeyNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");

        QTest::newRow("Run") << "run"
                             << "Ctrl+Retour";
        QTest::newRow("All Tools") << "allTools"
                                   << "Ctrl+Maj+H";
        // Nothing in these keys has a French name of its own, so the text stays as in English.
        QTest::newRow("first pick") << "pick1"
                                    << "Ctrl+1";
    }

    void frenchKeyNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);

        QVERIFY(installTranslations(QStringLiteral("fr")));
        // The text is read while the translators are installed and compared only after they are
        // gone. A failing QCOMPARE returns at once, so comparing first would leave French in place
        // for whatever runs next.
        const QString shown = KeyTable::nativeText(name);
        // Deleting a translator takes it out of the application again.
        qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>());
        QCOMPARE(shown, text);
    }
};

LUMARO_GUI_TEST_MAIN(KeyTableTest)
#include "keytabletest.moc"
