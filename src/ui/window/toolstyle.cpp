/*
 * Takes what QML hands over, loosely typed variants and plain numbers, turns it into the records
 * and states the C++ rules expect, and passes the answer back in types QML can read. Tool values
 * go through one conversion, and a value that is no tool gets a fallback answer instead of an
 * error. The tool style object also holds two slug sets that feed the mode rule and announce their
 * changes with one signal, while the window rules keep no state of this kind.
 */
#include "toolstyle.h"

#include <QJSEngine>
#include <QPointer>

#include "config.h"
#include "deckcards.h"
#include "droppedurls.h"
#include "externalopener.h"
#include "files.h"
#include "initials.h"
#include "navigation.h"
#include "pagecounts.h"
#include "palette.h"
#include "reveal.h"
#include "texts.h"
#include "thumbnails.h"
#include "toolgroups.h"

#include <QJSValue>

namespace {

QString text(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toString();
}

// Only the length of the path carries over; its entries are blanks. A section number outside the
// enum means no section, so stateOf(2, -1) gives a path of two entries with none selected.
Navigation::State stateOf(int pathCount, int section, const QString &search = QString())
{
    Navigation::State state;
    // A negative count becomes an empty path, since a container must not be resized below zero.
    state.path.resize(qMax(0, pathCount));
    if (section >= 0 && section <= int(Navigation::Section::account))
        state.section = Navigation::Section(section);
    else
        state.section = std::nullopt;
    state.search = search;
    return state;
}

}

