/*
 * Decides which of the daemon's BIOS settings is the carveout, fills the public carveout record
 * from it, checks whether a chosen index may be written and turns the daemon's answer to a change
 * into a status. The bus code calls FindCarveout first, then PopulateCarveoutInfo or
 * ValidateCarveoutWrite, and ClassifySetReply once a change was sent.
 */
#include "smi/carveout/carveout_rules.h"

#include <cstring>

#include "common/bounded_copy.h"

namespace kav::smi::detail
{
namespace
{

// Only A to Z are folded to lower case; every other byte, including those above 127, must match
// exactly, and a length mismatch returns false before the loop.
bool EqualsIgnoringAsciiCase(const std::string &text, const char *expected)
{
    size_t length = std::strlen(expected);
    if (text.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        unsigned char a = static_cast<unsigned char>(text[i]);
        unsigned char b = static_cast<unsigned char>(expected[i]);
        if (a >= 'A' && a <= 'Z')
            a = static_cast<unsigned char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<unsigned char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// The pointer returned points into `settings`, so it stays valid only while that vector is left
// unchanged.
const BiosSetting *FirstWithId(const std::vector<BiosSetting> &settings, const char *id)
{
    for (const BiosSetting &setting : settings) {
        if (EqualsIgnoringAsciiCase(setting.id, id))
            return &setting;
    }
    return nullptr;
}

// Case-sensitive: "Permission" does not contain "permission".
bool Contains(const std::string &text, const char *word)
{
    return text.find(word) != std::string::npos;
}

// Caps the count at the record's option limit, so values past the cap are neither listed nor
// writable.
uint32_t OfferedCount(const BiosSetting &setting)
{
    size_t count = setting.possible_values.size();
    return count < KAVSMI_UMA_CARVEOUT_MAX_OPTIONS ? static_cast<uint32_t>(count)
                                                   : KAVSMI_UMA_CARVEOUT_MAX_OPTIONS;
}

} // namespace

const BiosSetting *FindCarveout(const std::vector<BiosSetting> &settings) noexcept
{
    if (settings.empty())
        return nullptr;
    // Two passes rather than one: the vendor-neutral identifier must win even
    // when the dedicated-memory attribute comes first in the daemon's list.
    if (const BiosSetting *found = FirstWithId(settings, kCarveoutId))
        return found;
    return FirstWithId(settings, kDedicatedGraphicsMemoryId);
}

kavsmi_status_t PopulateCarveoutInfo(const BiosSetting &setting,
                                     kavsmi_uma_carveout_info_t *info) noexcept
{
    if (info == nullptr)
        return KAVSMI_STATUS_INVALID_ARGUMENT;
    if (setting.possible_values.empty())
        return KAVSMI_STATUS_NOT_SUPPORTED;

    uint32_t count = OfferedCount(setting);
    // Starting at `count`, one past the last listed option, leaves current_index equal to
    // num_options when the current value is empty or matches no listed value, including a match
    // past the cap.
    uint32_t match = count;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string &value = setting.possible_values[i];
        kavsmi_uma_carveout_option_t &option = info->options[i];
        option.index = i;
        // Zero the whole field first so no bytes of an earlier, longer text
        // survive behind the terminator.
        std::memset(option.name, 0, sizeof option.name);
        // At most size minus one bytes are copied, so the last byte keeps the memset's zero and
        // longer values are cut.
        orim::copy_text_n(option.name, value.c_str(), sizeof option.name - 1);
        // No early exit: when several options equal the value, the last one wins.
        if (!setting.current_value.empty() && setting.current_value == value)
            match = i;
    }
    info->num_options = count;
    info->current_index = match;
    return KAVSMI_STATUS_SUCCESS;
}

kavsmi_status_t ValidateCarveoutWrite(const BiosSetting &setting, uint32_t index) noexcept
{
    if (setting.read_only)
        return KAVSMI_STATUS_NO_PERMISSION;
    // This bound also keeps the caller's possible_values[index] lookup inside the vector.
    if (index >= OfferedCount(setting))
        return KAVSMI_STATUS_INVALID_ARGUMENT;
    if (setting.name.empty())
        return KAVSMI_STATUS_NOT_SUPPORTED;
    return KAVSMI_STATUS_SUCCESS;
}

kavsmi_status_t ClassifySetReply(bool error_set, const std::string &error_name,
                                 const std::string &error_message, bool reply_arrived) noexcept
{
    // A call with no error but no reply still counts as a failure.
    if (!error_set)
        return reply_arrived ? KAVSMI_STATUS_SUCCESS : KAVSMI_STATUS_REQUEST_FAILED;
    // Nothing-to-do is checked first: an answer that says both counts as done.
    if (Contains(error_name, "NothingToDo") || Contains(error_message, "already set") ||
        Contains(error_message, "no BIOS settings needed"))
        return KAVSMI_STATUS_SUCCESS;
    // Reached only when no nothing-to-do marker matched.
    if (Contains(error_name, "AccessDenied") || Contains(error_name, "AuthFailed") ||
        Contains(error_name, "PermissionDenied") || Contains(error_message, "not authorized") ||
        Contains(error_message, "permission"))
        return KAVSMI_STATUS_NO_PERMISSION;
    return KAVSMI_STATUS_REQUEST_FAILED;
}

} // namespace kav::smi::detail
