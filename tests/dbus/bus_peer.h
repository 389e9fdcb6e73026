// Test peers for the carveout client: a private system-type bus, the real
// firmware-update daemon on it with a fake firmware-attributes tree, and our
// own stand-in service. Every process is started and stopped here by its PID;
// everything lives under one temporary directory. No test framework inside, so
// the benchmarks share it.
#ifndef KAVSMI_TESTS_DBUS_BUS_PEER_H
#define KAVSMI_TESTS_DBUS_BUS_PEER_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace carveout_test
{

constexpr const char *kFwupdDaemon = "/usr/libexec/fwupd/fwupd";
constexpr const char *kBusDaemon = "/usr/bin/dbus-daemon";
constexpr const char *kFwupdName = "org.freedesktop.fwupd";

// A directory of its own, removed with everything in it by RemoveTree.
std::string MakeTempDir(const char *prefix);
void RemoveTree(const std::string &path);
bool WriteFile(const std::string &path, const std::string &content, mode_t mode = 0644);
std::string ReadFile(const std::string &path);
bool MakeDir(const std::string &path, mode_t mode = 0755);

// Starts `argv` with the current environment plus `extra_env` ("NAME=value"),
// output to `log_path`. Returns the PID, or -1.
pid_t Spawn(const std::vector<std::string> &argv, const std::vector<std::string> &extra_env,
            const std::string &log_path);
// SIGTERM, up to `grace_ms` to exit, then SIGKILL; always reaps the PID.
void Stop(pid_t pid, int grace_ms = 2000);
// Waits up to `timeout_ms` for `pid` to exit; its wait status, or -1 on time-out.
int WaitExit(pid_t pid, int timeout_ms);

// True once `name` has an owner on the bus at `address`, polled up to
// `timeout_ms`; false at the deadline or when the bus cannot be reached.
bool WaitForName(const std::string &address, const char *name, int timeout_ms);

// The private bus. Its socket path is fixed for the life of the process
// because the client library reads the system bus address only once.
struct PrivateBus {
    std::string dir;     // holds the socket, the bus configuration and the log
    std::string address; // "unix:path=<dir>/system_bus_socket"
    pid_t pid = -1;
};

bool StartBus(PrivateBus &bus, std::string &error);
void StopBus(PrivateBus &bus);

// One attribute of the fake firmware-attributes tree.
struct FakeAttribute {
    std::string driver;          // e.g. "kav-gpu": the identifier becomes com.<driver>.<name>
    std::string name;            // attribute directory, reported as the setting's Name
    std::string current_value;   // "[Status:ShowOnly]" inside makes the setting read-only
    std::string possible_values; // ";"-separated
};

struct FwupdPeer {
    std::string root;           // state, cache, configuration and the tree
    std::string attributes_dir; // the fake firmware-attributes tree
    pid_t pid = -1;
};

// Writes the tree under `root` and starts the daemon on `bus`; waits until it
// owns its name (it does so only after loading the BIOS settings). Run by an
// ordinary user, the daemon trusts that user as it trusts root, unless
// `trust_caller` is false.
bool StartFwupd(const PrivateBus &bus, const std::string &root,
                const std::vector<FakeAttribute> &attributes, FwupdPeer &peer, std::string &error,
                bool trust_caller = true);
void StopFwupd(FwupdPeer &peer);
std::string CurrentValuePath(const FwupdPeer &peer, const FakeAttribute &attribute);

// Our stand-in service: owns the daemon's name and answers as `scenario`
// says, appending every call it receives to `record_path`.
bool StartStandIn(const PrivateBus &bus, const std::string &program, const std::string &scenario,
                  const std::string &record_path, pid_t &pid, std::string &error);

} // namespace carveout_test

#endif
