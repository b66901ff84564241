#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

// Every keyboard shortcut of the application and how it is written for the user. The
// design writes them with the Command key; here Command is Ctrl, and the hints that
// show a shortcut take its native text from this table rather than spelling it out.
namespace KeyTable {

struct Entry {
    const char *name; // the command's key in this table, used by views
    const char *title; // the menu title (an English sentence for Texts::tr), or nullptr
    QKeySequence shortcut; // empty for a command without one
};

const QList<Entry> &entries();

// The entry of that name, or nullptr.
const Entry *find(const QString &name);

// The shortcut in portable form, as QML's Shortcut and Action take it ("Ctrl+Shift+H");
// empty for an unknown name or a command without a shortcut.
QString sequence(const QString &name);

// The shortcut as the desktop writes it for the user (QKeySequence::NativeText).
QString nativeText(const QString &name);

// The translated menu title; empty when the command has none.
QString title(const QString &name);

}

// The table for views: `Shortcuts.sequence("openFiles")` for a Shortcut or an Action,
// `Shortcuts.nativeText("run")` for every hint that shows a shortcut to the user. Not
// named `Keys`: a view that imports this module after QtQuick would lose QtQuick's
// attached `Keys` (`Keys.onPressed`) to it.
class Shortcuts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString sequence(const QString &name) const { return KeyTable::sequence(name); }
    Q_INVOKABLE QString nativeText(const QString &name) const { return KeyTable::nativeText(name); }
    Q_INVOKABLE QString title(const QString &name) const { return KeyTable::title(name); }
};
