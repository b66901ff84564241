/*
 * Connects to the notify signals of a model known only by its property names, and answers a change
 * by writing other properties of that same model. Those writes can make the model notify again, so
 * one handler may run inside another. The search handler raises a flag around its section write,
 * which tells the nested section handler to keep the typed text.
 */
#include "windowreactions.h"

#include "navigation.h"

#include <QJSValue>
#include <QMetaProperty>

namespace {

bool hookNotify(QObject *model, const char *property, QObject *receiver, const char *slot)
{
    // False when the model lacks the property or the property cannot notify. The slot is looked up
    // by its signature text, so a renamed slot needs its string changed in setModel too.
    const QMetaObject *meta = model->metaObject();
    const int index = meta->indexOfProperty(property);
    if (index < 0 || !meta->property(index).hasNotifySignal())
        return false;
    const QMetaMethod signal = meta->property(index).notifySignal();
    const QMetaMethod target = receiver->metaObject()->method(receiver->metaObject()->indexOfSlot(slot));
    return QObject::connect(model, signal, receiver, target);
}

bool isEmptyList(const QVariant &value)
{
    // A QML model hands its lists over as script values.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().property(QStringLiteral("length")).toInt() == 0;
    return value.toList().isEmpty();
}

}

WindowReactions::WindowReactions(QObject *parent)
    : QObject(parent)
{
}

void WindowReactions::setModel(QObject *model)
{
    if (m_model == model)
        return;
    // Without this the former model would go on triggering writes to the new one.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        hookNotify(m_model, "section", this, "onSectionChanged()");
        hookNotify(m_model, "path", this, "onPathChanged()");
        hookNotify(m_model, "search", this, "onSearchChanged()");
    }
    emit modelChanged();
}

void WindowReactions::write(const char *name, const QVariant &value)
{
    if (m_model && m_model->property(name) != value)
        m_model->setProperty(name, value);
}

void WindowReactions::onSectionChanged()
{
    // Taken and cleared before the early return, so the flag covers one section change.
    const bool keepSearch = m_sectionBySearch;
    m_sectionBySearch = false;
    if (!m_model)
        return;
    // The same order as the rule: path, search, menu.
    if (!isEmptyList(m_model->property("path")))
        write("path", QVariantList());
    if (!keepSearch)
        write("search", QString());
    write("profileOpen", false);
}

void WindowReactions::onPathChanged()
{
    write("profileOpen", false);
}

void WindowReactions::onSearchChanged()
{
    if (!m_model || m_model->property("search").toString().isEmpty())
        return;
    if (!isEmptyList(m_model->property("path")))
        write("path", QVariantList());
    const QVariant section = m_model->property("section");
    // An unset section counts as not home.
    if (section.isNull() || !section.isValid() || section.toInt() != int(Navigation::Section::home)) {
        m_sectionBySearch = true;
        write("section", int(Navigation::Section::home));
        m_sectionBySearch = false;
    }
}
