#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The tool page's own colours, beside the palette's roles: the greens of a done run,
// the system's orange of a failure, and the greys and tints of its rows and cards.
class ToolLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor doneText MEMBER doneText CONSTANT)
    Q_PROPERTY(QColor summaryText MEMBER summaryText CONSTANT)
    Q_PROPERTY(QColor summaryFill MEMBER summaryFill CONSTANT)
    Q_PROPERTY(QColor orange MEMBER orange CONSTANT)
    Q_PROPERTY(QColor failureFill MEMBER failureFill CONSTANT)
    Q_PROPERTY(QColor handle MEMBER handle CONSTANT)
    Q_PROPERTY(QColor rowFill MEMBER rowFill CONSTANT)
    Q_PROPERTY(QColor workingFill MEMBER workingFill CONSTANT)
    Q_PROPERTY(QColor workingBorder MEMBER workingBorder CONSTANT)
    Q_PROPERTY(QColor barEnd MEMBER barEnd CONSTANT)
    Q_PROPERTY(QColor dropFill MEMBER dropFill CONSTANT)
    Q_PROPERTY(QColor dropBorder MEMBER dropBorder CONSTANT)
    Q_PROPERTY(QColor aboutText MEMBER aboutText CONSTANT)
    Q_PROPERTY(QColor nextHoverBorder MEMBER nextHoverBorder CONSTANT)
    // A radio card's marker and border while it is off.
    Q_PROPERTY(QColor radioRing MEMBER radioRing CONSTANT)
    Q_PROPERTY(QColor radioBorder MEMBER radioBorder CONSTANT)

public:
    using QObject::QObject;
    static ToolLook *create(QQmlEngine *, QJSEngine *) { return new ToolLook; }

    const QColor doneText { 0x0B, 0x7A, 0x43 };
    const QColor summaryText { 0x0B, 0x5A, 0x33 };
    const QColor summaryFill { 0xE9, 0xF7, 0xEF };
    const QColor orange { 0xFF, 0x95, 0x00 };
    const QColor failureFill { 0xFF, 0xF6, 0xE8 };
    const QColor handle { 0xC3, 0xC8, 0xD2 };
    const QColor rowFill { 0xFF, 0xFF, 0xFF };
    const QColor workingFill { 0xF6, 0xF8, 0xFD };
    const QColor workingBorder { 0xE3, 0xE9, 0xF6 };
    const QColor barEnd { 0x4F, 0x86, 0xFF };
    const QColor dropFill { 0xFA, 0xFB, 0xFD };
    const QColor dropBorder { 0xCF, 0xD5, 0xE0 };
    const QColor aboutText { 0x55, 0x55, 0x55 };
    const QColor nextHoverBorder { 0xD5, 0xDA, 0xE3 };
    const QColor radioRing { 0xB8, 0xC0, 0xCF };
    const QColor radioBorder { 0xD5, 0xDA, 0xE3 };
};
