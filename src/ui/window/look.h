#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>

#include "lookvalues.h"
#include "qmlsingleton.h"
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The look's numbers in one place: type sizes, radii, spacing, the easing curves and
// the faces. Views name a value here (or a colour of `Color`) instead of writing one.
// 1 pt of the design is one logical pixel; fonts are sized in pixels.
class Look : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString symbolFamily READ symbolFamily CONSTANT)
    // Cubic curves for Easing.BezierSpline (control points, then the end point 1,1).
    Q_PROPERTY(QVariantList easeOut READ easeOut CONSTANT)
    Q_PROPERTY(QVariantList easeInOut READ easeInOut CONSTANT)
    Q_PROPERTY(LookSize *size READ size CONSTANT)
    Q_PROPERTY(LookRadius *radius READ radius CONSTANT)
    Q_PROPERTY(LookSpace *space READ space CONSTANT)
    Q_PROPERTY(LookDuration *duration READ duration CONSTANT)
    Q_PROPERTY(LookTint *tint READ tint CONSTANT)
    Q_PROPERTY(LookOpacity *opacity READ opacity CONSTANT)

public:
    // No default: QML makes it through create(), which installs the faces first.
    explicit Look(QObject *parent);

    QString fontFamily() const;
    QString symbolFamily() const;
    QVariantList easeOut() const;
    QVariantList easeInOut() const;
    LookSize *size() { return &m_size; }
    LookRadius *radius() { return &m_radius; }
    LookSpace *space() { return &m_space; }
    LookDuration *duration() { return &m_duration; }
    // Fixed colours of the window's own chrome that are not palette roles (the cape,
    // white and black veils, the sign-out red).
    LookTint *tint() { return &m_tint; }
    LookOpacity *opacity() { return &m_opacity; }

    // The symbol's glyph in the symbol face.
    Q_INVOKABLE QString glyph(const QString &symbol) const;

    static Look *create(QQmlEngine *, QJSEngine *);

private:
    LookSize m_size;
    LookRadius m_radius;
    LookSpace m_space;
    LookDuration m_duration;
    LookTint m_tint;
    LookOpacity m_opacity;
};
static_assert(QmlSingletonFromCreate<Look>);
