// The carveout entry points for C callers. They forward to the C++ calls and
// only add what a C caller needs: no exception may cross into C code.
#include <new>

#include "kavsmi/kavsmi_carveout.h"

extern "C" {

kavsmi_status_t kavsmi_get_carveout_info(kavsmi_uma_carveout_info_t *info)
{
    try {
        return kav::smi::fwupd_get_carveout_info(info);
    } catch (const std::exception &) {
        return KAVSMI_STATUS_REQUEST_FAILED;
    }
}

kavsmi_status_t kavsmi_set_carveout(uint32_t index)
{
    try {
        return kav::smi::fwupd_set_carveout(index);
    } catch (const std::exception &) {
        return KAVSMI_STATUS_REQUEST_FAILED;
    }
}

} // extern "C"
