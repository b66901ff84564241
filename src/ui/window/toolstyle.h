#pragma once

#include "lookvalues.h"
#include "qmlsingleton.h"
#include "records.h"

#include <QColor>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

// A tool handed over from QML: a `Tool` value, or an object with the record's fields
// (slug, family, mode, output, editor, ...). None for anything else.
std::optional<Tool> toolFromVariant(const QVariant &value);
QList<Tool> toolsFromVariant(const QVariant &value);

// What the views show of a tool besides its title, and the window's small rules, for
// QML. The rules themselves live in toolgroups.h, deckcards.h and navigation.h.
class ToolStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList groups READ groups CONSTANT)
    // The local engine's tools and the natively run slugs; the shell keeps them current.
    Q_PROPERTY(QStringList engineTools READ engineTools WRITE setEngineTools NOTIFY modesChanged)
    Q_PROPERTY(QStringList nativeSlugs READ nativeSlugs WRITE setNativeSlugs NOTIFY modesChanged)

public:
    enum Mode { Mac, Server, AI };
    Q_ENUM(Mode)

    // No default: QML must take the application's one through create().
    explicit ToolStyle(QObject *parent);

    QVariantList groups() const;
    QStringList engineTools() const { return m_engineTools.values(); }
    void setEngineTools(const QStringList &slugs);
    QStringList nativeSlugs() const { return m_nativeSlugs.values(); }
    void setNativeSlugs(const QStringList &slugs);

    Q_INVOKABLE QColor colors(const QVariant &tool) const;
    Q_INVOKABLE QString symbol(const QVariant &tool) const;
    Q_INVOKABLE QString groupKey(const QVariant &tool) const;
    Q_INVOKABLE QString groupTitle(const QString &key) const;
    Q_INVOKABLE QString groupSymbol(const QString &key) const;
    Q_INVOKABLE QVariantMap groupCounts(const QVariant &tools) const;
    // Reads the engine's list: bind to `modesChanged` through `engineTools`.
    Q_INVOKABLE int modeForTool(const QVariant &tool) const;
    Q_INVOKABLE QString modeSymbol(int mode) const;
    Q_INVOKABLE QString modeCaption(int mode) const;
    Q_INVOKABLE QColor modeForeground(int mode) const;
    Q_INVOKABLE QColor modeBackground(int mode) const;

    // The application registers the one it keeps current; tests let QML make its own.
    static void setShared(ToolStyle *style);
    static ToolStyle *create(QQmlEngine *, QJSEngine *);

signals:
    void modesChanged();

private:
    QSet<QString> m_engineTools;
    QSet<QString> m_nativeSlugs;
};
static_assert(QmlSingletonFromCreate<ToolStyle>);

// The deck's, the top bar's and the window's rules for QML.
class WindowRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The window's fixed sentences, translated.
    Q_PROPERTY(WindowTexts *texts READ texts CONSTANT)

public:
    enum Route { AddFiles, AddToDeck };
    Q_ENUM(Route)
    // The app model's sections, in its order; -1 stands for none.
    enum Section { Home, Recent, Files, Account };
    Q_ENUM(Section)
    // The session's states, in its order.
    enum SessionState { SignedOut, SigningIn, SignedIn };
    Q_ENUM(SessionState)

    using QObject::QObject;

    WindowTexts *texts() { return &m_texts; }

    Q_INVOKABLE QString initials(const QVariant &name, const QVariant &email) const;
    Q_INVOKABLE QString fileName(const QUrl &url) const;
    // Reads the page count cache; pass PageCounts.revision, so that the binding asks
    // again when a count arrives.
    Q_INVOKABLE QString subtitle(const QUrl &url, int pageCountRevision) const;
    Q_INVOKABLE QString badgeText(const QUrl &url) const;
    Q_INVOKABLE QColor badgeColor(const QUrl &url) const;
    Q_INVOKABLE QString deckHeader(const QVariant &deck) const;
    Q_INVOKABLE bool showsOrder(int deckCount, bool orderMatters) const;
    Q_INVOKABLE QString thumbnailSource(const QUrl &url) const;
    Q_INVOKABLE QString iconSource(const QUrl &url) const;

    // `section` is the app model's section as a number, -1 for none.
    Q_INVOKABLE bool onHome(int pathCount, int section) const;
    Q_INVOKABLE bool barShowsTitle(int pathCount, int section, const QString &search) const;
    Q_INVOKABLE bool barShowsPath(int pathCount, const QString &search) const;
    Q_INVOKABLE QString barTitle(const QString &groupKey) const;
    Q_INVOKABLE QString sectionLabel(int section) const;
    Q_INVOKABLE QString searchPlaceholder(int catalogueCount, int deckToolCount, bool stagedEmpty,
                                          bool deckMixed) const;
    Q_INVOKABLE int dropRoute(int pathCount, int section) const;
    // The one rule for the files of a drop (droppedurls.h), for the views' drop targets.
    Q_INVOKABLE QList<QUrl> droppedURLs(const QList<QUrl> &urls) const;
    Q_INVOKABLE void reveal(const QUrl &url) const;
    Q_INVOKABLE QString updateNotice(const QVariant &available) const;
    Q_INVOKABLE QString signInTooltip() const;
    // The account's support link when it is an http or https address, else the site's
    // support page.
    Q_INVOKABLE QUrl supportAddress(const QVariant &link) const;
    // Opens that address through the application's opener, which alone decides what may
    // leave the application.
    Q_INVOKABLE void openSupport(const QVariant &link) const;

    static WindowRules *create(QQmlEngine *, QJSEngine *) { return new WindowRules; }

private:
    WindowTexts m_texts;
};
