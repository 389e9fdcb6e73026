/* A C program as a user of the installed library writes it: every header
 * meant for C, compiled as C11 with -pedantic, linked through pkg-config. */
#include <stdio.h>
#include <string.h>

#include <kavsmi/boot_decode.h>
#include <kavsmi/cpu_monitor.h>
#include <kavsmi/cpu_platforms.h>
#include <kavsmi/cpu_sysio.h>
#include <kavsmi/error_catalog.h>
#include <kavsmi/kavsmi_carveout.h>
#include <kavsmi/kavsmi_json.h>
#include <kavsmi/kavsmi_status.h>
#include <kavsmi/link_telemetry.h>
#include <kavsmi/processor_type.h>
#include <kavsmi/ras_entry.h>
#include <kavsmi/ravik_decode.h>
#include <kavsmi/ravik_fields.h>
#include <kavsmi/ravik_lookup.h>
#include <kavsmi/ravik_version.h>
#include <kavsmi/uuid_maker.h>
#include <kavsmi/version.h>
#include <kavsmi/zuror_log.h>

int main(int argc, char **argv)
{
    /* An uncorrected read CRC error of the memory controller: catalog id 21. */
    const uint64_t registers[4] = {0xA080000000050000ull, 0x1234, 0x000000C400150001ull, 0x55};
    int failures = 0;
    int id = decode_afid(registers, 4, 0, 0, RAS_RECORD_KIND_BANK);
    if (id != 21) {
        fprintf(stderr, "decode_afid gave %d, expected 21\n", id);
        failures++;
    }
    json_value_t *record = decode_error_info(registers, 4, 0, 0, RAS_RECORD_KIND_BANK);
    char text[1024];
    if (record == NULL || json_serialize(record, text, sizeof text) >= sizeof text ||
        strstr(text, "\"error_type\":\"RdCrcErr\"") == NULL) {
        fprintf(stderr, "decode_error_info did not give the read CRC record\n");
        failures++;
    }
    json_free(record);
    /* The C carveout entry point answers a null record before touching the bus. */
    if (kavsmi_get_carveout_info(NULL) != KAVSMI_STATUS_INVALID_ARGUMENT) {
        fprintf(stderr, "kavsmi_get_carveout_info(NULL) is not 1\n");
        failures++;
    }
    /* The caller passes the version pkg-config or CMake reported. */
    if (argc > 1 && strcmp(argv[1], KAVSMI_VERSION_STRING) != 0) {
        fprintf(stderr, "headers say %s, the package says %s\n", KAVSMI_VERSION_STRING, argv[1]);
        failures++;
    }
    if (argc > 1 && (kavsmi_version() == NULL || strcmp(kavsmi_version(), argv[1]) != 0)) {
        fprintf(stderr, "the library says %s, the package says %s\n",
                kavsmi_version() != NULL ? kavsmi_version() : "(null)", argv[1]);
        failures++;
    }
    if (failures == 0)
        printf("C consumer: id %d, version %s\n", id, KAVSMI_VERSION_STRING);
    return failures == 0 ? 0 : 1;
}
