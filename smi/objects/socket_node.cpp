/*
 * A socket owns processor objects in six lists kept by type, deletes them all when it is
 * destroyed, and reports list sizes. The lists hold owning raw pointers, so a processor must sit
 * in one list only, or it would be deleted twice.
 */
#include "kavsmi/socket_node.h"

namespace kav::smi
{

namespace
{

// Deletes every entry, then empties the list so it keeps no pointers to freed objects.
void delete_owned(std::vector<KAVSmiProcessor *> &list)
{
    for (size_t i = 0; i < list.size(); ++i)
        delete list[i]; // through the virtual destructor; null entries are no-ops
    list.clear();
}

} // namespace

KAVSmiSocket::~KAVSmiSocket()
{
    // processors_t7 is owned like the other lists: leaving it out would leak
    // every processor of that type.
    delete_owned(processors_t1);
    delete_owned(processors_t2);
    delete_owned(processors_t5);
    delete_owned(processors_t7);
    delete_owned(processors_t8);
    delete_owned(processors_t9);
}

// Counts the type-1 list only. count is written without a null check, so it must point at valid
// storage.
kavsmi_status_t KAVSmiSocket::get_processor_count(uint32_t *count) const
{
    *count = static_cast<uint32_t>(processors_t1.size());
    return KAVSMI_STATUS_SUCCESS;
}

kavsmi_status_t KAVSmiSocket::get_processor_count(kavsmi_processor_type_t type,
                                                  uint32_t *count) const
{
    const std::vector<KAVSmiProcessor *> *list = nullptr;
    switch (type) {
    case KAVSMI_PROCESSOR_TYPE_1:
        list = &processors_t1;
        break;
    case KAVSMI_PROCESSOR_TYPE_2:
        list = &processors_t2;
        break;
    case KAVSMI_PROCESSOR_TYPE_5:
        list = &processors_t5;
        break;
    case KAVSMI_PROCESSOR_TYPE_7:
        list = &processors_t7;
        break;
    case KAVSMI_PROCESSOR_TYPE_8:
        list = &processors_t8;
        break;
    case KAVSMI_PROCESSOR_TYPE_9:
        list = &processors_t9;
        break;
    // Any type without a list here sets count to 0 before failing, so the caller never reads a
    // stale value.
    default:
        *count = 0;
        return KAVSMI_STATUS_INVALID_ARGUMENT;
    }
    *count = static_cast<uint32_t>(list->size());
    return KAVSMI_STATUS_SUCCESS;
}

} // namespace kav::smi
