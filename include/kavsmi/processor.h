// Base of the processor objects that a socket owns. The objects are created by
// the processor detection and deleted through this base, so every processor
// class derives from it.
#ifndef KAVSMI_PROCESSOR_H
#define KAVSMI_PROCESSOR_H

#include "kavsmi/processor_type.h"

namespace kav::smi
{

class KAVSmiProcessor
{
public:
    explicit KAVSmiProcessor(kavsmi_processor_type_t type) : type_(type) {}
    virtual ~KAVSmiProcessor() = default;

    KAVSmiProcessor(const KAVSmiProcessor &) = delete;
    KAVSmiProcessor &operator=(const KAVSmiProcessor &) = delete;

    kavsmi_processor_type_t get_processor_type() const { return type_; }

private:
    kavsmi_processor_type_t type_;
};

} // namespace kav::smi

#endif
