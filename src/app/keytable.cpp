/*
 * Holds one fixed table of command names, titles and shortcuts and answers lookups from it. The
 * text functions go through find() and turn a missing entry into an empty string, so callers need
 * no check of their own. Names tie the table to other code as plain strings: a renamed entry
 * simply stops being found, with no compile error.
 */
#include "keytable.h"

#include "texts.h"

const QList<KeyTable::Entry> &KeyTable::entries()
{
    // Built once, on the first call, and constant afterwards, so the pointers find() hands out
    // stay valid. The macro only marks a title for translators and leaves the English literal in
    // the table, which is why title() has to translate it.
    static const QList<Entry> table {
        // The File menu.
        { "openFiles", QT_TRANSLATE_NOOP("Lumaro", "Open Files…"), QKeySequence(Qt::CTRL | Qt::Key_O) },
        { "findTool", QT_TRANSLATE_NOOP("Lumaro", "Find a Tool…"), QKeySequence(Qt::CTRL | Qt::Key_K) },
        // The Go menu.
        { "allTools", QT_TRANSLATE_NOOP("Lumaro", "All Tools"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H) },
        { "recent", QT_TRANSLATE_NOOP("Lumaro", "Recent"), QKeySequence(Qt::CTRL | Qt::Key_Y) },
        { "myFiles", QT_TRANSLATE_NOOP("Lumaro", "My Files"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F) },
        { "account", QT_TRANSLATE_NOOP("Lumaro", "Account"), {} },
        { "backToOriginals", QT_TRANSLATE_NOOP("Lumaro", "Back to the Originals"), {} },
        { "clearDeck", QT_TRANSLATE_NOOP("Lumaro", "Clear Files on Deck"), {} },
        // The Help menu.
        { "help", QT_TRANSLATE_NOOP("Lumaro", "Lumaro Help"), {} },
        { "contactSupport", QT_TRANSLATE_NOOP("Lumaro", "Contact Support"), {} },
        // The application menu.
        { "about", QT_TRANSLATE_NOOP("Lumaro", "About Lumaro"), {} },
        { "checkForUpdates", QT_TRANSLATE_NOOP("Lumaro", "Check for Updates…"), {} },
        { "settings", QT_TRANSLATE_NOOP("Lumaro", "Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma) },
        { "quit", QT_TRANSLATE_NOOP("Lumaro", "Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q) },
        // Controls of the window that show their shortcut.
        { "backToAllTools", nullptr, QKeySequence(Qt::CTRL | Qt::Key_BracketLeft) },
        { "pick1", nullptr, QKeySequence(Qt::CTRL | Qt::Key_1) },
        { "pick2", nullptr, QKeySequence(Qt::CTRL | Qt::Key_2) },
        { "pick3", nullptr, QKeySequence(Qt::CTRL | Qt::Key_3) },
        { "run", nullptr, QKeySequence(Qt::CTRL | Qt::Key_Return) },
        { "cancelRun", nullptr, QKeySequence(Qt::CTRL | Qt::Key_Period) },
        // The Settings and About windows close as this desktop's secondary windows do.
        { "closeWindow", nullptr, QKeySequence(Qt::CTRL | Qt::Key_W) },
        { "dismissWindow", nullptr, QKeySequence(Qt::Key_Escape) },
    };
    return table;
}

const KeyTable::Entry *KeyTable::find(const QString &name)
{
    for (const Entry &entry : entries()) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

QString KeyTable::sequence(const QString &name)
{
    const Entry *entry = find(name);
    // An entry with an empty shortcut, such as "about", gives an empty string too.
    return entry ? entry->shortcut.toString(QKeySequence::PortableText) : QString();
}

QString KeyTable::nativeText(const QString &name)
{
    const Entry *entry = find(name);
    return entry ? entry->shortcut.toString(QKeySequence::NativeText) : QString();
}

QString KeyTable::title(const QString &name)
{
    const Entry *entry = find(name);
    // Translated at the moment of asking, under the same context as the marks in the table; "run"
    // has an entry but a null title, so it gives an empty string.
    return entry && entry->title ? QCoreApplication::translate("Lumaro", entry->title) : QString();
}
