#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// The account screen's and the Settings window's sentences and small rules, as pure
// functions that tests check without a window.
namespace AccountText {

// The header's name: the name when it is there and not empty, else the e-mail, else
// nothing.
QString displayName(const std::optional<QString> &name, const std::optional<QString> &email);
// Settings' "Signed in as": the e-mail whenever the record carries one (even empty),
// else a non-empty name, else nothing.
QString signedInAs(const std::optional<QString> &name, const std::optional<QString> &email);
// "Largest file": the limit in plain digits, never grouped ("2000 MB").
QString largestFile(qint64 maxMb);
// "2.3.0 (57)"; a missing version or build reads 0.
QString versionText(const QString &version, const QString &build);
// The Updates card's status line.
QString updateStatus(const QString &available, const QString &version);
// "Account on " and the service's host, or the host alone when the header is tight.
QString accountLinkLabel(bool tight);
QString accountLinkTooltip();
// The header is tight below 820 points; 820 itself is wide.
bool tight(qreal headerWidth);
// The signed-in face needs both the account record and the signed-in state.
bool showsSignedInFace(int sessionState, bool hasAccount);
// The account's page is opened only when it is an absolute web address with a host:
// the link comes from the service, and anything else would go to a program.
std::optional<QUrl> accountPage(const QString &link);

// A moment before `now`, told relative to it in the interface language, with named
// days where the language has them: "yesterday", "3 hours ago", "hier", "il y a 3 heures".
QString relativeDate(const QDateTime &then, const QDateTime &now);
// "Last used yesterday"; nothing when the text is missing or is not a date.
QString lastUsed(const std::optional<QString> &lastSeenAt, const QDateTime &now);
// A Mac's first line: its name as sent, or "Mac" when it has none.
QString macName(const std::optional<QString> &name);

}
