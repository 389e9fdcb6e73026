/*
 * Checks that kav_query_nic_info fills a caller's ZIDERInfo with a complete copy of the device's
 * held record, and that later changes to the device do not reach that copy.
 */
#include "kavsmi/nic_query.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/bounded_copy.h"

namespace
{

using kav::smi::KAVSmiZIDERDevice;
using Info = KAVSmiZIDERDevice::ZIDERInfo;

TEST(NicQuery, CopiesTheWholeRecord)
{
    auto device = std::make_unique<KAVSmiZIDERDevice>();
    Info &held = device->nic_info();
    held.record_version = 3;
    held.port_count = 2;
    orim::copy_text(held.product_name, "Zider fabric adapter 400");
    for (size_t i = 0; i < sizeof held.device_tables; ++i)
        held.device_tables[i] = static_cast<uint8_t>(i * 7 + 1);

    auto copy = std::make_unique<Info>();
    // Filling the target with 0xA5 first means memcmp over the whole struct passes only if every
    // byte, padding included, was written from the held record.
    memset(copy.get(), 0xA5, sizeof *copy);
    EXPECT_EQ(device->kav_query_nic_info(*copy), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(memcmp(copy.get(), &held, sizeof held), 0);
    EXPECT_STREQ(copy->product_name, "Zider fabric adapter 400");
    EXPECT_EQ(copy->device_tables[sizeof copy->device_tables - 1],
              held.device_tables[sizeof held.device_tables - 1]);

    // A copy, not a view: later changes to the device do not reach it.
    held.port_count = 9;
    EXPECT_EQ(copy->port_count, 2u);
}

} // namespace
