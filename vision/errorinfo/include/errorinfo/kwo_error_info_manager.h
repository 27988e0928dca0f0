// KwoErrorInfoManager: the message text of a result code.
#pragma once

#include "errorinfo_export.h"

#include <QString>

class ERRORINFO_EXPORT KwoErrorInfoManager {
public:
    KwoErrorInfoManager();
    ~KwoErrorInfoManager();
    KwoErrorInfoManager(const KwoErrorInfoManager&) = delete;
    KwoErrorInfoManager& operator=(const KwoErrorInfoManager&) = delete;

    // The empty text for 0, the text of the code's range, or a generic text for a code of no range.
    // Reads only constant tables: any number of threads may call it at once.
    QString GetErrorInfo(long code) const;
};
