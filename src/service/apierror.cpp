/*
 * Builds the error value that service calls throw and turns it into the sentence the user reads.
 * Each factory starts from the private constructor, which sets only the kind, and then fills just
 * the payload that kind uses. The description, what() and the comparison later go by the kind to
 * decide which payload counts.
 */
#include "apierror.h"

#include "appconfig.h"
#include "texts.h"

APIError::APIError(Kind kind)
    : m_kind(kind)
{
}

APIError APIError::tool(const QString &code, const QString &message)
{
    APIError error(Kind::tool);
    error.m_code = code;
    error.m_message = message;
    return error;
}

APIError APIError::tooBig(qint64 maxMb)
{
    APIError error(Kind::tooBig);
    error.m_maxMb = maxMb;
    return error;
}

APIError APIError::badFiles(const QString &message)
{
    APIError error(Kind::badFiles);
    error.m_message = message;
    return error;
}

APIError APIError::server(const QString &message)
{
    APIError error(Kind::server);
    error.m_message = message;
    return error;
}

APIError APIError::failed(const QString &message)
{
    APIError error(Kind::failed);
    error.m_message = message;
    return error;
}

APIError APIError::signedOut()
{
    return APIError(Kind::signedOut);
}

APIError APIError::offline()
{
    return APIError(Kind::offline);
}

APIError APIError::updateRequired()
{
    return APIError(Kind::updateRequired);
}

QString APIError::errorDescription() const
{
    switch (m_kind) {
    case Kind::tool:
    case Kind::badFiles:
    case Kind::server:
    case Kind::failed:
        return m_message;
    case Kind::tooBig:
        return Texts::tr("Your plan opens files up to %1 MB.").arg(m_maxMb);
    case Kind::signedOut:
        return Texts::tr("Sign in to run tools.");
    case Kind::offline:
        // The production host is named even when a development base URL is in use:
        // it is the name users know the service by.
        return Texts::tr("No connection to %1. Check your internet and try again.")
            .arg(AppConfig::shared().builtInOrigin().host());
    case Kind::updateRequired:
        return Texts::tr("This version of Lumaro is too old to run tools. Update it to keep going.");
    }
    // Every Kind returns inside the switch. Having no default there lets a compiler that checks
    // enum switches point out a new Kind without a sentence.
    return {};
}

// The pointer belongs to m_what, which each call overwrites, so it lasts only until the next
// what() on this object or its end.
const char *APIError::what() const noexcept
{
    m_what = errorDescription().toUtf8();
    return m_what.constData();
}

bool APIError::operator==(const APIError &other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::tool:
        return m_code == other.m_code && m_message == other.m_message;
    case Kind::tooBig:
        return m_maxMb == other.m_maxMb;
    case Kind::badFiles:
    case Kind::server:
    case Kind::failed:
        return m_message == other.m_message;
    // Kinds without a payload are equal as soon as the kinds match.
    default:
        return true;
    }
}
