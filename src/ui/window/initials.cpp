/*
 * Derives short initials from an account's name or, when the name is blank, from the part of the
 * e-mail address before the @. Either source is split into parts, and the first grapheme of the
 * first two parts is upper-cased and joined.
 */
#include "initials.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

QString firstGrapheme(const QString &part)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, part);
    const qsizetype end = finder.toNextBoundary();
    // An empty part has no next boundary and gives -1, so it is returned as it is.
    return end > 0 ? part.left(end) : part;
}

}

namespace Initials {

QString text(const std::optional<QString> &name, const std::optional<QString> &email)
{
    QString trimmed = name.value_or(QString());
    // Only spaces and tabs count as the white space to trim.
    qsizetype start = 0;
    qsizetype end = trimmed.size();
    auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t');
    };
    while (start < end && blank(trimmed.at(start)))
        ++start;
    while (end > start && blank(trimmed.at(end - 1)))
        --end;
    trimmed = trimmed.mid(start, end - start);

    QStringList parts;
    if (!trimmed.isEmpty()) {
        parts = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    } else {
        // With no address the "?" passes through the split unchanged and becomes the result.
        const QString address = email.value_or(QStringLiteral("?"));
        const QString local = address.section(QLatin1Char('@'), 0, 0);
        static const QRegularExpression separators(QStringLiteral("[._-]"));
        parts = local.split(separators, Qt::SkipEmptyParts);
    }
    QString initials;
    // "first.last" gives "FL", "one two three" gives "OT", and a single part gives one letter.
    for (qsizetype i = 0; i < parts.size() && i < 2; ++i)
        initials += firstGrapheme(parts.at(i)).toUpper();
    return initials;
}

QString text(const Me &me)
{
    return text(me.user.name, me.user.email);
}

}
