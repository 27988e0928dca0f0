// The system module: its register map and the interface it opens.
#include "system_module.h"

#include "interface_module.h"
#include "producer_info.h"
#include "reg_table.h"

namespace GenTL {

// Builds the root of the module tree and hands it out only once its registers are described.
// CreateTL calls Open, which passes the XML constants to InitXml, and OnInitRegs supplies the
// register map. If Open fails, the module is released and the caller gets null. Interface modules
// are then created with this root as their parent.
CTL* CreateTL()
{
    // The packet-filter extension is not installed from here on this platform: the socket path serves.
    auto* tl = new CTL();
    if (tl->Open() != GC_ERR_SUCCESS) {
        tl->Release();
        return nullptr;
    }
    return tl;
}

GC_ERROR CTL::Open()
{
    return InitXml(XML_SYSTEM, 0x940, "tlReg", "TLPort");
}

GC_ERROR CTL::TLGetInterfaceIdList(std::vector<std::string>& ids, uint64_t)
{
    ids.emplace_back(kInterfaceId);
    return GC_ERR_SUCCESS;
}

GC_ERROR CTL::TLOpenInterface(const char* id, CPortBase** out)
{
    if (id == nullptr || out == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    auto* interface = new CIF(this, id);
    // The output handle is written only after IFOpen succeeds, so a failed open leaves the
    // caller's value as it was.
    if (const GC_ERROR result = interface->IFOpen(); result != GC_ERR_SUCCESS) {
        interface->Release();
        return result;
    }
    *out = interface;
    return GC_ERR_SUCCESS;
}

GC_ERROR CTL::OnInitRegs(CRegMap& map)
{
    const std::string empty;
    // The rows give offset, length, access and initial value, and must not overlap: 72 + 64 = 136,
    // where the next name starts.
    AddRegs(map,
        {
            { 4, 4, RA_READ, 1u },
            { 8, 4, RA_RW, 0u },
            { 12, 4, RA_READ, 2u },
            { 68, 4, RA_RW, 0u },
            { 72, 64, RA_READ, UGCGetVendorName() },
            { 136, 64, RA_READ, std::string(kModelName) },
            { 200, 16, RA_READ, empty },
            { 216, 4, RA_READ, 5u },
            { 220, 4, RA_READ, 1u },
            { 256, 256, RA_READ, GetId() },
            { 512, 1024, RA_READ, empty },
            { 1536, 64, RA_READ, UGCGetModuleName() },
            { 1792, 64, RA_READ, std::string(kTLType) },
            { 1856, 256, RA_READ, empty },
        });
    return GC_ERR_SUCCESS;
}

} // namespace GenTL
