// Writes the fuzz seed corpus from the snapshot builder: a few valid shapes
// and a few that stop at different validation steps, each prefixed with the
// 32-bit category mask the fuzz target reads first.
#include "snapshot_builder.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Returns false after printing the path and the reason when the file cannot be opened, fully
// written or closed.
bool write_seed(const std::string &directory, const char *name, uint32_t mask,
                const std::vector<unsigned char> &snapshot)
{
    const std::string path = directory + "/" + name;
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        perror(path.c_str());
        return false;
    }
    // Puts the mask's least significant byte first, so 0xFF becomes FF 00 00 00; the fuzz target
    // copies these four bytes straight into its mask, which matches on a little-endian host.
    unsigned char prefix[4];
    for (int i = 0; i < 4; ++i)
        prefix[i] = static_cast<unsigned char>(mask >> (8 * i));
    // The snapshot is written only when the whole prefix was.
    bool written = fwrite(prefix, 1, sizeof prefix, file) == sizeof prefix &&
                   fwrite(snapshot.data(), 1, snapshot.size(), file) == snapshot.size();
    // A failed close counts as a failed write, since buffered bytes may be lost there.
    if (fclose(file) != 0)
        written = false;
    if (!written)
        perror(path.c_str());
    return written;
}

snapshot::Shape mixed_shape()
{
    snapshot::Shape shape;
    // Categories 0, 3, 6 and 7 get content; the other categories keep the Shape defaults.
    shape.categories[0] = snapshot::category_with(3, {{0, 0}, {1, 0}});
    shape.categories[0].stream.insert(shape.categories[0].stream.begin() + 1, snapshot::filler(1));
    shape.categories[3] = snapshot::category_with(2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    shape.categories[6] = snapshot::category_with(1, {{2, 3}});
    shape.categories[7] = snapshot::category_with(4, {{5, 0}});
    shape.categories[7].timestamp_ms = 1234567;
    return shape;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <seed directory>\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    // Each later call comes before `&& ok`, so every seed is still written after an earlier one
    // failed.
    bool ok = write_seed(directory, "mixed_all", 0xFF, snapshot::build(mixed_shape()).bytes);
    ok = write_seed(directory, "mixed_ports", (1u << 3) | (1u << 6),
                    snapshot::build(mixed_shape()).bytes) &&
         ok;
    // Mask 0 requests no category, so the parser should fill nothing.
    ok = write_seed(directory, "mask_zero", 0, snapshot::build(mixed_shape()).bytes) && ok;
    ok = write_seed(directory, "eight_small", 0xFF,
                    snapshot::build(snapshot::full_shape(3, 5)).bytes) &&
         ok;

    snapshot::Shape missing = mixed_shape();
    missing.categories[3].has_description = false;
    ok = write_seed(directory, "missing_description", 0xFF, snapshot::build(missing).bytes) && ok;

    snapshot::Shape short_data = mixed_shape();
    short_data.categories[7].stream[0] = snapshot::data_tlv(5, 0, {1});
    // Only category 7 is requested, so this seed reaches the altered DATA record.
    ok = write_seed(directory, "short_data", 1u << 7, snapshot::build(short_data).bytes) && ok;

    snapshot::Shape tight = mixed_shape();
    tight.categories[7].closing.reset();
    tight.dyn_padding = 8;
    ok = write_seed(directory, "tight_end", 1u << 7, snapshot::build(tight).bytes) && ok;

    snapshot::Shape header_only;
    auto header = snapshot::build(header_only).bytes;
    // Keeps only the first 24 bytes of an empty shape's snapshot.
    header.resize(24);
    ok = write_seed(directory, "header_only", 0xFF, header) && ok;
    // 1 when any seed failed.
    return ok ? 0 : 1;
}
