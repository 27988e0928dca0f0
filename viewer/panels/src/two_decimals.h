// Shortens a value text to two decimals by cutting, as the status panels show rates.
#pragma once

#include <QString>
#include <QStringList>

inline QString twoDecimals(const QString& value)
{
    const QStringList parts = value.split('.');
    if (parts.size() == 2 && parts[1].size() >= 2)
        return parts[0] + '.' + parts[1].left(2);
    return value;
}
