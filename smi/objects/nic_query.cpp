#include "kavsmi/nic_query.h"

namespace kav::smi
{

kavsmi_status_t KAVSmiZIDERDevice::kav_query_nic_info(ZIDERInfo &info) const
{
    info = info_; // the record is plain data: one whole copy, nothing converted
    return KAVSMI_STATUS_SUCCESS;
}

} // namespace kav::smi
