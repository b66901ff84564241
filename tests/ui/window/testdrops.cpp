#include "testdrops.h"

#include "clipwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>

TestDrops::TestDrops(QString screenshotFolder, QObject *parent)
    : QObject(parent)
    , m_screenshotFolder(std::move(screenshotFolder))
{
}

TestDrops::~TestDrops() = default;

bool TestDrops::drop(QQuickItem *item, qreal x, qreal y, const QVariantList &urls, const QString &text)
{
    if (!item || !item->window())
        return false;
    auto *data = new QMimeData;
    if (!urls.isEmpty()) {
        QList<QUrl> list;
        for (const QVariant &url : urls)
            list.append(url.toUrl());
        data->setUrls(list);
    }
    if (!text.isEmpty())
        data->setText(text);
    const QPointF point = item->mapToScene(QPointF(x, y));
    QQuickWindow *window = item->window();
    QDragEnterEvent enter(point.toPoint(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(point.toPoint(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent dropped(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &dropped);
    const bool accepted = dropped.isAccepted();
    delete data;
    return accepted;
}

void TestDrops::hover(QQuickItem *item, qreal x, qreal y, const QVariantList &urls)
{
    if (!item || !item->window())
        return;
    m_hovering = std::make_unique<QMimeData>();
    QList<QUrl> list;
    for (const QVariant &url : urls)
        list.append(url.toUrl());
    m_hovering->setUrls(list);
    m_hoverWindow = item->window();
    const QPoint point = item->mapToScene(QPointF(x, y)).toPoint();
    QDragEnterEvent enter(point, Qt::CopyAction, m_hovering.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_hoverWindow, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, m_hovering.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_hoverWindow, &move);
}

void TestDrops::leave()
{
    if (m_hoverWindow) {
        QDragLeaveEvent left;
        QCoreApplication::sendEvent(m_hoverWindow, &left);
    }
    m_hoverWindow = nullptr;
    m_hovering.reset();
}

QUrl TestDrops::makeFile(const QString &name, int pdfPages)
{
    const QString path = QDir(QDir::tempPath()).filePath(name);
    if (name.endsWith(QLatin1Char('/'))) {
        QDir().mkpath(path);
        return QUrl::fromLocalFile(path);
    }
    if (name.endsWith(QLatin1String(".mpg"))) {
        writeClip(path);
    } else if (pdfPages > 0) {
        QPdfWriter writer(path);
        QPainter painter(&writer);
        for (int page = 0; page < pdfPages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.fillRect(QRect(200, 200, 3000, 1200), QColor(0xE5, 0x32, 0x2D));
            painter.drawText(300, 2000, QStringLiteral("Quarterly report"));
        }
    } else if (name.endsWith(QLatin1String(".jpg"))) {
        QImage photo(640, 480, QImage::Format_RGB32);
        QPainter painter(&photo);
        painter.fillRect(photo.rect(), QColor(0x1F, 0x9D, 0x55));
        painter.fillRect(QRect(0, 300, 640, 180), QColor(0x16, 0x50, 0xE6));
        painter.end();
        photo.save(path, "JPEG");
    } else {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(2048, 'x'));
    }
    return QUrl::fromLocalFile(path);
}

QString TestDrops::screenshotPath(const QString &name) const
{
    QDir().mkpath(m_screenshotFolder);
    return QDir(m_screenshotFolder).filePath(name);
}
