/*
 * Checks whether a fixed service name has an owner on the system message bus, loading the D-Bus
 * client library at run time instead of linking to it. load resolves every needed function into a
 * Dbus table or fails as a whole. probe_firmware_daemon then opens a private connection, asks
 * about the name, and closes and releases any connection it got before returning. The result tells
 * apart a missing library, an unreachable bus or failed query, an owned name and an unowned one.
 */
#include "bus_probe.h"

#include <dlfcn.h>

#include <cstdint>

namespace kavsmi_tool
{
namespace
{

// Only handled through pointers the library hands out.
struct DBusConnection;

// The library's error record begins with its name and message; the rest is
// private to it and reserved here well beyond its real size.
struct DBusError {
    const char *name;
    const char *message;
    void *reserved[8];
};

using dbus_bool_t = uint32_t;
constexpr int kBusSystem = 1;
constexpr const char *kDaemonName = "org.freedesktop.fwupd";

// Filled by load; each pointer has the signature of the library function of the same name without
// its prefix.
struct Dbus {
    void (*error_init)(DBusError *);
    dbus_bool_t (*error_is_set)(const DBusError *);
    void (*error_free)(DBusError *);
    DBusConnection *(*bus_get_private)(int, DBusError *);
    void (*connection_set_exit_on_disconnect)(DBusConnection *, dbus_bool_t);
    dbus_bool_t (*bus_name_has_owner)(DBusConnection *, const char *, DBusError *);
    void (*connection_close)(DBusConnection *);
    void (*connection_unref)(DBusConnection *);
};

// Leaves slot untouched when the symbol is missing.
template <typename Function> bool bind(void *handle, const char *symbol, Function &slot)
{
    void *address = dlsym(handle, symbol);
    if (address == nullptr)
        return false;
    slot = reinterpret_cast<Function>(address);
    return true;
}

// All or nothing; the handle of a good load stays open for the table.
bool load(Dbus &dbus)
{
    void *handle = dlopen("libdbus-1.so.3", RTLD_LAZY);
    if (handle == nullptr)
        return false;
    bool bound = bind(handle, "dbus_error_init", dbus.error_init) &&
                 bind(handle, "dbus_error_is_set", dbus.error_is_set) &&
                 bind(handle, "dbus_error_free", dbus.error_free) &&
                 bind(handle, "dbus_bus_get_private", dbus.bus_get_private) &&
                 bind(handle, "dbus_connection_set_exit_on_disconnect",
                      dbus.connection_set_exit_on_disconnect) &&
                 bind(handle, "dbus_bus_name_has_owner", dbus.bus_name_has_owner) &&
                 bind(handle, "dbus_connection_close", dbus.connection_close) &&
                 bind(handle, "dbus_connection_unref", dbus.connection_unref);
    // A partly bound table is never called: the handle is closed and the caller returns
    // no_library.
    if (!bound)
        dlclose(handle);
    return bound;
}

} // namespace

BusFinding probe_firmware_daemon()
{
    // Value-initialized, so every pointer starts null.
    Dbus dbus{};
    if (!load(dbus))
        return BusFinding::no_library;
    DBusError error;
    dbus.error_init(&error);
    DBusConnection *connection = dbus.bus_get_private(kBusSystem, &error);
    // Either an error or a null connection counts as no bus. A connection returned alongside an
    // error is still closed and released.
    if (dbus.error_is_set(&error) || connection == nullptr) {
        if (dbus.error_is_set(&error))
            dbus.error_free(&error);
        if (connection != nullptr) {
            dbus.connection_close(connection);
            dbus.connection_unref(connection);
        }
        return BusFinding::no_bus;
    }
    // The library sets bus connections to end the process on disconnect; turning that off keeps a
    // lost bus from ending the tool.
    dbus.connection_set_exit_on_disconnect(connection, 0);
    dbus.error_init(&error);
    bool owned = dbus.bus_name_has_owner(connection, kDaemonName, &error) != 0;
    bool failed = dbus.error_is_set(&error) != 0;
    if (failed)
        dbus.error_free(&error);
    // A private connection is closed before its reference is dropped, as the library requires.
    dbus.connection_close(connection);
    dbus.connection_unref(connection);
    // A failed query reports no bus rather than an unowned name, since ownership was never
    // learned.
    if (failed)
        return BusFinding::no_bus;
    return owned ? BusFinding::daemon_running : BusFinding::no_daemon;
}

} // namespace kavsmi_tool
