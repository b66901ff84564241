/*
 * Turns account records, version numbers and moments in time into the sentences shown for an
 * account. The functions keep no state, so the same arguments give the same text in a given
 * language. Dates take the longest path: lastUsed parses the text, relativeDate asks spanBetween
 * for one unit and an amount, and its switch picks the wording. A date that is missing or
 * unreadable gives an empty string rather than half a sentence.
 */
#include "accounttext.h"

#include "accountcards.h"
#include "filekinds.h"
#include "texts.h"

#include <algorithm>
#include <limits>

QString AccountText::displayName(const std::optional<QString> &name, const std::optional<QString> &email)
{
    if (name && !name->isEmpty())
        return *name;
    return email.value_or(QString());
}

QString AccountText::signedInAs(const std::optional<QString> &name, const std::optional<QString> &email)
{
    if (email)
        return *email;
    return name.value_or(QString());
}

QString AccountText::largestFile(qint64 maxMb)
{
    return Texts::tr("%1 MB").arg(QString::number(maxMb));
}

QString AccountText::versionText(const QString &version, const QString &build)
{
    const auto orZero = [](const QString &text) {
        return text.isEmpty() ? QStringLiteral("0") : text;
    };
    // Both values go into one arg call, so a percent mark inside the version is not taken for a
    // placeholder. An empty version with build 57 gives "0 (57)".
    return QStringLiteral("%1 (%2)").arg(orZero(version), orZero(build));
}

QString AccountText::updateStatus(const QString &available, const QString &version)
{
    if (!available.isEmpty())
        return Texts::tr("Lumaro %1 is available").arg(available);
    return Texts::tr("Lumaro %1 is up to date").arg(version);
}

QString AccountText::accountLinkTooltip()
{
    return Texts::tr("Account on %1").arg(AccountCards::serviceHost());
}

QString AccountText::accountLinkLabel(bool tight)
{
    return tight ? AccountCards::serviceHost() : accountLinkTooltip();
}

bool AccountText::tight(qreal headerWidth)
{
    return headerWidth < 820;
}

bool AccountText::showsSignedInFace(int sessionState, bool hasAccount)
{
    // The state arrives as a plain int and is compared with this local number, so the compiler
    // does not notice when the caller's numbering changes.
    constexpr int signedIn = 2;
    return hasAccount && sessionState == signedIn;
}

std::optional<QUrl> AccountText::accountPage(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A relative path has no host and a file link has the wrong scheme, so both give nullopt.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return url;
}

namespace {

struct Span {
    qint64 amount;
    enum Unit { second, minute, hour, day, week, month, year } unit;
};

// The largest unit that fits in the time between the two moments; months and years are
// counted on the calendar.
Span spanBetween(const QDateTime &then, const QDateTime &now)
{
    const qint64 seconds = then.secsTo(now);
    // A moment later than now gives a negative count, which also ends here and is worded as "now".
    if (seconds < 60)
        return { seconds, Span::second };
    if (seconds < 3600)
        return { seconds / 60, Span::minute };
    if (seconds < 86400)
        return { seconds / 3600, Span::hour };
    int months = 0;
    // Months are added to the original moment, not to the previous result, so a short month does
    // not shift the later ones: 31 January plus one month is the end of February, plus two is 31
    // March.
    while (then.addMonths(months + 1) <= now)
        ++months;
    if (months >= 12)
        return { months / 12, Span::year };
    if (months >= 1)
        return { months, Span::month };
    // Less than a calendar month is left here. From 1 to 31 January at the same hour is 30 days,
    // so 30 / 7 = 4 weeks; 13 days is 1 week.
    const qint64 days = seconds / 86400;
    if (days >= 7)
        return { days / 7, Span::week };
    return { days, Span::day };
}

}

QString AccountText::relativeDate(const QDateTime &then, const QDateTime &now)
{
    const Span span = spanBetween(then, now);
    // The plural count has to be an int. Only seconds can be negative, and their wording does not
    // use n.
    const int n = int(std::min<qint64>(span.amount, std::numeric_limits<int>::max()));
    const bool one = span.amount == 1;
    switch (span.unit) {
    case Span::second:
        return Texts::tr("now");
    case Span::minute:
        return Texts::tr("%n minutes ago", nullptr, n);
    case Span::hour:
        return Texts::tr("%n hours ago", nullptr, n);
    case Span::day:
        // Days are whole 24-hour stretches, not changes of date: 47 hours ago is "yesterday",
        // while 23 hours ago is still told in hours.
        return one ? Texts::tr("yesterday") : Texts::tr("%n days ago", nullptr, n);
    case Span::week:
        return one ? Texts::tr("last week") : Texts::tr("%n weeks ago", nullptr, n);
    case Span::month:
        return one ? Texts::tr("last month") : Texts::tr("%n months ago", nullptr, n);
    case Span::year:
        return one ? Texts::tr("last year") : Texts::tr("%n years ago", nullptr, n);
    }
    return QString();
}

QString AccountText::lastUsed(const std::optional<QString> &lastSeenAt, const QDateTime &now)
{
    if (!lastSeenAt)
        return QString();
    const std::optional<QDateTime> date = parseISODate(*lastSeenAt);
    if (!date)
        return QString();
    return Texts::tr("Last used %1").arg(relativeDate(*date, now));
}

QString AccountText::macName(const std::optional<QString> &name)
{
    return name ? *name : Texts::tr("Computer");
}