// Types are compared exactly, without conversion, so a string or a number yields none. Fields
// missing from an object become empty texts, empty lists or 0.
std::optional<Tool> toolFromVariant(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Tool>())
        return value.value<Tool>();
    // Script objects can arrive wrapped in a QJSValue; they must be unwrapped first, or the map
    // check below would turn them away.
    QVariant plain = value;
    if (plain.metaType() == QMetaType::fromType<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    if (plain.metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    const QVariantMap map = plain.toMap();
    // Only the presence of the key counts: an object with an empty slug is still taken as a tool.
    if (!map.contains(QStringLiteral("slug")))
        return std::nullopt;
    Tool tool;
    tool.slug = text(map, "slug");
    tool.name = text(map, "name");
    tool.nameFr = text(map, "nameFr");
    tool.desc = text(map, "desc");
    tool.descFr = text(map, "descFr");
    tool.family = text(map, "family");
    tool.mode = text(map, "mode");
    tool.output = text(map, "output");
    tool.accept = map.value(QStringLiteral("accept")).toStringList();
    tool.minFiles = map.value(QStringLiteral("minFiles")).toLongLong();
    tool.maxFiles = map.value(QStringLiteral("maxFiles")).toLongLong();
    // A missing or null flag leaves the field as a new record has it; toBool() would turn it into
    // an explicit false.
    const QVariant editor = map.value(QStringLiteral("editor"));
    if (editor.isValid() && !editor.isNull())
        tool.editor = editor.toBool();
    return tool;
}

// Entries that are no tools are skipped, so three entries with one lacking a slug give two tools,
// and positions may not match the input's. A value that is no list gives an empty result.
QList<Tool> toolsFromVariant(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QList<Tool>>())
        return value.value<QList<Tool>>();
    QVariant plain = value;
    if (plain.metaType() == QMetaType::fromType<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    QList<Tool> tools;
    for (const QVariant &item : plain.toList()) {
        if (auto tool = toolFromVariant(item))
            tools.append(*tool);
    }
    return tools;
}

ToolStyle::ToolStyle(QObject *parent)
    : QObject(parent)
{
}

QVariantList ToolStyle::groups() const
{
    QVariantList list;
    for (const ToolGroup &group : ToolGroup::all()) {
        list.append(QVariantMap {
            { QStringLiteral("key"), group.key },
            { QStringLiteral("title"), group.titleText() },
            { QStringLiteral("tab"), group.tabText() },
            { QStringLiteral("note"), group.noteText() },
            { QStringLiteral("fam"), group.fam },
            { QStringLiteral("symbol"), ::groupSymbol(group.key) },
        });
    }
    return list;
}

// The comparison is between sets, so order and repeats don't matter: after "a", "b", setting "b",
// "a", "a" emits nothing and no binding is evaluated again.
void ToolStyle::setEngineTools(const QStringList &slugs)
{
    const QSet<QString> set(slugs.cbegin(), slugs.cend());
    if (set == m_engineTools)
        return;
    // Stored before the signal, because directly connected receivers read the new set while it is
    // being emitted.
    m_engineTools = set;
    emit modesChanged();
}

// Shares its signal with the engine's list, as modeForTool() depends on both sets.
void ToolStyle::setNativeSlugs(const QStringList &slugs)
{
    const QSet<QString> set(slugs.cbegin(), slugs.cend());
    if (set == m_nativeSlugs)
        return;
    m_nativeSlugs = set;
    emit modesChanged();
}

// The dark argument stays at its default of false, in line with the light values used for the
// modes below.
QColor ToolStyle::colors(const QVariant &tool) const
{
    const auto value = toolFromVariant(tool);
    return value ? ToolLooks::colors(*value) : Palette::familyColors(QString());
}

QString ToolStyle::symbol(const QVariant &tool) const
{
    const auto value = toolFromVariant(tool);
    return value ? ToolLooks::symbol(*value) : QStringLiteral("doc");
}

QString ToolStyle::groupKey(const QVariant &tool) const
{
    const auto value = toolFromVariant(tool);
    return value ? ToolGroup::keyForTool(*value) : QStringLiteral("documents");
}

QString ToolStyle::groupTitle(const QString &key) const
{
    const auto group = ToolGroup::find(key);
    return group ? group->titleText() : QString();
}

QString ToolStyle::groupSymbol(const QString &key) const
{
    // The leading :: is needed: without it the call would find this member and recurse without
    // end.
    return ::groupSymbol(key);
}

// Entries that are no tools aren't counted, and a group without tools has no entry, so QML reads
// undefined there, not 0.
QVariantMap ToolStyle::groupCounts(const QVariant &tools) const
{
    QVariantMap counts;
    const QMap<QString, int> byKey = ::groupCounts(toolsFromVariant(tools));
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        counts.insert(it.key(), it.value());
    return counts;
}

int ToolStyle::modeForTool(const QVariant &tool) const
{
    const auto value = toolFromVariant(tool);
    if (!value)
        return Server;
    // The cast relies on Mode and ModeStyle listing their values in the same order; change both
    // together.
    return int(ModeStyles::forTool(*value, m_engineTools, m_nativeSlugs));
}

QString ToolStyle::modeSymbol(int mode) const
{
    // Numbers from QML are clamped before the cast: -1 becomes 0 and 7 becomes 2, the last
    // ModeStyle. A further style needs a higher bound here and in the three methods below.
    return ModeStyles::symbol(ModeStyle(qBound(0, mode, 2)));
}

QString ToolStyle::modeCaption(int mode) const
{
    return Texts::tr(ModeStyles::caption(ModeStyle(qBound(0, mode, 2))));
}

QColor ToolStyle::modeForeground(int mode) const
{
    // The main window draws light values in both editions.
    return Palette::fromRgb(ModeStyles::colors(ModeStyle(qBound(0, mode, 2))).fgLight);
}

QColor ToolStyle::modeBackground(int mode) const
{
    return Palette::fromRgb(ModeStyles::colors(ModeStyle(qBound(0, mode, 2))).bgLight);
}

namespace {
// Becomes null when the object is destroyed, so create() can't hand out a dangling pointer.
QPointer<ToolStyle> sharedToolStyle;
}

// Takes no ownership. Call it before the QML engine first asks for the singleton, since the engine
// keeps the instance it got.
void ToolStyle::setShared(ToolStyle *style)
{
    sharedToolStyle = style;
}

ToolStyle *ToolStyle::create(QQmlEngine *, QJSEngine *)
{
    if (sharedToolStyle) {
        // The application owns it, not the QML engine.
        QJSEngine::setObjectOwnership(sharedToolStyle, QJSEngine::CppOwnership);
        return sharedToolStyle;
    }
    // With nothing registered, the engine owns this new object, whose two slug sets start empty.
    return new ToolStyle(nullptr);
}

QString WindowRules::initials(const QVariant &name, const QVariant &email) const
{
    // Keeps undefined and null apart from an empty text: the first two arrive as no value, the
    // last as a value.
    auto optionalText = [](const QVariant &value) -> std::optional<QString> {
        if (!value.isValid() || value.isNull())
            return std::nullopt;
        return value.toString();
    };
    return Initials::text(optionalText(name), optionalText(email));
}

QString WindowRules::fileName(const QUrl &url) const
{
    return url.fileName();
}

QString WindowRules::subtitle(const QUrl &url, int pageCountRevision) const
{
    Q_UNUSED(pageCountRevision)
    return DeckCards::subtitle(byteCountText(fileSize(url)), PageCounts::shared().pdfPageCount(url));
}

QString WindowRules::badgeText(const QUrl &url) const
{
    return DeckCards::badgeText(url);
}

QColor WindowRules::badgeColor(const QUrl &url) const
{
    return Palette::familyColors(DeckCards::badgeFamily(url));
}

// An entry that doesn't convert becomes an empty address but still counts. Upper case is applied
// last, so it also covers the translated words and the size's unit.
QString WindowRules::deckHeader(const QVariant &deck) const
{
    QList<QUrl> urls;
    for (const QVariant &item : deck.toList())
        urls.append(item.toUrl());
    return Texts::tr("On deck · %1 · %2").arg(urls.size()).arg(byteCountText(DeckCards::deckBytes(urls))).toUpper();
}

bool WindowRules::showsOrder(int deckCount, bool orderMatters) const
{
    // The rule expects a tool and a way to ask about it; the answer is already known here, so a
    // blank tool is passed and ignored.
    return DeckCards::showsOrder(deckCount, Tool {}, [orderMatters](const Tool &) { return orderMatters; });
}

QString WindowRules::thumbnailSource(const QUrl &url) const
{
    return Thumbnails::sourceFor(url);
}

QString WindowRules::iconSource(const QUrl &url) const
{
    // Only the provider prefix is swapped. It must match what sourceFor() writes, otherwise the
    // thumbnail address comes back unchanged.
    return Thumbnails::sourceFor(url).replace(QStringLiteral("image://thumbnail/"),
                                              QStringLiteral("image://fileicon/"));
}

bool WindowRules::onHome(int pathCount, int section) const
{
    return Navigation::onHome(stateOf(pathCount, section));
}

bool WindowRules::barShowsTitle(int pathCount, int section, const QString &search) const
{
    return Navigation::barForm(stateOf(pathCount, section, search)) == Navigation::BarForm::title;
}

bool WindowRules::barShowsPath(int pathCount, const QString &search) const
{
    // The section is fixed at 0, leaving the path length and the search as the only inputs that
    // vary.
    return Navigation::barShowsPath(stateOf(pathCount, 0, search));
}

QString WindowRules::barTitle(const QString &groupKey) const
{
    return Navigation::barTitle(groupKey);
}

QString WindowRules::sectionLabel(int section) const
{
    // stateOf() is used for its range check alone, which turns -1 into no section; the path count
    // of 0 plays no part.
    return Navigation::sectionLabel(stateOf(0, section).section);
}

QString WindowRules::searchPlaceholder(int catalogueCount, int deckToolCount, bool stagedEmpty, bool deckMixed) const
{
    return Navigation::searchPlaceholder(catalogueCount, deckToolCount, stagedEmpty, deckMixed);
}

int WindowRules::dropRoute(int pathCount, int section) const
{
    // Any route other than addFiles is reported as AddToDeck.
    return Navigation::windowDropRoute(stateOf(pathCount, section)) == Navigation::DropRoute::addFiles ? AddFiles
                                                                                                       : AddToDeck;
}

QList<QUrl> WindowRules::droppedURLs(const QList<QUrl> &urls) const
{
    // As with groupSymbol(), the :: keeps the call from reaching this same member again.
    return ::droppedURLs(urls);
}

void WindowRules::reveal(const QUrl &url) const
{
    revealInFileManager(url);
}

QString WindowRules::updateNotice(const QVariant &available) const
{
    // Undefined, null and an empty text all count as no update; a text such as "1.4" takes the
    // place of %1 below.
    if (!available.isValid() || available.isNull() || available.toString().isEmpty())
        return Texts::tr("Lumaro is up to date");
    return Texts::tr("Lumaro %1 is available").arg(available.toString());
}

QString WindowRules::signInTooltip() const
{
    return Texts::tr("Opens %1 in your browser to sign in").arg(siteURL(QStringLiteral("/")).host());
}

QUrl WindowRules::supportAddress(const QVariant &link) const
{
    // Strict parsing makes a malformed link invalid instead of repairing it. A relative path has
    // no scheme and a "mailto:" link no host, so both end at the support page, as does a null
    // link.
    const QUrl url(link.toString(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
        return url;
    return siteURL(QStringLiteral("/support"));
}

void WindowRules::openSupport(const QVariant &link) const
{
    // The raw link can be passed in, since the check and the fallback are applied here.
    ExternalOpener::shared().openURL(supportAddress(link));
}
