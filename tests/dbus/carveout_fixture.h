// A fresh private bus for every case; the library under test reaches it as the
// system bus. The bus socket path is the same for the whole process because
// the D-Bus library reads the system bus address only once.
#ifndef KAVSMI_TESTS_DBUS_CARVEOUT_FIXTURE_H
#define KAVSMI_TESTS_DBUS_CARVEOUT_FIXTURE_H

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bus_peer.h"
#include "kavsmi/kavsmi_carveout.h"
#include "missing_here.h"

namespace carveout_test
{

// Holds the bus directory for the whole run; removed once all cases are done.
class BusDirectory : public ::testing::Environment
{
public:
    static PrivateBus &Bus()
    {
        static PrivateBus bus;
        return bus;
    }

    void SetUp() override
    {
        PrivateBus &bus = Bus();
        bus.dir = MakeTempDir("kavsmi-bus");
        bus.address = "unix:path=" + bus.dir + "/system_bus_socket";
        setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address.c_str(), 1);
    }

    void TearDown() override
    {
        StopBus(Bus());
        RemoveTree(Bus().dir);
    }
};

inline ::testing::Environment *const kBusDirectory =
    ::testing::AddGlobalTestEnvironment(new BusDirectory);

class BusFixture : public ::testing::Test
{
protected:
    BusFixture() : bus_(BusDirectory::Bus()) {}

    void SetUp() override
    {
        if (access(kBusDaemon, X_OK) != 0)
            SKIP_UNLESS_CI() << kBusDaemon << " is not installed (package dbus-daemon)";
        ASSERT_FALSE(bus_.dir.empty()) << "cannot create a temporary directory";
        unsetenv("KAVSMI_DRY_RUN");
        work_ = MakeTempDir("kavsmi-case");
        ASSERT_FALSE(work_.empty());
        std::string error;
        ASSERT_TRUE(StartBus(bus_, error)) << error;
    }

    void TearDown() override
    {
        unsetenv("KAVSMI_DRY_RUN");
        StopPeers();
        StopBus(bus_);
        RemoveTree(work_);
    }

    // Stops whatever service the case started on the bus.
    virtual void StopPeers() {}

    PrivateBus &bus_;
    std::string work_;
};

// The real firmware-update daemon on the case's bus, over a fake attributes tree.
class FwupdFixture : public BusFixture
{
protected:
    void SetUp() override
    {
        if (access(kFwupdDaemon, X_OK) != 0)
            SKIP_UNLESS_CI() << kFwupdDaemon << " is not installed (package fwupd)";
        BusFixture::SetUp();
    }

    void StopPeers() override { StopFwupd(daemon_); }

    // `trust_caller` false: an ordinary user running the tests is not trusted.
    void StartDaemon(const std::vector<FakeAttribute> &attributes, bool trust_caller = true)
    {
        std::string error;
        ASSERT_TRUE(StartFwupd(bus_, work_ + "/fwupd", attributes, daemon_, error, trust_caller))
            << error;
    }

    // What the daemon left in the attribute's current value file.
    std::string CurrentValue(const FakeAttribute &attribute)
    {
        return ReadFile(CurrentValuePath(daemon_, attribute));
    }

    FwupdPeer daemon_;
};

} // namespace carveout_test

#endif
