#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The scripts an editor window puts into the service's page. Every value that comes
// from outside (a token, a sentence, a file name) enters a script as a JSON literal
// or, for the token, after filtering down to characters that cannot end a literal.
namespace EditorScripts {

// Hides the site's own frame around the tool and marks the privacy pill as local,
// with `localSentence` as its text.
QString tidy(const QString &localSentence);

// The first user script: the token when there is one (only for a document on the
// page's origin), then the wrapper that signs the page's own API requests.
QString request(const QString &filteredToken, const QUrl &page);

// Sets (or, with an empty token, clears) the page's token, but only while the
// document is on the page's origin.
QString tokenLine(const QString &filteredToken, const QUrl &page);

// A hand-over is staged in the page in pieces under its own number, then handed to
// the page's file input in one step.
QString handOverBegin(int handOver);
QString handOverChunk(int handOver, int file, const QByteArray &bytes);
// `files` is a JSON array of {"name", "type"} in the order of the staged files.
QString handOverFinish(int handOver, const QByteArray &files, const QUrl &page);

}
