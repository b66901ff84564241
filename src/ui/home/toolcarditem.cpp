/*
 * Answers assistive technology for a card through an interface of its own, in place of the one Qt
 * Quick would supply. Constructing the first card registers a factory; when Qt then asks for an
 * object's interface, the factory wraps a card and declines anything else. The wrapper keeps no
 * copy of the card's values: each query reads them from the card at that moment, and an action
 * comes back as a signal the card emits. The card's setters signal only a real change.
 */
#include "toolcarditem.h"

#include "texts.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickWindow>

namespace {

// One card: a leaf, since the card reads as one element, never as its texts apart.
class ToolCardAccessible final
    : public QAccessibleObject
    , public QAccessibleActionInterface {
public:
    explicit ToolCardAccessible(ToolCardItem *card)
        : QAccessibleObject(card)
    {
    }

    // The cast holds because the factory builds this class only for a ToolCardItem. Once the card
    // is destroyed object() is null, so the queries below need an interface that is still valid.
    ToolCardItem *card() const { return static_cast<ToolCardItem *>(object()); }

    QWindow *window() const override { return card()->window(); }

    QRect rect() const override
    {
        const QQuickWindow *shown = card()->window();
        if (!shown)
            return {};
        // Mapping to the scene takes in the position and scale of every item above the card. The
        // window then places only the corner on the screen, since that second step moves the
        // rectangle without resizing it.
        const QRectF scene = card()->mapRectToScene(QRectF(0, 0, card()->width(), card()->height()));
        return QRect(shown->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
    }

    // The nearest item above that assistive technology sees, as Qt Quick finds its
    // own items' parents: the window once the walk reaches its content.
    QAccessibleInterface *parent() const override
    {
        QQuickWindow *shown = card()->window();
        for (QQuickItem *above = card()->parentItem(); above; above = above->parentItem()) {
            // The content item and a root without a parent are never queried: the walk stops there
            // and the window answers instead, or nothing when the card is in no window.
            if ((shown && above == shown->contentItem()) || !above->parentItem())
                break;
            if (QAccessibleInterface *found = QAccessible::queryAccessibleInterface(above))
                return found;
        }
        return shown ? QAccessible::queryAccessibleInterface(shown) : nullptr;
    }

    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return card()->title();
        case QAccessible::Description:
            return card()->about();
        default:
            return {};
        }
    }

    QAccessible::Role role() const override { return QAccessible::Button; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        // isVisible() also turns false when an item above is hidden, so a card on a hidden page
        // reports itself invisible too.
        state.invisible = !card()->isVisible();
        // The grid, not the card, takes the keys.
        state.focusable = card()->activeFocusOnTab();
        state.focused = card()->hasActiveFocus();
        state.selectable = true;
        state.selected = card()->selected();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast has to come before the pointer becomes void *: the action base is the second
        // one and does not start at this object's address. Null tells Qt that the requested
        // interface is not offered.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return { pressAction(), ToolCardItem::openActionName() }; }

    QString localizedActionName(const QString &name) const override
    {
        // Qt translates the names of its own actions, such as the press; only the added one needs
        // its text from here.
        return name == ToolCardItem::openActionName() ? Texts::tr("Open")
                                                      : QAccessibleActionInterface::localizedActionName(name);
    }

    QString localizedActionDescription(const QString &name) const override
    {
        return name == ToolCardItem::openActionName() ? localizedActionName(name)
                                                      : QAccessibleActionInterface::localizedActionDescription(name);
    }

    void doAction(const QString &name) override
    {
        // The card's state is not touched here: whoever listens to the signals acts on them, and a
        // name that was not offered is ignored.
        if (name == pressAction())
            emit card()->accessiblePress();
        else if (name == ToolCardItem::openActionName())
            emit card()->accessibleOpen();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *toolCardInterface(const QString &, QObject *object)
{
    // Null passes the object on to the factories installed earlier, so other items keep their
    // usual interfaces. Qt's accessibility cache owns the returned wrapper.
    if (auto *card = qobject_cast<ToolCardItem *>(object))
        return new ToolCardAccessible(card);
    return nullptr;
}

}

ToolCardItem::ToolCardItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Factories installed later are asked first, so this one answers for the cards
    // before Qt Quick's own, which is installed when its library loads.
    static const bool installed = [] {
        // The initializer of the static runs once, at the first card, so later cards do not
        // install the factory again.
        QAccessible::installFactory(toolCardInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

QString ToolCardItem::openActionName()
{
    // Stays untranslated because doAction() compares against it as an identifier; the wording a
    // user hears comes from localizedActionName().
    return QStringLiteral("Open");
}

void ToolCardItem::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

void ToolCardItem::setAbout(const QString &about)
{
    if (m_about == about)
        return;
    m_about = about;
    emit aboutChanged();
}

void ToolCardItem::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    emit selectedChanged();
}
