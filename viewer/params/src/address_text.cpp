// Address texts and the table of address features.
#include "address_text.h"

#include <QStringList>

namespace paramwnd {

QString IPV4IntegerToString(uint32_t a)
{
    return QString("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xff).arg((a >> 8) & 0xff).arg(a & 0xff);
}

// Hexadecimal, the way MAC addresses are written and the way the editor's mask takes them.
QString MACIntegerToString(uint64_t a)
{
    QStringList parts;
    for (int shift = 40; shift >= 0; shift -= 8)
        parts << QString("%1").arg((a >> shift) & 0xff, 2, 16, QChar('0')).toUpper();
    return parts.join(':');
}

bool isAddressFeature(const QString& name)
{
#define PARAMWND_MATCH(n)                                                                                              \
    if (name == QLatin1String(n))                                                                                      \
        return true;
    PARAMWND_ADDRESS_FEATURES(PARAMWND_MATCH)
#undef PARAMWND_MATCH
    return false;
}

} // namespace paramwnd
