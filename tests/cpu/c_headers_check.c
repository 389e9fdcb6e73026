/* The C headers of the CPU and object modules compile as C11 and their
 * undecorated symbols link from C. */
#include "kavsmi/cpu_monitor.h"
#include "kavsmi/cpu_platforms.h"
#include "kavsmi/cpu_sysio.h"
#include "kavsmi/processor_type.h"
#include "kavsmi/uuid_maker.h"

#include <stdio.h>
#include <string.h>

int main(void)
{
    char uuid[KAVSMI_UUID_SIZE];
    platform_info info;
    kavsmi_processor_type_t type = KAVSMI_PROCESSOR_TYPE_9;
    int failures = 0;

    memset(&info, 0, sizeof info);
    info.hsmp_proto_ver = 6;
    init_platform_info(&info);
    if (lut == NULL || lut_size != 71 || info.arg_encoding != proto_ver6_encoding)
        ++failures;
    if (kavsmi_uuid_gen(uuid, 0x0123456789ABCDEFull, 0x2233, 0x44) != 0 ||
        strcmp(uuid, "01442233-0000-1000-8023-456789abcdef") != 0)
        ++failures;
    if (readsys_u32(NULL, NULL) != 14 || find_energy(NULL, NULL) != 14 || type != 9)
        ++failures;
    if (failures != 0)
        fprintf(stderr, "%d checks failed\n", failures);
    return failures != 0;
}
