/* A program that links another JSON library (static, placed before kavsmi on
 * the link line) still gets the catalog id from the kavsmi decoder: the
 * library's calls to its own JSON functions bind to its own definitions. */
#include <stdio.h>

#include <kavsmi/ras_entry.h>

/* In own_json_use.c, which sees the other library's declarations (they clash
 * with the kavsmi headers by design). */
int own_json_answers(void);

int main(void)
{
    if (!own_json_answers()) {
        fprintf(stderr, "the program's own JSON names are not the first found: the test "
                        "does not build the clash it is about\n");
        return 1;
    }
    /* An uncorrected read CRC error of the memory controller: catalog id 21. */
    const uint64_t registers[4] = {0xA080000000050000ull, 0x1234, 0x000000C400150001ull, 0x55};
    int id = decode_afid(registers, 4, 0, 0, RAS_RECORD_KIND_BANK);
    if (id != 21) {
        fprintf(stderr,
                "decode_afid gave %d beside another library's json_object_set and "
                "json_object_get, expected 21\n",
                id);
        return 1;
    }
    printf("decode_afid: %d beside the other JSON library\n", id);
    return 0;
}
