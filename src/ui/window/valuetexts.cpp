#include "valuetexts.h"

#include "texts.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

const QSet<QString> &knownWords()
{
    static const QSet<QString> words {
        "pdf",  "jpg", "jpeg", "png",  "webp", "gif",  "heic", "avif", "tiff", "bmp",  "svg",  "mp3",
        "mp4",  "wav", "m4a",  "aac",  "ogg",  "flac", "mov",  "avi",  "mkv",  "webm", "docx", "doc",
        "odt",  "rtf", "txt",  "html", "xlsx", "csv",  "pptx", "zip",  "rar",  "7z",   "tar",  "epub",
        "mobi", "srt", "vtt",  "ico",  "rgb",  "cmyk", "hd",   "dpi",  "ocr",
    };
    return words;
}

}

QString choiceLabel(const QString &value)
{
    QString words = value;
    words.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    if (knownWords().contains(words.toLower()))
        return words.toUpper();
    static const QRegularExpression codecLike(QStringLiteral("^[a-z][0-9]+$"));
    if (codecLike.match(words).hasMatch())
        return words.toUpper();
    if (words.isEmpty())
        return words;
    // The first character may lie outside the basic plane, or grow when raised ("ß").
    const qsizetype firstLength = words.at(0).isHighSurrogate() && words.size() > 1 ? 2 : 1;
    return words.left(firstLength).toUpper() + words.mid(firstLength);
}

int wholePercent(double fraction)
{
    if (!std::isfinite(fraction))
        fraction = 0;
    // A product such as 0.29 × 100 lands just below the whole number it stands for; no
    // progress a run reports is finer than a millionth of a percent.
    const double percent = std::floor(fraction * 100 + 1e-6);
    return int(std::clamp(percent, 0.0, 100.0));
}

QString percentText(double fraction)
{
    return Texts::tr("%1%").arg(wholePercent(fraction));
}

QString keptSentence(int saved, int kept, bool inDownloads)
{
    return (inDownloads ? Texts::tr("%n saved to Downloads.", nullptr, saved)
                        : Texts::tr("%n saved next to the originals.", nullptr, saved))
        + QLatin1Char(' ') + Texts::tr("%n already as small as it gets, left as is.", nullptr, kept);
}

QString failedFilesText(qsizetype failed)
{
    return failed > 0 ? Texts::tr("%n files didn't work", nullptr, int(failed)) : QString();
}
