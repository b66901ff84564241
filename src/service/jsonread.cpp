#include "jsonread.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>

DecodeError::DecodeError(QString path, QString problem)
    : m_path(std::move(path))
    , m_problem(std::move(problem))
    , m_what(message().toUtf8())
{
}

QString DecodeError::message() const
{
    return m_path + QStringLiteral(": ") + m_problem;
}

const char *DecodeError::what() const noexcept
{
    return m_what.constData();
}

QString JsonPath::toString() const
{
    QList<const JsonPath *> frames;
    for (const JsonPath *frame = this; frame; frame = frame->m_parent)
        frames.prepend(frame);

    QString text;
    for (const JsonPath *frame : std::as_const(frames)) {
        switch (frame->m_step) {
        case Step::Root:
            break;
        case Step::Member:
            if (!text.isEmpty())
                text += QLatin1Char('.');
            text += QLatin1StringView(frame->m_member);
            break;
        case Step::MapKey:
            text += QStringLiteral("[\"") + frame->m_mapKey.toString() + QStringLiteral("\"]");
            break;
        case Step::Index:
            text += QLatin1Char('[') + QString::number(frame->m_index) + QLatin1Char(']');
            break;
        }
    }
    return text.isEmpty() ? QStringLiteral("(answer)") : text;
}

namespace {
QString describe(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QStringLiteral("the number ") + QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}
}

void JsonRead::fail(const JsonPath &path, const QString &problem)
{
    throw DecodeError(path.toString(), problem);
}

void JsonRead::failType(const JsonPath &path, const char *expected, const QJsonValue &found)
{
    fail(path, QStringLiteral("expected %1, found %2").arg(QLatin1StringView(expected), describe(found)));
}

QJsonObject JsonRead::object(const QJsonValue &value, const JsonPath &path)
{
    if (!value.isObject())
        failType(path, "an object", value);
    return value.toObject();
}

QJsonValue JsonRead::parse(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        const QString problem
            = QStringLiteral("not valid JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset);
        throw DecodeError(QStringLiteral("(answer)"), problem);
    }
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    throw DecodeError(QStringLiteral("(answer)"), QStringLiteral("expected an object or a list"));
}
