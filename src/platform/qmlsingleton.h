#pragma once

// moc reads the headers that include this one and cannot parse a concept.
#ifndef Q_MOC_RUN
#include <concepts>
#include <type_traits>

class QJSEngine;
class QQmlEngine;

// A QML singleton whose instance QML must get from `T::create`: the one the
// application makes and keeps current. Qt 6.4 builds a singleton it can construct
// itself with its constructor and never calls `create`, so such a class must have no
// public default constructor; a second object would pass every view test and leave
// the application's one unseen. Assert it beside the class.
template<typename T>
concept QmlSingletonFromCreate = !std::is_default_constructible_v<T> && requires(QQmlEngine * qml, QJSEngine *js)
{
    {
        T::create(qml, js)
        } -> std::same_as<T *>;
};
#endif
