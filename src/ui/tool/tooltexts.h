#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The tool page's and the Recent page's fixed sentences, translated when read, so that
// a change of the interface language reaches the views.
class ToolTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString cancel READ cancel CONSTANT)
    Q_PROPERTY(QString open READ open CONSTANT)
    Q_PROPERTY(QString showInFinder READ showInFinder CONSTANT)
    Q_PROPERTY(QString tryAgain READ tryAgain CONSTANT)
    Q_PROPERTY(QString recent READ recent CONSTANT)
    Q_PROPERTY(QString clearHistory READ clearHistory CONSTANT)
    Q_PROPERTY(QString nothingRunYet READ nothingRunYet CONSTANT)
    Q_PROPERTY(QString runsShowUpHere READ runsShowUpHere CONSTANT)
    Q_PROPERTY(QString toolsUsedLately READ toolsUsedLately CONSTANT)
    Q_PROPERTY(QString remove READ remove CONSTANT)
    Q_PROPERTY(QString moveUp READ moveUp CONSTANT)
    Q_PROPERTY(QString moveDown READ moveDown CONSTANT)
    Q_PROPERTY(QString earlierRuns READ earlierRuns CONSTANT)
    Q_PROPERTY(QString clear READ clear CONSTANT)
    Q_PROPERTY(QString nothingToAdd READ nothingToAdd CONSTANT)
    Q_PROPERTY(QString nothingToAddBody READ nothingToAddBody CONSTANT)
    Q_PROPERTY(QString visualEditor READ visualEditor CONSTANT)
    Q_PROPERTY(QString visualEditorBody READ visualEditorBody CONSTANT)
    Q_PROPERTY(QString openEditor READ openEditor CONSTANT)

public:
    using QObject::QObject;
    static ToolTexts *create(QQmlEngine *, QJSEngine *) { return new ToolTexts; }

    QString cancel() const;
    QString open() const;
    QString showInFinder() const;
    QString tryAgain() const;
    QString recent() const;
    QString clearHistory() const;
    QString nothingRunYet() const;
    QString runsShowUpHere() const;
    QString toolsUsedLately() const;
    QString remove() const;
    QString moveUp() const;
    QString moveDown() const;
    QString earlierRuns() const;
    QString clear() const;
    QString nothingToAdd() const;
    QString nothingToAddBody() const;
    QString visualEditor() const;
    QString visualEditorBody() const;
    QString openEditor() const;
    // "See all 7 in Recent".
    Q_INVOKABLE QString seeAllInRecent(int count) const;

    // A run's row, from the runner's roles: its title, the label under its bar, whether
    // the bar has no end yet, the note of a run that made no file, how many of its files
    // failed while the others went on, and a result's size.
    Q_INVOKABLE QString jobTitle(const QList<QUrl> &inputs) const;
    Q_INVOKABLE QString jobProgress(const QString &state, double progress, bool onServer) const;
    Q_INVOKABLE bool jobIndeterminate(const QString &state, double progress) const;
    Q_INVOKABLE QString jobDoneNote(int outputs, int kept) const;
    Q_INVOKABLE QString jobFailures(int failed) const;
    Q_INVOKABLE QString sizeOf(const QUrl &file) const;
};
