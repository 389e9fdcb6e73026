/*
 * Runs the test peers as child processes: StartBus writes a bus configuration plus an included
 * policy for the daemon's name into one directory and spawns the bus daemon there, after which
 * StartFwupd or StartStandIn spawn a service whose environment points at that bus's address. Each
 * start polls with NameHasOwner until the expected name has an owner, giving up early if the child
 * has already exited and then adding its log to the error. The PrivateBus and FwupdPeer structs
 * carry the PIDs between start and stop, so StartBus must run before either service start. Stop
 * escalates from SIGTERM to SIGKILL and reaps the child.
 */
#include "bus_peer.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// Read by Spawn, which copies the inherited environment before adding its own entries.
extern char **environ;

namespace carveout_test
{
namespace
{

using Clock = std::chrono::steady_clock;

// Callback for nftw; returning 0 continues the walk, so one entry that cannot be removed does not
// stop the rest from going.
int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    // Keep going past a failure: what is left is only temporary files.
    if (remove(path) != 0)
        std::perror(path);
    return 0;
}

// With no '=', find gives npos and the whole string is the name; "PATH=/bin" gives "PATH".
std::string NameOf(const std::string &assignment)
{
    return assignment.substr(0, assignment.find('='));
}

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Whether `name` has an owner right now; false when the bus is not reachable.
bool NameHasOwner(const std::string &address, const char *name)
{
    // A fresh private connection on each call keeps no state between polls; the bus only answers
    // the owner query after dbus_bus_register, and a private connection has to be closed before
    // its last unref.
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *connection = dbus_connection_open_private(address.c_str(), &error);
    bool owned = false;
    if (connection != nullptr) {
        if (dbus_bus_register(connection, &error))
            owned = dbus_bus_name_has_owner(connection, name, &error);
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
    if (dbus_error_is_set(&error))
        dbus_error_free(&error);
    return owned;
}

// Waits for `name`, giving up early when `pid` has already exited.
bool WaitForNameWhileRunning(const std::string &address, const char *name, pid_t pid,
                             int timeout_ms, std::string &error)
{
    // Polls every 10 ms; the WNOHANG wait reaps a child that has already exited, and its raw wait
    // status goes into the error text.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < deadline) {
        if (NameHasOwner(address, name))
            return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            error = "process exited before owning " + std::string(name) + " (wait status " +
                    std::to_string(status) + ")";
            return false;
        }
        SleepMs(10);
    }
    error = "timed out waiting for " + std::string(name);
    return false;
}

// Who may own and call the daemon's name on the private bus. The system's own
// policy lets only root own it; a package build runs the tests as an ordinary
// user, so the running user (and root, for daemons started as root) may.
std::string DaemonPolicy()
{
    // Grants ownership of the name to root and to the running user's numeric uid, and lets any
    // sender address it; BusConfig includes this file.
    std::ostringstream text;
    text << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n"
            "  <policy user=\"root\">\n"
            "    <allow own=\""
         << kFwupdName
         << "\"/>\n"
            "  </policy>\n"
            "  <policy user=\""
         << getuid()
         << "\">\n"
            "    <allow own=\""
         << kFwupdName
         << "\"/>\n"
            "  </policy>\n"
            "  <policy context=\"default\">\n"
            "    <allow send_destination=\""
         << kFwupdName
         << "\"/>\n"
            "  </policy>\n"
            "</busconfig>\n";
    return text.str();
}

std::string BusConfig(const std::string &socket_path, const std::string &policy_path)
{
    std::ostringstream text;
    // The default context denies owning any name and every method call except those to the bus
    // driver itself, so the service name and its calls become possible only through the included
    // policy file.
    text << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n"
            "  <type>system</type>\n"
            "  <listen>unix:path="
         << socket_path
         << "</listen>\n"
            "  <auth>EXTERNAL</auth>\n"
            "  <policy context=\"default\">\n"
            "    <allow user=\"*\"/>\n"
            "    <deny own=\"*\"/>\n"
            "    <deny send_type=\"method_call\"/>\n"
            "    <allow send_type=\"signal\"/>\n"
            "    <allow send_requested_reply=\"true\" send_type=\"method_return\"/>\n"
            "    <allow send_requested_reply=\"true\" send_type=\"error\"/>\n"
            "    <allow receive_type=\"method_call\"/>\n"
            "    <allow receive_type=\"method_return\"/>\n"
            "    <allow receive_type=\"error\"/>\n"
            "    <allow receive_type=\"signal\"/>\n"
            "    <allow send_destination=\"org.freedesktop.DBus\"\n"
            "           send_interface=\"org.freedesktop.DBus\"/>\n"
            "    <allow send_destination=\"org.freedesktop.DBus\"\n"
            "           send_interface=\"org.freedesktop.DBus.Introspectable\"/>\n"
            "  </policy>\n"
            "  <include>"
         << policy_path
         << "</include>\n"
            "</busconfig>\n";
    return text.str();
}

} // namespace

