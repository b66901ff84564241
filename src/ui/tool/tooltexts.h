#pragma once

#include <QObject>
#include <QString>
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
    Q_PROPERTY(QString runAgain READ runAgain CONSTANT)
    Q_PROPERTY(QString recent READ recent CONSTANT)
    Q_PROPERTY(QString clearHistory READ clearHistory CONSTANT)
    Q_PROPERTY(QString nothingRunYet READ nothingRunYet CONSTANT)
    Q_PROPERTY(QString runsShowUpHere READ runsShowUpHere CONSTANT)
    Q_PROPERTY(QString toolsUsedLately READ toolsUsedLately CONSTANT)

public:
    using QObject::QObject;
    static ToolTexts *create(QQmlEngine *, QJSEngine *) { return new ToolTexts; }

    QString cancel() const;
    QString open() const;
    QString showInFinder() const;
    QString tryAgain() const;
    QString runAgain() const;
    QString recent() const;
    QString clearHistory() const;
    QString nothingRunYet() const;
    QString runsShowUpHere() const;
    QString toolsUsedLately() const;
    // The button that runs the files waiting beyond the per-run limit.
    Q_INVOKABLE QString runNext(int waiting) const;
};
