// A socket and the processor objects found on it, kept in one list per
// processor type.
#ifndef KAVSMI_SOCKET_NODE_H
#define KAVSMI_SOCKET_NODE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kavsmi/kavsmi_api.h"
#include "kavsmi/kavsmi_status.h"
#include "kavsmi/processor.h"

namespace kav::smi
{

class KAVSmiSocket
{
public:
    KAVSmiSocket() = default;
    explicit KAVSmiSocket(uint32_t index, std::string identifier = std::string())
        : socket_index(index), socket_identifier(std::move(identifier))
    {
    }

    // Ownership: the socket owns every processor object put into any of the
    // six lists, processors_t7 included, and deletes each non-null entry once
    // when it is destroyed. An object must therefore sit in one list only and
    // must not be deleted by anyone else. Null entries are allowed; they
    // count towards a list's length and are skipped on destruction.
    KAVSMI_API ~KAVSmiSocket();

    // Copying would delete the same processors twice.
    KAVSmiSocket(const KAVSmiSocket &) = delete;
    KAVSmiSocket &operator=(const KAVSmiSocket &) = delete;

    // Stores the length of processors_t1 (null entries included); returns
    // KAVSMI_STATUS_SUCCESS. `count` must be valid.
    KAVSMI_API kavsmi_status_t get_processor_count(uint32_t *count) const;

    // Stores the length of the list of `type` and returns
    // KAVSMI_STATUS_SUCCESS; for a type without a list (0, 3, 4, 6, above 9)
    // stores 0 and returns KAVSMI_STATUS_INVALID_ARGUMENT.
    KAVSMI_API kavsmi_status_t get_processor_count(kavsmi_processor_type_t type,
                                                   uint32_t *count) const;

    uint32_t socket_index = 0; // kept for the discovery code; unused here
    std::string socket_identifier;
    std::vector<KAVSmiProcessor *> processors_t1;
    std::vector<KAVSmiProcessor *> processors_t2;
    std::vector<KAVSmiProcessor *> processors_t5;
    std::vector<KAVSmiProcessor *> processors_t7;
    std::vector<KAVSmiProcessor *> processors_t8;
    std::vector<KAVSmiProcessor *> processors_t9;
};

} // namespace kav::smi

#endif
