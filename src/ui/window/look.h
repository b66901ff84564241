#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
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
    Q_PROPERTY(QVariantMap size READ size CONSTANT)
    Q_PROPERTY(QVariantMap radius READ radius CONSTANT)
    Q_PROPERTY(QVariantMap space READ space CONSTANT)
    Q_PROPERTY(QVariantMap duration READ duration CONSTANT)
    Q_PROPERTY(QVariantMap tint READ tint CONSTANT)

public:
    explicit Look(QObject *parent = nullptr);

    QString fontFamily() const;
    QString symbolFamily() const;
    QVariantList easeOut() const;
    QVariantList easeInOut() const;
    QVariantMap size() const { return m_size; }
    QVariantMap radius() const { return m_radius; }
    QVariantMap space() const { return m_space; }
    QVariantMap duration() const { return m_duration; }
    // Fixed colours of the window's own chrome that are not palette roles (the cape,
    // white and black veils, the sign-out red).
    QVariantMap tint() const { return m_tint; }

    // The symbol's glyph in the symbol face.
    Q_INVOKABLE QString glyph(const QString &symbol) const;

    static Look *create(QQmlEngine *, QJSEngine *);

private:
    QVariantMap m_size;
    QVariantMap m_radius;
    QVariantMap m_space;
    QVariantMap m_duration;
    QVariantMap m_tint;
};
