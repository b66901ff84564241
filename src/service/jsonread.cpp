#include "jsonread.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <optional>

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

namespace {
// A JSON number token taken apart: its significant digits without leading or trailing
// zeros, and where the decimal point falls among them, so that the value is
// 0.<digits> times ten to the power of `point`.
struct DecimalNumber {
    bool negative = false;
    QByteArray digits;
    qint64 point = 0;
};

// The token as JSON writes a number, else nothing.
std::optional<DecimalNumber> decimalNumber(QByteArrayView token)
{
    const auto isDigit = [](char c) {
        return c >= '0' && c <= '9';
    };
    DecimalNumber number;
    qsizetype at = 0;
    const qsizetype size = token.size();
    if (at < size && token[at] == '-') {
        number.negative = true;
        ++at;
    }
    const qsizetype integerStart = at;
    while (at < size && isDigit(token[at]))
        ++at;
    const QByteArrayView integer = token.sliced(integerStart, at - integerStart);
    if (integer.isEmpty() || (integer.size() > 1 && integer[0] == '0'))
        return std::nullopt;
    QByteArrayView fraction;
    if (at < size && token[at] == '.') {
        const qsizetype fractionStart = ++at;
        while (at < size && isDigit(token[at]))
            ++at;
        fraction = token.sliced(fractionStart, at - fractionStart);
        if (fraction.isEmpty())
            return std::nullopt;
    }
    qint64 exponent = 0;
    if (at < size && (token[at] == 'e' || token[at] == 'E')) {
        ++at;
        bool negativeExponent = false;
        if (at < size && (token[at] == '+' || token[at] == '-'))
            negativeExponent = token[at++] == '-';
        const qsizetype exponentStart = at;
        while (at < size && isDigit(token[at])) {
            // Far beyond any double either way; the exact size no longer matters.
            exponent = std::min<qint64>(exponent * 10 + (token[at] - '0'), qint64(1) << 40);
            ++at;
        }
        if (at == exponentStart)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (at != size)
        return std::nullopt;

    QByteArray digits = integer.toByteArray() + fraction.toByteArray();
    qint64 point = integer.size() + exponent;
    qsizetype leading = 0;
    while (leading < digits.size() && digits[leading] == '0')
        ++leading;
    digits.remove(0, leading);
    point -= leading;
    while (!digits.isEmpty() && digits.endsWith('0'))
        digits.chop(1);
    number.digits = digits;
    number.point = digits.isEmpty() ? 0 : point;
    return number;
}

// What the JSON parser would make of a number token, where that breaks the reading
// rules, and what to give it instead:
// - a number a little below the 64-bit range ("-9223372036854775809") rounds to exactly
//   -2^63 and is then kept as that whole number, so it would read as the minimum rather
//   than fail: it becomes the next double down, which no whole number reads;
// - a number too close to zero for a double ("1e-400") is refused by the parser, failing
//   the whole answer over a valid number: it becomes 0, the double it rounds to.
std::optional<QByteArray> replacementFor(QByteArrayView token)
{
    bool ok = false;
    const double value = QByteArray::fromRawData(token.data(), token.size()).toDouble(&ok);
    if (ok && value != -0x1p63)
        return std::nullopt;
    const std::optional<DecimalNumber> number = decimalNumber(token);
    if (!number || number->digits.isEmpty())
        return std::nullopt;
    if (!ok)
        return number->point <= 0 ? std::optional<QByteArray>(QByteArrayLiteral("0")) : std::nullopt;
    static const QByteArray minimumDigits = QByteArrayLiteral("9223372036854775808");
    const bool beyondMinimum = number->point > minimumDigits.size()
        || (number->point == minimumDigits.size() && number->digits > minimumDigits);
    if (!beyondMinimum)
        return std::nullopt;
    return QByteArrayLiteral("-9223372036854777856");
}

// The body with every number that the parser would misread written as replacementFor
// says; nothing when there is none, which is the usual case.
std::optional<QByteArray> withNumbersMended(const QByteArray &body)
{
    std::optional<QByteArray> mended;
    qsizetype copied = 0;
    const char *data = body.constData();
    const qsizetype size = body.size();
    for (qsizetype at = 0; at < size; ++at) {
        const char c = data[at];
        if (c == '"') {
            // To the closing quote: the next one not escaped by an odd run of backslashes.
            for (;;) {
                const void *quote = std::memchr(data + at + 1, '"', size - at - 1);
                if (!quote) {
                    at = size;
                    break;
                }
                at = static_cast<const char *>(quote) - data;
                qsizetype backslashes = 0;
                while (data[at - 1 - backslashes] == '\\')
                    ++backslashes;
                if (backslashes % 2 == 0)
                    break;
            }
            continue;
        }
        if (c != '-' && (c < '0' || c > '9'))
            continue;
        qsizetype end = at + 1;
        bool onlyDigits = true;
        for (; end < size; ++end) {
            const char d = data[end];
            if (d >= '0' && d <= '9')
                continue;
            if (d != '.' && d != 'e' && d != 'E' && d != '+' && d != '-')
                break;
            onlyDigits = false;
        }
        // Plain whole numbers shorter than the 64-bit minimum's 20 characters, nearly all
        // the numbers there are, are read exactly.
        if (!onlyDigits || end - at >= 20) {
            if (const std::optional<QByteArray> replacement = replacementFor(QByteArrayView(data + at, end - at))) {
                if (!mended) {
                    mended.emplace();
                    mended->reserve(size);
                }
                mended->append(data + copied, at - copied);
                mended->append(*replacement);
                copied = end;
            }
        }
        at = end - 1;
    }
    if (mended)
        mended->append(data + copied, size - copied);
    return mended;
}
}

QJsonValue JsonRead::parse(const QByteArray &body)
{
    QJsonParseError error;
    const std::optional<QByteArray> mended = withNumbersMended(body);
    const QJsonDocument document = QJsonDocument::fromJson(mended ? *mended : body, &error);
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
