#pragma once

#include "records.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// One group of tools on the home page. The texts are English sentences that are
// looked up when shown (`Texts::tr`); two groups are the same when their keys are.
struct ToolGroup {
    QString key;
    const char *title;
    const char *tab;
    const char *note;
    QString fam;

    QString titleText() const;
    QString tabText() const;
    QString noteText() const;

    bool operator==(const ToolGroup &other) const { return key == other.key; }

    // The nine groups, in the order they are listed everywhere.
    static const QList<ToolGroup> &all();
    static std::optional<ToolGroup> find(const QString &key);
    // The fixed slug sets of "organize", "edit", "optimize" and "protect".
    static const QMap<QString, QSet<QString>> &family();
    // Always one of the nine keys.
    static QString keyForTool(const Tool &tool);
};

// How many of these tools fall into each group; groups without any are absent.
QMap<QString, int> groupCounts(const QList<Tool> &tools);

// The symbol of a group's sidebar row; "folder" for a key without one.
QString groupSymbol(const QString &key);

// Where a tool runs, as shown to the user.
enum class ModeStyle { mac, server, ai };

namespace ModeStyles {
// `engineTools` is the local engine's current list, `nativeSlugs` those of the native
// video code; both are handed in so that the caller decides what it observes.
ModeStyle forTool(const Tool &tool, const QSet<QString> &engineTools, const QSet<QString> &nativeSlugs);
QString symbol(ModeStyle mode);
// The English caption, the key of its translation.
const char *caption(ModeStyle mode);
struct Colors {
    quint32 fgLight, fgDark, bgLight, bgDark;
};
Colors colors(ModeStyle mode);
}

namespace ToolLooks {
// The colour family whose colour the tool shows.
QString colorFamily(const Tool &tool);
QColor colors(const Tool &tool, bool dark = false);
// The symbol name (see symbols.h) of the tool.
QString symbol(const Tool &tool);
// The family of a file's extension for the colour of its badge ("archive" for any
// other extension and none).
QString extensionFamily(const QString &extension);
}
