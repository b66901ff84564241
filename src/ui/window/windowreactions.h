#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The main window's reactions to its navigation state, applied to the app model
// through its properties (`path`, `section`, `search`, `profileOpen`): a section change
// closes the tool page, clears the search and closes the profile menu; a path change
// closes the menu; typing a search closes the tool page and shows home, keeping what
// was typed. Nothing runs for the values the model has when the window appears.
class WindowReactions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *model READ model WRITE setModel NOTIFY modelChanged)

public:
    explicit WindowReactions(QObject *parent = nullptr);

    QObject *model() const { return m_model; }
    void setModel(QObject *model);

signals:
    void modelChanged();

private slots:
    void onSectionChanged();
    void onPathChanged();
    void onSearchChanged();

private:
    void write(const char *name, const QVariant &value);

    QPointer<QObject> m_model;
    bool m_sectionBySearch = false;
};
