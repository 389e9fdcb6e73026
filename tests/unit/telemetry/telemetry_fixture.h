// Output records at their full limits and a capture of the standard error
// stream, shared by the telemetry tests.
#ifndef ORIM_TESTS_TELEMETRY_FIXTURE_H
#define ORIM_TESTS_TELEMETRY_FIXTURE_H

#include "kavsmi/link_telemetry.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace telemetry_test
{

// Eight categories, each with 144 instances of 167 items, as a caller must
// provide them. Fields start with values the parser never writes, so a record
// it left alone is visible.
struct Outputs {
    std::vector<zuror_item_t> items;
    std::vector<zuror_instance_t> instances;
    zuror_dataset_t datasets[ZUROR_CATEGORY_COUNT] = {};
    zuror_dataset_t *pointers[ZUROR_CATEGORY_COUNT] = {};

    static constexpr uint32_t kUntouched = 0xDEAD;

    Outputs()
        : items(static_cast<size_t>(ZUROR_CATEGORY_COUNT) * ZUROR_MAX_INSTANCES * ZUROR_MAX_ITEMS),
          instances(static_cast<size_t>(ZUROR_CATEGORY_COUNT) * ZUROR_MAX_INSTANCES)
    {
        for (size_t k = 0; k < instances.size(); ++k) {
            instances[k].items = &items[k * ZUROR_MAX_ITEMS];
            instances[k].item_count = kUntouched;
        }
        for (int i = 0; i < ZUROR_CATEGORY_COUNT; ++i) {
            datasets[i].instance_count = kUntouched;
            datasets[i].desc_attr = kUntouched;
            datasets[i].instances = &instances[static_cast<size_t>(i) * ZUROR_MAX_INSTANCES];
            pointers[i] = &datasets[i];
        }
    }
};

inline std::unique_ptr<Outputs> make_outputs()
{
    return std::make_unique<Outputs>();
}

// Redirects file descriptor 2 into a temporary file while alive.
class StderrCapture
{
public:
    StderrCapture()
    {
        fflush(stderr);
        file_ = tmpfile();
        saved_ = dup(STDERR_FILENO);
        if (file_ != nullptr && saved_ >= 0 && dup2(fileno(file_), STDERR_FILENO) >= 0)
            active_ = true;
    }
    ~StderrCapture()
    {
        restore();
        if (file_ != nullptr)
            fclose(file_);
    }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    bool active() const { return active_; }

    // Stops capturing and returns everything written meanwhile.
    std::string text()
    {
        restore();
        std::string captured;
        if (file_ == nullptr)
            return captured;
        rewind(file_);
        char chunk[512];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, file_)) > 0)
            captured.append(chunk, got);
        return captured;
    }

private:
    void restore()
    {
        fflush(stderr);
        if (active_) {
            dup2(saved_, STDERR_FILENO);
            active_ = false;
        }
        if (saved_ >= 0) {
            close(saved_);
            saved_ = -1;
        }
    }

    FILE *file_ = nullptr;
    int saved_ = -1;
    bool active_ = false;
};

} // namespace telemetry_test

#endif
