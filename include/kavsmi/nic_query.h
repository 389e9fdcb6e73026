// The NIC device object and the copy of its information record.
#ifndef KAVSMI_NIC_QUERY_H
#define KAVSMI_NIC_QUERY_H

#include <cstdint>
#include <type_traits>

#include "kavsmi/kavsmi_api.h"
#include "kavsmi/kavsmi_status.h"

namespace kav::smi
{

class KAVSmiZIDERDevice
{
public:
    // Everything the device reports, filled by the device's discovery code.
    // A plain fixed-size record so that a query is one whole copy.
    struct ZIDERInfo {
        uint32_t record_version;
        uint32_t port_count;
        char product_name[64];
        char part_number[32];
        char serial_number[32];
        char firmware_version[32];
        uint8_t mac_address[8][8]; // one per port, six bytes used
        uint8_t device_tables[649216 - 232];
    };
    static_assert(std::is_trivially_copyable_v<ZIDERInfo>);
    static_assert(sizeof(ZIDERInfo) == 634 * 1024);

    KAVSmiZIDERDevice() = default;

    // Copies the whole record into `info`; returns KAVSMI_STATUS_SUCCESS.
    KAVSMI_API kavsmi_status_t kav_query_nic_info(ZIDERInfo &info) const;

    // For the discovery code that fills the record.
    ZIDERInfo &nic_info() { return info_; }

private:
    ZIDERInfo info_{};
};

} // namespace kav::smi

#endif
