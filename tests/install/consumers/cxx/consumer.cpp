// The C++ side of the installed library: the C entry points, the objects and
// the C++ carveout call, through kavsmi::kavsmi.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <kavsmi/kavsmi_carveout.h>
#include <kavsmi/nic_query.h>
#include <kavsmi/ras_entry.h>
#include <kavsmi/socket_node.h>
#include <kavsmi/version.h>

int main()
{
    int failures = 0;
    // The same uncorrected read CRC error as the C consumer: catalog id 21.
    const uint64_t registers[16] = {0, 0xA080000000050000ull, 0x1234, 0,
                                    0, 0x000000C400150001ull, 0x55};
    // The array holds 16 words, the later ones zero, and its whole length is passed; the decoder
    // must still give catalog id 21.
    int id = decode_afid(registers, 16, 0, 0, RAS_RECORD_KIND_BANK);
    if (id != 21) {
        std::fprintf(stderr, "decode_afid gave %d, expected 21\n", id);
        ++failures;
    }
    kav::smi::KAVSmiSocket socket(0, "socket0");
    // One type-2 processor is added by hand, so the count query below must report exactly 1.
    socket.processors_t2.push_back(new kav::smi::KAVSmiProcessor(KAVSMI_PROCESSOR_TYPE_2));
    // Starting at 0 means a call that succeeds without writing the count still fails the check.
    uint32_t count = 0;
    if (socket.get_processor_count(KAVSMI_PROCESSOR_TYPE_2, &count) != KAVSMI_STATUS_SUCCESS ||
        count != 1) {
        std::fprintf(stderr, "the socket does not count its processor\n");
        ++failures;
    }
    auto device = std::make_unique<kav::smi::KAVSmiZIDERDevice>();
    auto info = std::make_unique<kav::smi::KAVSmiZIDERDevice::ZIDERInfo>();
    // The port count is set through the device's own record, so the query must copy 4 into `info`
    // for the check to pass.
    device->nic_info().port_count = 4;
    if (device->kav_query_nic_info(*info) != KAVSMI_STATUS_SUCCESS || info->port_count != 4) {
        std::fprintf(stderr, "the NIC record did not come back\n");
        ++failures;
    }
    if (kav::smi::fwupd_get_carveout_info(nullptr) != KAVSMI_STATUS_INVALID_ARGUMENT) {
        std::fprintf(stderr, "fwupd_get_carveout_info(nullptr) is not 1\n");
        ++failures;
    }
    // A package version that differs from the headers' string counts as a failure.
    if (std::strcmp(PACKAGE_VERSION, KAVSMI_VERSION_STRING) != 0) {
        std::fprintf(stderr, "headers say %s, the package says %s\n", KAVSMI_VERSION_STRING,
                     PACKAGE_VERSION);
        ++failures;
    }
    if (failures == 0)
        std::printf("C++ consumer: id %d, version %s\n", id, KAVSMI_VERSION_STRING);
    // Any failed check makes the exit status 1.
    return failures == 0 ? 0 : 1;
}
