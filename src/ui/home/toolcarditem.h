#pragma once

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The root of a home page's tool card (a pick card or a grid cell), as assistive
// technology sees it: one button that combines the card's texts, named after its tool,
// selected with the tool, and offering the named action "Open" beside its press. Qt
// Quick names only its own fixed actions, so the card answers for itself.
class ToolCardItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString about READ about WRITE setAbout NOTIFY aboutChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)

public:
    explicit ToolCardItem(QQuickItem *parent = nullptr);

    // The name of the action that opens the tool's page.
    static QString openActionName();

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString about() const { return m_about; }
    void setAbout(const QString &about);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);

signals:
    void titleChanged();
    void aboutChanged();
    void selectedChanged();
    // Assistive technology pressed the card (as a click does), or chose "Open".
    void accessiblePress();
    void accessibleOpen();

private:
    QString m_title;
    QString m_about;
    bool m_selected = false;
};
