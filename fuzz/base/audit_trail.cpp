// The audit trail ("audit.txt") read into its table.
#include "FuzzSupport.h"

#include "foundation/AuditTrailEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        CAuditTrailTable table;
        ReadAuditTrail(table, vgf::fuzz::CFuzzFolder::Get().WriteInput("audit.txt", data, size));
    }
    vgf::fuzz::AfterCall();
    return 0;
}
