// The socket's counts by processor type and its ownership of the processors.
#include "kavsmi/socket_node.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{

using kav::smi::KAVSmiProcessor;
using kav::smi::KAVSmiSocket;

// Records every destruction by id, so a leak or a double delete shows.
class CountingProcessor : public KAVSmiProcessor
{
public:
    // The map is held by reference, so it must outlive every processor built with it, which is why
    // the sockets live in narrower scopes than their maps.
    CountingProcessor(kavsmi_processor_type_t type, int id, std::map<int, int> &destroyed)
        : KAVSmiProcessor(type), id_(id), destroyed_(destroyed)
    {
    }
    ~CountingProcessor() override { ++destroyed_[id_]; }

private:
    int id_;
    std::map<int, int> &destroyed_;
};

// A plain cast lets the tests pass type values outside the named ones, such as 0 or 15.
kavsmi_processor_type_t type(int value)
{
    return static_cast<kavsmi_processor_type_t>(value);
}

TEST(SocketCount, CountsEachTypesListNullEntriesIncluded)
{
    std::map<int, int> destroyed;
    int next_id = 0;
    {
        KAVSmiSocket socket(0, "socket-0");
        // Ids run from 0 in fill order across all lists, so next_id ends as the number of
        // processors created, 3+1+4+2+2 = 12.
        auto fill = [&](std::vector<KAVSmiProcessor *> &list, int t, int count) {
            for (int i = 0; i < count; ++i)
                list.push_back(new CountingProcessor(type(t), next_id++, destroyed));
        };
        fill(socket.processors_t1, 1, 3);
        fill(socket.processors_t2, 2, 1);
        fill(socket.processors_t5, 5, 4);
        fill(socket.processors_t7, 7, 2);
        fill(socket.processors_t9, 9, 2);
        socket.processors_t8.push_back(nullptr); // a null entry still counts
        socket.processors_t9.push_back(nullptr);

        struct Case {
            int type;
            kavsmi_status_t status;
            uint32_t count;
        };
        // Type 8 holds only a null and counts 1, and type 9 holds two processors plus a null and
        // counts 3. Types without a list are rejected with INVALID_ARGUMENT.
        const Case cases[] = {
            {0, KAVSMI_STATUS_INVALID_ARGUMENT, 0},  {1, KAVSMI_STATUS_SUCCESS, 3},
            {2, KAVSMI_STATUS_SUCCESS, 1},           {3, KAVSMI_STATUS_INVALID_ARGUMENT, 0},
            {4, KAVSMI_STATUS_INVALID_ARGUMENT, 0},  {5, KAVSMI_STATUS_SUCCESS, 4},
            {6, KAVSMI_STATUS_INVALID_ARGUMENT, 0},  {7, KAVSMI_STATUS_SUCCESS, 2},
            {8, KAVSMI_STATUS_SUCCESS, 1},           {9, KAVSMI_STATUS_SUCCESS, 3},
            {10, KAVSMI_STATUS_INVALID_ARGUMENT, 0}, {15, KAVSMI_STATUS_INVALID_ARGUMENT, 0},
        };
        for (const Case &c : cases) {
            // Starting at 77 shows that the rejected calls also write the count, resetting it to 0
            // as the rows expect.
            uint32_t count = 77;
            EXPECT_EQ(socket.get_processor_count(type(c.type), &count), c.status) << c.type;
            EXPECT_EQ(count, c.count) << c.type;
        }

        // The one-argument form reports the type-1 list only.
        uint32_t count = 77;
        EXPECT_EQ(socket.get_processor_count(&count), KAVSMI_STATUS_SUCCESS);
        EXPECT_EQ(count, 3u);
        socket.processors_t1.push_back(nullptr);
        EXPECT_EQ(socket.get_processor_count(&count), KAVSMI_STATUS_SUCCESS);
        EXPECT_EQ(count, 4u);
        EXPECT_TRUE(destroyed.empty()); // counting owns nothing away
    }
    // Every owned processor, those of type 7 included, is deleted exactly once.
    ASSERT_EQ(next_id, 12);
    for (int id = 0; id < next_id; ++id)
        EXPECT_EQ(destroyed[id], 1) << "processor " << id;
    // Together with each id counting 1, the size of 12 rules out deletions of anything but the
    // created processors.
    EXPECT_EQ(destroyed.size(), 12u);
}

TEST(SocketCount, EmptySocketCountsZero)
{
    // A default-constructed socket answers 0 for both forms of the count.
    KAVSmiSocket socket;
    uint32_t count = 77;
    EXPECT_EQ(socket.get_processor_count(&count), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(socket.get_processor_count(KAVSMI_PROCESSOR_TYPE_7, &count), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(count, 0u);
}

TEST(SocketDestruction, DeletesThroughTheVirtualDestructorAndSkipsNulls)
{
    std::map<int, int> destroyed;
    auto socket = std::make_unique<KAVSmiSocket>(3);
    socket->processors_t7.push_back(nullptr);
    socket->processors_t7.push_back(new CountingProcessor(KAVSMI_PROCESSOR_TYPE_7, 70, destroyed));
    socket->processors_t1.push_back(nullptr);
    socket->processors_t8.push_back(new CountingProcessor(KAVSMI_PROCESSOR_TYPE_8, 80, destroyed));
    // Deleting through KAVSmiProcessor pointers reaches the derived destructor only if the base
    // destructor is virtual. The null entries must be skipped without a crash.
    socket.reset();
    EXPECT_EQ(destroyed, (std::map<int, int>{{70, 1}, {80, 1}}));
}

} // namespace
