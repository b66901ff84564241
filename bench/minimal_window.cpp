// The smallest Qt Quick window, started like the application, for the cold-start
// benchmark: it prints "first frame" once its first frame is on screen.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 1440; height: 900; visible: true; "
                    "Rectangle { anchors.fill: parent; color: \"white\" } }");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
        std::fprintf(stderr, "first frame\n");
        std::fflush(stderr);
    });
    return app.exec();
}
