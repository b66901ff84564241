#pragma once

#include <QString>
#include <QUuid>

// A UUID in its standard text form, as the service and the engine spell ids and as
// temporary names carry them: 36 characters, upper-case hexadecimal and hyphens.
inline QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

inline QString newUuidText()
{
    return uuidText(QUuid::createUuid());
}