std::string MakeTempDir(const char *prefix)
{
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp fills in the XXXXXX in place, which is
    // why the pattern is copied into a writable NUL-terminated buffer.
    const char *base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        return "";
    // Reachable by the unprivileged caller that some cases run as.
    if (chmod(buffer.data(), 0755) != 0)
        return "";
    return buffer.data();
}

void RemoveTree(const std::string &path)
{
    if (path.empty())
        return;
    // FTW_DEPTH visits a directory's contents before the directory so remove() can delete it;
    // FTW_PHYS removes symbolic links themselves instead of following them; 16 is the most
    // descriptors nftw keeps open.
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool WriteFile(const std::string &path, const std::string &content, mode_t mode)
{
    // O_TRUNC makes this a replacement of any earlier content; the loop retries after EINTR and
    // continues after partial writes, while a zero-byte write counts as failure so it cannot spin.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < content.size()) {
        ssize_t written = write(fd, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            close(fd);
            return false;
        }
        done += static_cast<size_t>(written);
    }
    // open() applies the umask; the daemon cares about the exact mode.
    bool ok = fchmod(fd, mode) == 0;
    return close(fd) == 0 && ok;
}

std::string ReadFile(const std::string &path)
{
    // A file that cannot be opened yields no characters, so the result is an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool MakeDir(const std::string &path, mode_t mode)
{
    // An existing entry counts as success, so the same directories can be set up again under one
    // root.
    return mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

pid_t Spawn(const std::vector<std::string> &argv, const std::vector<std::string> &extra_env,
            const std::string &log_path)
{
    // Environment and argument arrays are built before fork so the child only redirects and execs.
    // An extra entry drops the inherited one of the same name, so
    // "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/x" replaces any inherited bus address; the extras go
    // last.
    std::vector<std::string> env_text;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        std::string assignment = *entry;
        bool replaced = false;
        for (const std::string &extra : extra_env)
            replaced = replaced || NameOf(extra) == NameOf(assignment);
        if (!replaced)
            env_text.push_back(assignment);
    }
    env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
    std::vector<char *> env_pointers;
    for (std::string &entry : env_text)
        env_pointers.push_back(entry.data());
    env_pointers.push_back(nullptr);
    // A copy gives non-const strings whose data() the char* array execve takes can point into;
    // neither vector changes size after the pointers are taken.
    std::vector<std::string> argv_copy = argv;
    std::vector<char *> argv_pointers;
    for (std::string &argument : argv_copy)
        argv_pointers.push_back(argument.data());
    argv_pointers.push_back(nullptr);

    pid_t pid = fork();
    if (pid != 0)
        return pid; // the child's PID, or -1
    // A test that dies half-way must not leave daemons behind.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() == 1)
        _exit(125);
    int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    int null_in = open("/dev/null", O_RDONLY);
    if (log < 0 || null_in < 0 || dup2(null_in, 0) < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0)
        _exit(126);
    // execve does no PATH search, so argv[0] has to be a path to the program.
    execve(argv_pointers[0], argv_pointers.data(), env_pointers.data());
    _exit(127);
}

int WaitExit(pid_t pid, int timeout_ms)
{
    // A timeout of 0 makes exactly one non-blocking check; -1 also comes back when waitpid fails
    // with anything but EINTR, such as a PID that is not an unreaped child.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0 && errno != EINTR)
            return -1;
        if (Clock::now() >= deadline)
            return -1;
        SleepMs(2);
    }
}

void Stop(pid_t pid, int grace_ms)
{
    // kill with a PID of -1 or 0 would signal many processes, so unset PIDs are ignored.
    if (pid <= 0)
        return;
    if (kill(pid, SIGTERM) != 0 && errno == ESRCH) {
        WaitExit(pid, 0); // already gone: reap it if it was ours
        return;
    }
    // A non-(-1) result means the child exited and was reaped within the grace period; otherwise
    // it is killed and waited for without a deadline.
    if (WaitExit(pid, grace_ms) != -1)
        return;
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool WaitForName(const std::string &address, const char *name, int timeout_ms)
{
    // Like WaitForNameWhileRunning but without watching a process, for names whose owner is not a
    // child here.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < deadline) {
        if (NameHasOwner(address, name))
            return true;
        SleepMs(10);
    }
    return false;
}

bool StartBus(PrivateBus &bus, std::string &error)
{
    // A directory already set keeps its value, so a restarted bus listens on the same socket path
    // and thus the same address.
    if (bus.dir.empty()) {
        bus.dir = MakeTempDir("kavsmi-bus");
        if (bus.dir.empty()) {
            error = "cannot create the bus directory";
            return false;
        }
    }
    std::string socket_path = bus.dir + "/system_bus_socket";
    bus.address = "unix:path=" + socket_path;
    std::string config = bus.dir + "/bus.conf";
    std::string policy = bus.dir + "/daemon-policy.conf";
    if (!WriteFile(policy, DaemonPolicy()) || !WriteFile(config, BusConfig(socket_path, policy))) {
        error = "cannot write the bus configuration in " + bus.dir;
        return false;
    }
    // The bus daemon cannot listen on a path where a socket file still exists.
    unlink(socket_path.c_str()); // a stale socket from an earlier bus of this process
    bus.pid =
        Spawn({kBusDaemon, "--config-file=" + config, "--nofork", "--nopidfile", "--nosyslog"}, {},
              bus.dir + "/bus.log");
    if (bus.pid < 0) {
        error = "fork failed for the bus";
        return false;
    }
    // The bus driver's own name having an owner is taken as the sign the bus accepts connections.
    if (!WaitForNameWhileRunning(bus.address, "org.freedesktop.DBus", bus.pid, 10000, error)) {
        error += "; bus log: " + ReadFile(bus.dir + "/bus.log");
        StopBus(bus);
        return false;
    }
    return true;
}

