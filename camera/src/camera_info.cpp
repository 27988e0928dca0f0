// Device information lookups and the identity test between two discoveries.
#include "camera_info.h"

namespace RODIDEZORI {

const char* CCameraInfo::GetExInfo(EX_INFOID id)
{
    // Looked up with find, not operator[], so asking for an absent item adds nothing. Null means
    // never set, while an item stored as empty text gives an empty string.
    auto it = m_exInfo.find(id);
    return it == m_exInfo.end() ? nullptr : it->second.c_str();
}

bool CCameraInfo::Equal(const CCameraInfo* other) const
{
    if (other == nullptr || other->m_cti != m_cti || other->m_tlType != m_tlType) {
        return false;
    }
    if (m_id != other->m_id || m_sn != other->m_sn || m_manufacture != other->m_manufacture
        || m_model != other->m_model) {
        return false;
    }
    // Other transport layers are settled by the fields above; only GigE Vision goes on to the
    // addresses.
    if (m_tlType != TL_GEV) {
        return true;
    }
    for (int id : { EX_INFO_IP, EX_INFO_MAC }) {
        auto mine = m_exInfo.find(id);
        auto theirs = other->m_exInfo.find(id);
        // An item absent on both sides counts as equal, absent on one side as different.
        const bool mineAbsent = mine == m_exInfo.end();
        const bool theirsAbsent = theirs == other->m_exInfo.end();
        if (mineAbsent != theirsAbsent || (!mineAbsent && mine->second != theirs->second)) {
            return false;
        }
    }
    return true;
}

} // namespace RODIDEZORI
