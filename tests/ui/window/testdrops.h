#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <memory>

class QMimeData;

// What the window's view tests do as the desktop would: drops from outside the window
// (enter, move, drop), drags held over it, the files they drop, made at test time, and
// where their pictures go.
class TestDrops : public QObject {
    Q_OBJECT

public:
    explicit TestDrops(QString screenshotFolder, QObject *parent = nullptr);
    ~TestDrops() override;

    // Drags `urls` (as text/uri-list) or, with `text`, plain text onto the item's
    // window at the item's point; returns whether the drop was accepted.
    Q_INVOKABLE bool drop(QQuickItem *item, qreal x, qreal y, const QVariantList &urls,
                          const QString &text = QString());

    // Holds a drag of `urls` over the item's point without dropping it, until `leave`.
    Q_INVOKABLE void hover(QQuickItem *item, qreal x, qreal y, const QVariantList &urls);

    // The held drag leaves the window.
    Q_INVOKABLE void leave();

    // A file made for the test in the test's own folder: a PDF with `pdfPages` pages,
    // a JPEG photo, a short MPEG clip, 2 KiB of text otherwise; a name that ends with
    // "/" makes a folder.
    Q_INVOKABLE QUrl makeFile(const QString &name, int pdfPages = 0);

    Q_INVOKABLE QString screenshotPath(const QString &name) const;

private:
    QString m_screenshotFolder;
    std::unique_ptr<QMimeData> m_hovering;
    QPointer<QQuickWindow> m_hoverWindow;
};
