#pragma once

#include "engine.h"

#include <QGuiApplication>

// The web engine needs its schemes and shared GL contexts before the application
// object exists.
class EngineTestApp : public QGuiApplication {
public:
    EngineTestApp(int &argc, char **argv)
        : QGuiApplication((prepare(), argc), argv)
    {
    }

private:
    static int prepare()
    {
        Engine::registerSchemes();
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return 0;
    }
};
