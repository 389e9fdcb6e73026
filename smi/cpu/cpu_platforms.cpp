// Which HSMP messages each platform accepts and how message arguments are
// encoded there.
#include "kavsmi/cpu_platforms.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace
{

// Inclusive range of message ids. A range with first above last marks nothing, because the inner
// loop test fails at once.
struct IdRange {
    unsigned first;
    unsigned last;
};

// A support table with entry i = 1 for every id in the ranges, 0 elsewhere.
template <size_t N>
constexpr std::array<uint8_t, N> supported(std::initializer_list<IdRange> ranges)
{
    // Value-initialized, so every id outside the given ranges reads 0.
    std::array<uint8_t, N> table{};
    // The id < N test drops ids past the table instead of writing out of bounds. Each table below
    // is sized one past its highest id, so none is dropped: table_c has 51 entries for ids up to
    // 50.
    for (IdRange range : ranges)
        for (unsigned id = range.first; id <= range.last && id < N; ++id)
            table[id] = 1;
    return table;
}

constexpr auto table_a = supported<21>({{1, 20}});
constexpr auto table_b = supported<22>({{1, 21}});
constexpr auto table_c = supported<51>({{1, 20}, {22, 34}, {38, 40}, {48, 50}});
constexpr auto table_d = supported<35>({{1, 20}, {22, 34}});
constexpr auto table_e = supported<71>({{1, 12}, {15, 19}, {25, 30}, {35, 37}, {48, 49}, {69, 70}});
constexpr auto table_f = supported<59>({{1, 20}, {22, 30}, {32, 42}, {48, 58}});

// Points the shared lut at a table with static storage, so the pointer stays valid after return,
// and sets lut_size to N. Each call replaces whatever an earlier call published, so the last init
// wins.
template <size_t N> void publish(const std::array<uint8_t, N> &table)
{
    lut = table.data();
    lut_size = static_cast<uint32_t>(N);
}

constexpr uint32_t family_1a = 0x1A;

void set_abc(platform_info *info)
{
    info->plat_param_a = 2;
    info->plat_param_b = 2;
    info->plat_param_c = 2;
}

// The row shared by the later protocol versions: tables C and F.
void choose_version5_layout(platform_info *info, bool table_f_platform)
{
    if (table_f_platform)
        publish(table_f);
    else
        publish(table_c);
    info->arg_encoding = proto_ver5_encoding;
    set_abc(info);
    info->plat_param_d = 5;
    info->plat_param_e = 1;
    info->plat_param_f = 3;
}

} // namespace

extern "C" {

// Both encoding lists end in a {nullptr, -1} entry that marks their end.
const kavsmi_arg_encoding_t proto_ver5_encoding[] = {
    {"P0", 0x001}, {"P1", 0x002}, {"P2", 0x004}, {"P3", 0x008}, {"G0", 0x010}, {"G1", 0x020},
    {"G2", 0x040}, {"G3", 0x080}, {"P4", 0x100}, {"P5", 0x200}, {nullptr, -1},
};

const kavsmi_arg_encoding_t proto_ver6_encoding[] = {
    {"P2", 3},  {"P3", 4},  {"G0", 8},  {"G1", 9},  {"G2", 10},    {"G3", 11},
    {"G4", 12}, {"G5", 13}, {"G6", 14}, {"G7", 15}, {nullptr, -1},
};

const uint8_t *lut = nullptr;
uint32_t lut_size = 0;

// Each version publishes one support table and picks an argument encoding. Versions 2, 4 and 6 set
// only plat_param_f among the params and leave the others as the caller had them.
void init_platform_info(platform_info *info)
{
    // A null info returns before publishing, so lut and lut_size keep what was last published.
    if (info == nullptr)
        return;
    const bool family_matches = info->cpu_family == family_1a;
    switch (info->hsmp_proto_ver) {
    case 2:
        publish(table_a);
        info->arg_encoding = nullptr;
        info->plat_param_f = 3;
        break;
    case 4:
        publish(table_b);
        info->arg_encoding = nullptr;
        info->plat_param_f = 3;
        break;
    case 5:
        // Version 5 splits by model. Family 0x1A with a model up to 0x1F takes table C. Every
        // other version 5 platform takes table D with plat_param_d 3, and its plat_param_e is left
        // untouched.
        if (family_matches && info->cpu_model <= 0x1F) {
            choose_version5_layout(info, false);
        } else {
            publish(table_d);
            info->arg_encoding = proto_ver5_encoding;
            set_abc(info);
            info->plat_param_d = 3;
            info->plat_param_f = 3;
        }
        break;
    case 6:
        publish(table_e);
        info->arg_encoding = proto_ver6_encoding;
        info->plat_param_f = 2;
        break;
    default:
        // Every other version, 3 and anything above 6 included, takes the version 5 layout. Table
        // F goes only to family 0x1A models 0x50 to 0x5F: model 0x57 masks to 0x50 and picks F,
        // while 0x60 picks C.
        choose_version5_layout(info, family_matches && (info->cpu_model & ~0xFu) == 0x50);
        break;
    }
}

} // extern "C"