void StopBus(PrivateBus &bus)
{
    Stop(bus.pid);
    bus.pid = -1;
}

// Mirrors the layout StartFwupd writes for each attribute.
std::string CurrentValuePath(const FwupdPeer &peer, const FakeAttribute &attribute)
{
    return peer.attributes_dir + "/" + attribute.driver + "/attributes/" + attribute.name +
           "/current_value";
}

bool StartFwupd(const PrivateBus &bus, const std::string &root,
                const std::vector<FakeAttribute> &attributes, FwupdPeer &peer, std::string &error,
                bool trust_caller)
{
    // The empty entry creates root itself first, since mkdir does not create parents.
    peer.root = root;
    peer.attributes_dir = root + "/firmware-attributes";
    const char *dirs[] = {"",           "/etc", "/state", "/cache",
                          "/localconf", "/run", "/lock",  "/firmware-attributes"};
    for (const char *dir : dirs) {
        if (!MakeDir(root + dir)) {
            error = "cannot create " + root + dir;
            return false;
        }
    }
    // The daemon answers root in full; an ordinary user running the tests is
    // trusted the same way unless the case wants an untrusted caller.
    std::string settings = "[fwupd]\nIdleTimeout=0\nUpdateMotd=false\n";
    if (trust_caller && getuid() != 0)
        settings += "TrustedUids=" + std::to_string(getuid()) + "\n";
    if (!WriteFile(root + "/etc/fwupd.conf", settings, 0640)) {
        error = "cannot write fwupd.conf";
        return false;
    }
    for (const FakeAttribute &attribute : attributes) {
        std::string driver = peer.attributes_dir + "/" + attribute.driver;
        std::string dir = driver + "/attributes/" + attribute.name;
        // The && chain stops at the first failed step; current_value is written exactly as given
        // while possible_values and the display name get a trailing newline.
        bool written = MakeDir(driver) && MakeDir(driver + "/attributes") && MakeDir(dir) &&
                       WriteFile(dir + "/type", "enumeration\n") &&
                       WriteFile(dir + "/current_value", attribute.current_value) &&
                       WriteFile(dir + "/possible_values", attribute.possible_values + "\n") &&
                       WriteFile(dir + "/display_name", attribute.name + "\n");
        if (!written) {
            error = "cannot write the attribute " + dir;
            return false;
        }
    }
    // Each variable moves one of the daemon's paths under root or points it at the private bus,
    // keeping it off the system's real state.
    std::vector<std::string> env = {
        "DBUS_SYSTEM_BUS_ADDRESS=" + bus.address,
        "FWUPD_SYSFSFWATTRIBDIR=" + peer.attributes_dir,
        "CONFIGURATION_DIRECTORY=" + root + "/etc",
        "STATE_DIRECTORY=" + root + "/state",
        "CACHE_DIRECTORY=" + root + "/cache",
        "LOCALCONF_DIRECTORY=" + root + "/localconf",
        "FWUPD_RUNDIR=" + root + "/run",
        "FWUPD_LOCKDIR=" + root + "/lock",
    };
    peer.pid = Spawn({kFwupdDaemon, "-v"}, env, root + "/fwupd.log");
    if (peer.pid < 0) {
        error = "fork failed for the daemon";
        return false;
    }
    // The daemon gets 20 s, twice the bus's wait, since it owns its name only after loading the
    // settings.
    if (!WaitForNameWhileRunning(bus.address, kFwupdName, peer.pid, 20000, error)) {
        error += "; daemon log: " + ReadFile(root + "/fwupd.log");
        StopFwupd(peer);
        return false;
    }
    return true;
}

void StopFwupd(FwupdPeer &peer)
{
    Stop(peer.pid);
    peer.pid = -1;
}

bool StartStandIn(const PrivateBus &bus, const std::string &program, const std::string &scenario,
                  const std::string &record_path, pid_t &pid, std::string &error)
{
    pid = Spawn({program, scenario, record_path}, {"DBUS_SYSTEM_BUS_ADDRESS=" + bus.address},
                record_path + ".log");
    if (pid < 0) {
        error = "fork failed for the stand-in";
        return false;
    }
    if (!WaitForNameWhileRunning(bus.address, kFwupdName, pid, 10000, error)) {
        error += "; stand-in log: " + ReadFile(record_path + ".log");
        Stop(pid);
        pid = -1;
        return false;
    }
    return true;
}

} // namespace carveout_test
