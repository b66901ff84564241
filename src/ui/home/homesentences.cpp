/*
 * Words the header shown above staged files, in English or French. dropSentence() gathers the
 * files' extensions, lets kindNoun() find one noun that covers them all, and puts a count before
 * it that agrees with the noun's gender. toolsTakeSubtitle() writes the line under it and picks
 * its wording by the number of files.
 */
#include "homesentences.h"

#include "filekinds.h"
#include "texts.h"

#include <QLocale>

#include <algorithm>
#include <array>

namespace Home {

namespace {

bool allIn(const QSet<QString> &extensions, const QSet<QString> &set)
{
    return std::all_of(extensions.cbegin(), extensions.cend(), [&](const QString &e) { return set.contains(e); });
}

}

// The extensions must be in lower case, as dropSentence() makes them. One family has to hold all
// of them: jpg with png gives images, but jpg with mp4 falls through to the general word for
// files.
KindNoun kindNoun(const QSet<QString> &extensions, Language language)
{
    static const QSet<QString> images {
        "jpg", "jpeg", "png", "heic", "webp", "gif", "tif", "tiff", "avif", "bmp", "svg"
    };
    static const QSet<QString> videos { "mp4", "mov", "m4v", "webm", "mkv", "avi" };
    static const QSet<QString> audio { "mp3", "wav", "m4a", "aac", "flac", "ogg", "opus" };
    static const QSet<QString> documents { "doc", "docx", "odt", "rtf", "pages", "txt", "md" };
    const bool fr = language == Language::fr;
    // An exact match, since pdf is in none of the families: a PDF next to a docx makes them files.
    // The French plural takes no s.
    if (extensions == QSet<QString> { QStringLiteral("pdf") })
        return { QStringLiteral("PDF"), fr ? QStringLiteral("PDF") : QStringLiteral("PDFs"), false };
    // Both languages spell this noun alike, and only French needs the gender, so `fr` itself
    // serves as the feminine flag.
    if (allIn(extensions, images))
        return { QStringLiteral("image"), QStringLiteral("images"), fr };
    if (allIn(extensions, videos))
        return fr ? KindNoun { QStringLiteral("vidéo"), QStringLiteral("vidéos"), true }
                  : KindNoun { QStringLiteral("video"), QStringLiteral("videos"), false };
    if (allIn(extensions, audio))
        return fr ? KindNoun { QStringLiteral("fichier audio"), QStringLiteral("fichiers audio"), false }
                  : KindNoun { QStringLiteral("audio file"), QStringLiteral("audio files"), false };
    if (allIn(extensions, documents))
        return { QStringLiteral("document"), QStringLiteral("documents"), false };
    return fr ? KindNoun { QStringLiteral("fichier"), QStringLiteral("fichiers"), false }
              : KindNoun { QStringLiteral("file"), QStringLiteral("files"), false };
}

QString dropSentence(const QList<QUrl> &files, Language language)
{
    static const std::array<const char *, 10> english { "One", "Two",   "Three", "Four", "Five",
                                                        "Six", "Seven", "Eight", "Nine", "Ten" };
    static const std::array<const char *, 10> french { "Un",  "Deux", "Trois", "Quatre", "Cinq",
                                                       "Six", "Sept", "Huit",  "Neuf",   "Dix" };
    QSet<QString> extensions;
    // A set in lower case, so that "JPG" and "jpg" count as one kind.
    for (const QUrl &file : files)
        extensions.insert(pathExtension(file).toLower());
    const KindNoun noun = kindNoun(extensions, language);
    const qsizetype n = files.size();
    QString count;
    // The word tables hold one to ten, at n - 1; other counts are written in digits. Three PNG
    // files give "Three images.", eleven give "11 images.", and one MP4 in French gives "Une
    // vidéo.", as the table has only the masculine "Un".
    if (n > 10 || n < 1)
        count = QString::number(n);
    else if (language == Language::fr)
        count = n == 1 && noun.feminine ? QStringLiteral("Une") : QString::fromUtf8(french[n - 1]);
    else
        count = QString::fromUtf8(english[n - 1]);
    return count + QLatin1Char(' ') + (n == 1 ? noun.singular : noun.plural) + QLatin1Char('.');
}

QString toolsTakeSubtitle(const QList<QUrl> &files, qsizetype tools)
{
    // The translation call takes its count as an int, so a larger size is capped instead of
    // wrapping round.
    const int count = int(std::min<qsizetype>(tools, INT_MAX));
    switch (files.size()) {
    case 1:
        return Texts::tr("%n tools take this file. The usual ones are first: click one, then Run.", nullptr, count);
    case 2:
        return Texts::tr("%n tools take both at once. The usual ones are first: click one, then Run.", nullptr, count);
    default:
        // Two numbers meet here: %n is the count of tools, and %1 the count of files, written in
        // the default locale's style.
        return Texts::tr("%n tools take all %1 at once. The usual ones are first: click one, then Run.", nullptr, count)
            .arg(QLocale().toString(files.size()));
    }
}

}
