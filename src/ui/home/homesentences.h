#pragma once

#include "toolsearch.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

// The two lines over the files on deck: a title that counts them by kind ("Two
// images.") and a subtitle that says how many tools take them.
namespace Home {

struct KindNoun {
    QString singular;
    QString plural;
    bool feminine = false;
    bool operator==(const KindNoun &) const = default;
};

// The noun for files of these lower-case extensions. The noun sets are narrower than
// the deck's kinds ("heif" and "aiff" make plain files here).
KindNoun kindNoun(const QSet<QString> &extensions, Language language);

// "Two images.", "Une vidéo.", "11 documents.": built in code in the given language,
// never looked up. `files` is not empty.
QString dropSentence(const QList<QUrl> &files, Language language);

// How many of the tools take the files, in the interface's language.
QString toolsTakeSubtitle(const QList<QUrl> &files, qsizetype tools);

}
