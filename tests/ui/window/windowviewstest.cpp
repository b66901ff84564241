#include "appconfig.h"
#include "clipwriter.h"
#include "deckmodel.h"
#include "desktopappearance.h"
#include "pagecounts.h"
#include "palette.h"
#include "testenv.h"
#include "userdefaults.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

// Drops from outside the window, as the desktop delivers them: enter, move, drop.
class TestDrops : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Drags `urls` (as text/uri-list) or, with `text`, plain text onto the item's
    // window at the item's point; returns whether the drop was accepted.
    Q_INVOKABLE bool drop(QQuickItem *item, qreal x, qreal y, const QVariantList &urls, const QString &text = QString())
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

    // Holds a drag of `urls` over the item's point without dropping it, until `leave`.
    Q_INVOKABLE void hover(QQuickItem *item, qreal x, qreal y, const QVariantList &urls)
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

    // The held drag leaves the window.
    Q_INVOKABLE void leave()
    {
        if (m_hoverWindow) {
            QDragLeaveEvent left;
            QCoreApplication::sendEvent(m_hoverWindow, &left);
        }
        m_hoverWindow = nullptr;
        m_hovering.reset();
    }

    // A file made for the test in the test's own folder; "" for a folder.
    Q_INVOKABLE QUrl makeFile(const QString &name, int pdfPages = 0)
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

    Q_INVOKABLE QString screenshotPath(const QString &name) const
    {
        QDir().mkpath(QStringLiteral(LUMARO_SCREENSHOT_DIR));
        return QDir(QStringLiteral(LUMARO_SCREENSHOT_DIR)).filePath(name);
    }

private:
    std::unique_ptr<QMimeData> m_hovering;
    QPointer<QQuickWindow> m_hoverWindow;
};

class Setup : public QObject {
    Q_OBJECT

public:
    Setup()
        : m_config(QVariantMap { { QStringLiteral("LMURLScheme"), QStringLiteral("lumaro") } },
                   QUrl(QStringLiteral("https://lumaro.example")))
    {
        AppConfig::setShared(&m_config);
        UserDefaults::setShared(&m_defaults);
        m_appearance = std::make_unique<DesktopAppearance>(QDBusConnection(QStringLiteral("none")));
        m_color = std::make_unique<Color>(m_appearance.get());
        Color::setShared(m_color.get());
        PageCounts::setShared(&m_counts);
    }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        WindowModule::install(engine);
        engine->addImportPath(QStringLiteral(LUMARO_STAND_IN_IMPORTS));
        engine->rootContext()->setContextProperty(QStringLiteral("testDrops"), &m_drops);
    }

private:
    AppConfig m_config;
    UserDefaults m_defaults { QDir::temp().filePath(QStringLiteral("defaults.json")), {} };
    std::unique_ptr<DesktopAppearance> m_appearance;
    std::unique_ptr<Color> m_color;
    PageCounts m_counts { nullptr };
    TestDrops m_drops;
};

int main(int argc, char *argv[])
{
    TestEnv::isolate("windowviews");
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "windowviews", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "windowviewstest.moc"
