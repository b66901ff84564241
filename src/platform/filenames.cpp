#include "filenames.h"

#include "files.h"

#include <QDir>
#include <QTextBoundaryFinder>

namespace {
qsizetype utf8Size(QStringView text)
{
    return text.toUtf8().size();
}

// The longest start of `text` whose UTF-8 form takes at most `maxBytes`, cut between
// characters as the user sees them (a letter keeps its accent, a pair of surrogates
// stays whole). A character built of more code points than the whole room holds is
// cut between its code points: dropped whole, it would take everything after it along.
QString fittingStart(const QString &text, qint64 maxBytes)
{
    if (utf8Size(text) <= maxBytes)
        return text;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype fits = 0;
    for (qsizetype at = boundaries.toNextBoundary(); at > 0; at = boundaries.toNextBoundary()) {
        if (utf8Size(QStringView(text).left(at)) > maxBytes) {
            if (utf8Size(QStringView(text).mid(fits, at - fits)) > maxBytes) {
                for (qsizetype next = fits; next < at;) {
                    next += QChar::isHighSurrogate(text.at(next).unicode()) && next + 1 < at ? 2 : 1;
                    if (utf8Size(QStringView(text).left(next)) > maxBytes)
                        break;
                    fits = next;
                }
            }
            break;
        }
        fits = at;
    }
    return text.left(fits);
}

bool isJoiner(char32_t codePoint)
{
    return codePoint == 0x200C || codePoint == 0x200D;
}

// Characters that change how a name reads without being seen (the controls that turn
// text right to left, zero-width spaces), that cut it short where the system reads it
// (NUL) or that break it over lines, hiding its real ending. The zero-width joiner and
// non-joiner are left to the caller: they are part of how some scripts spell words and
// of joined emoji, but only where they join something.
bool isHidden(char32_t codePoint)
{
    if (isJoiner(codePoint))
        return false;
    switch (QChar::category(codePoint)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool joinsOnto(char32_t codePoint)
{
    return !isJoiner(codePoint) && !QChar::isSpace(codePoint);
}
}

QString FileNames::clean(const QString &name, const QString &fallback)
{
    QList<char32_t> kept;
    kept.reserve(name.size());
    for (const char32_t c : name.toUcs4()) {
        if (c == U'/' || c == U':')
            kept.append(U'-');
        else if (!isHidden(c))
            kept.append(c);
    }
    // A joiner stays only between two characters that are seen; anywhere else it
    // spells nothing and hides what the name is ("\u200C.pdf" reads as ".pdf").
    QString cleaned;
    QString reads;
    cleaned.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const char32_t c = kept.at(i);
        if (isJoiner(c)) {
            if (i > 0 && i + 1 < kept.size() && joinsOnto(kept.at(i - 1)) && joinsOnto(kept.at(i + 1)))
                cleaned.append(QString::fromUcs4(&c, 1));
            continue;
        }
        cleaned.append(QString::fromUcs4(&c, 1));
        reads.append(QString::fromUcs4(&c, 1));
    }
    if (reads.isEmpty() || reads == QLatin1String(".") || reads == QLatin1String(".."))
        return fallback;
    // A name that starts with a dot would hide the file from the user.
    if (cleaned.startsWith(QLatin1Char('.')))
        cleaned.prepend(QLatin1Char('_'));
    return cleaned;
}

QString FileNames::extension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

QString FileNames::fit(const QString &name, qint64 maxBytes, qint64 reserveBytes)
{
    const qint64 budget = std::max<qint64>(1, maxBytes - reserveBytes);
    if (name.toUtf8().size() <= budget)
        return name;
    const QString ext = extension(name);
    const qint64 extensionBytes = ext.isEmpty() ? 0 : ext.toUtf8().size() + 1;
    // An extension that leaves no room for a name worth the word is no extension to keep.
    if (ext.isEmpty() || extensionBytes > budget / 2)
        return fittingStart(name, budget);
    const QString stem = fittingStart(name.left(name.size() - ext.size() - 1), budget - extensionBytes);
    // Never the extension alone: that would be a hidden file.
    if (stem.isEmpty())
        return fittingStart(name, budget);
    return stem + QLatin1Char('.') + ext;
}

QString FileNames::numbered(const QString &name, int n, qint64 maxBytes)
{
    if (n <= 1)
        return fit(name, maxBytes);
    // Joined, not formatted: a name may itself hold "%1".
    const QString counter = QLatin1Char(' ') + QString::number(n);
    const QString fitted = fit(name, maxBytes, counter.toUtf8().size());
    const QString ext = extension(fitted);
    if (ext.isEmpty())
        return fitted + counter;
    return fitted.left(fitted.size() - ext.size() - 1) + counter + QLatin1Char('.') + ext;
}

QString FileNames::freePath(const QString &folder, const QString &name,
                            const std::function<bool(const QString &)> &taken)
{
    const QDir dir(folder);
    const qint64 maxBytes = fileNameMaxBytes(folder);
    for (int n = 1;; ++n) {
        const QString candidate = dir.filePath(numbered(name, n, maxBytes));
        if (!taken(candidate))
            return candidate;
    }
}
