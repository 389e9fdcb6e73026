// The carveout entry points: the firmware-update daemon's BIOS settings read
// and changed over the system bus. The D-Bus library is loaded at run time so
// the rest of the management library works on hosts without it; its types are
// declared here, never taken from its headers.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kavsmi/kavsmi_carveout.h"
#include "smi/carveout/carveout_rules.h"

namespace kav::smi
{
namespace
{

using detail::BiosSetting;

// Opaque to us: only ever handled through pointers the library hands out.
struct DBusConnection;
struct DBusMessage;

// The library's error record starts with the error's name and its message
// text; the rest is private to it. Reserved well beyond its real size.
struct DBusError {
    const char *name;
    const char *message;
    void *reserved[8];
};

// The library's iterator is caller-allocated and about 72 bytes; reserve more.
struct DBusMessageIter {
    void *reserved[32];
};

using dbus_bool_t = uint32_t;

constexpr int kBusSystem = 1;
constexpr int kTypeArray = 'a';
constexpr int kTypeBoolean = 'b';
constexpr int kTypeDictEntry = 'e';
constexpr int kTypeString = 's';
constexpr int kTypeVariant = 'v';

constexpr const char *kDestination = "org.freedesktop.fwupd";
constexpr const char *kObjectPath = "/";
constexpr const char *kInterface = "org.freedesktop.fwupd";
constexpr int kGetTimeoutMs = 5000;
constexpr int kSetTimeoutMs = 30000;

struct Dbus {
    void (*error_init)(DBusError *);
    dbus_bool_t (*error_is_set)(const DBusError *);
    void (*error_free)(DBusError *);
    DBusConnection *(*bus_get_private)(int, DBusError *);
    void (*connection_set_exit_on_disconnect)(DBusConnection *, dbus_bool_t);
    void (*connection_close)(DBusConnection *);
    void (*connection_unref)(DBusConnection *);
    DBusMessage *(*connection_send_with_reply_and_block)(DBusConnection *, DBusMessage *, int,
                                                         DBusError *);
    DBusMessage *(*message_new_method_call)(const char *, const char *, const char *, const char *);
    void (*message_unref)(DBusMessage *);
    dbus_bool_t (*message_iter_init)(DBusMessage *, DBusMessageIter *);
    void (*message_iter_init_append)(DBusMessage *, DBusMessageIter *);
    void (*message_iter_recurse)(DBusMessageIter *, DBusMessageIter *);
    int (*message_iter_get_arg_type)(DBusMessageIter *);
    void (*message_iter_get_basic)(DBusMessageIter *, void *);
    dbus_bool_t (*message_iter_next)(DBusMessageIter *);
    dbus_bool_t (*message_iter_open_container)(DBusMessageIter *, int, const char *,
                                               DBusMessageIter *);
    dbus_bool_t (*message_iter_close_container)(DBusMessageIter *, DBusMessageIter *);
    dbus_bool_t (*message_iter_append_basic)(DBusMessageIter *, int, const void *);
};

template <typename Function> bool Bind(void *handle, const char *symbol, Function &slot)
{
    void *address = dlsym(handle, symbol);
    if (address == nullptr)
        return false;
    slot = reinterpret_cast<Function>(address);
    return true;
}

// In table order; stops at the first missing function.
bool BindAll(void *handle, Dbus &dbus)
{
    return Bind(handle, "dbus_error_init", dbus.error_init) &&
           Bind(handle, "dbus_error_is_set", dbus.error_is_set) &&
           Bind(handle, "dbus_error_free", dbus.error_free) &&
           Bind(handle, "dbus_bus_get_private", dbus.bus_get_private) &&
           Bind(handle, "dbus_connection_set_exit_on_disconnect",
                dbus.connection_set_exit_on_disconnect) &&
           Bind(handle, "dbus_connection_close", dbus.connection_close) &&
           Bind(handle, "dbus_connection_unref", dbus.connection_unref) &&
           Bind(handle, "dbus_connection_send_with_reply_and_block",
                dbus.connection_send_with_reply_and_block) &&
           Bind(handle, "dbus_message_new_method_call", dbus.message_new_method_call) &&
           Bind(handle, "dbus_message_unref", dbus.message_unref) &&
           Bind(handle, "dbus_message_iter_init", dbus.message_iter_init) &&
           Bind(handle, "dbus_message_iter_init_append", dbus.message_iter_init_append) &&
           Bind(handle, "dbus_message_iter_recurse", dbus.message_iter_recurse) &&
           Bind(handle, "dbus_message_iter_get_arg_type", dbus.message_iter_get_arg_type) &&
           Bind(handle, "dbus_message_iter_get_basic", dbus.message_iter_get_basic) &&
           Bind(handle, "dbus_message_iter_next", dbus.message_iter_next) &&
           Bind(handle, "dbus_message_iter_open_container", dbus.message_iter_open_container) &&
           Bind(handle, "dbus_message_iter_close_container", dbus.message_iter_close_container) &&
           Bind(handle, "dbus_message_iter_append_basic", dbus.message_iter_append_basic);
}

// Loaded once per process, all or nothing. A failed load is never retried, so
// a process answers the same way for its whole life. The handle of a good load
// stays open: the table points into it.
const Dbus *LoadDbus()
{
    static Dbus dbus{};
    static const bool ok = [] {
        void *handle = dlopen("libdbus-1.so.3", RTLD_LAZY);
        if (handle == nullptr)
            return false;
        if (!BindAll(handle, dbus)) {
            dlclose(handle);
            return false;
        }
        return true;
    }();
    return ok ? &dbus : nullptr;
}

// A private system-bus connection, closed and dropped on every way out.
class Connection
{
public:
    explicit Connection(const Dbus &dbus) : dbus_(dbus) {}
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection() { Drop(); }

    bool Open()
    {
        DBusError error;
        dbus_.error_init(&error);
        connection_ = dbus_.bus_get_private(kBusSystem, &error);
        if (dbus_.error_is_set(&error)) {
            dbus_.error_free(&error);
            Drop();
            return false;
        }
        if (connection_ == nullptr)
            return false;
        // A lost bus must not end the caller's process.
        dbus_.connection_set_exit_on_disconnect(connection_, 0);
        return true;
    }

    void Drop()
    {
        if (connection_ == nullptr)
            return;
        dbus_.connection_close(connection_);
        dbus_.connection_unref(connection_);
        connection_ = nullptr;
    }

    DBusConnection *get() const { return connection_; }

private:
    const Dbus &dbus_;
    DBusConnection *connection_ = nullptr;
};

// Releases a message however the scope is left (allocation failures included).
class MessageRef
{
public:
    MessageRef(const Dbus &dbus, DBusMessage *message) : dbus_(dbus), message_(message) {}
    MessageRef(const MessageRef &) = delete;
    MessageRef &operator=(const MessageRef &) = delete;
    ~MessageRef()
    {
        if (message_ != nullptr)
            dbus_.message_unref(message_);
    }
    DBusMessage *get() const { return message_; }

private:
    const Dbus &dbus_;
    DBusMessage *message_;
};

std::string ReadString(const Dbus &dbus, DBusMessageIter *iter)
{
    const char *text = nullptr;
    dbus.message_iter_get_basic(iter, &text);
    return text != nullptr ? std::string(text) : std::string();
}

void AppendPossibleValues(const Dbus &dbus, DBusMessageIter *variant, BiosSetting &setting)
{
    DBusMessageIter values;
    dbus.message_iter_recurse(variant, &values);
    // The first element that is not a string ends the list.
    while (dbus.message_iter_get_arg_type(&values) == kTypeString) {
        setting.possible_values.push_back(ReadString(dbus, &values));
        dbus.message_iter_next(&values);
    }
}

// One "{sv}" entry of a setting's dictionary; anything malformed is skipped.
void ReadEntry(const Dbus &dbus, DBusMessageIter *dict, BiosSetting &setting)
{
    DBusMessageIter entry;
    dbus.message_iter_recurse(dict, &entry);
    if (dbus.message_iter_get_arg_type(&entry) != kTypeString)
        return;
    std::string key = ReadString(dbus, &entry);
    if (!dbus.message_iter_next(&entry) || dbus.message_iter_get_arg_type(&entry) != kTypeVariant)
        return;
    DBusMessageIter variant;
    dbus.message_iter_recurse(&entry, &variant);
    switch (dbus.message_iter_get_arg_type(&variant)) {
    case kTypeString:
        if (key == "BiosSettingId")
            setting.id = ReadString(dbus, &variant);
        else if (key == "Name")
            setting.name = ReadString(dbus, &variant);
        else if (key == "BiosSettingCurrentValue")
            setting.current_value = ReadString(dbus, &variant);
        break;
    case kTypeBoolean:
        if (key == "BiosSettingReadOnly") {
            dbus_bool_t value = 0;
            dbus.message_iter_get_basic(&variant, &value);
            setting.read_only = value != 0;
        }
        break;
    case kTypeArray:
        if (key == "BiosSettingPossibleValues")
            AppendPossibleValues(dbus, &variant, setting);
        break;
    default:
        break;
    }
}

BiosSetting ReadSetting(const Dbus &dbus, DBusMessageIter *settings)
{
    BiosSetting setting;
    DBusMessageIter dict;
    dbus.message_iter_recurse(settings, &dict);
    while (dbus.message_iter_get_arg_type(&dict) == kTypeDictEntry) {
        ReadEntry(dbus, &dict, setting);
        dbus.message_iter_next(&dict);
    }
    return setting;
}

// True when the daemon answered, even with no settings at all.
bool GetSettings(const Dbus &dbus, DBusConnection *connection, std::vector<BiosSetting> &settings)
{
    DBusError error;
    dbus.error_init(&error);
    DBusMessage *call =
        dbus.message_new_method_call(kDestination, kObjectPath, kInterface, "GetBiosSettings");
    if (call == nullptr)
        return false;
    DBusMessage *answer =
        dbus.connection_send_with_reply_and_block(connection, call, kGetTimeoutMs, &error);
    dbus.message_unref(call);
    MessageRef reply(dbus, answer);
    if (dbus.error_is_set(&error)) {
        dbus.error_free(&error);
        return false;
    }
    if (reply.get() == nullptr)
        return false;

    DBusMessageIter arguments;
    if (!dbus.message_iter_init(reply.get(), &arguments) ||
        dbus.message_iter_get_arg_type(&arguments) != kTypeArray)
        return true;
    DBusMessageIter array;
    dbus.message_iter_recurse(&arguments, &array);
    while (dbus.message_iter_get_arg_type(&array) == kTypeArray) {
        settings.push_back(ReadSetting(dbus, &array));
        dbus.message_iter_next(&array);
    }
    return true;
}

// Read like KAVSMI_LOG: a user who writes "yes" or "true" means a dry run,
// and firmware must not change because the word was not "1".
bool DryRunRequested()
{
    const char *value = std::getenv("KAVSMI_DRY_RUN");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

// Builds SetBiosSettings with its one a{ss} argument holding key -> value.
DBusMessage *BuildSetCall(const Dbus &dbus, const std::string &key, const std::string &value)
{
    DBusMessage *call =
        dbus.message_new_method_call(kDestination, kObjectPath, kInterface, "SetBiosSettings");
    if (call == nullptr)
        return nullptr;
    const char *key_text = key.c_str();
    const char *value_text = value.c_str();
    DBusMessageIter arguments;
    DBusMessageIter array;
    DBusMessageIter entry;
    dbus.message_iter_init_append(call, &arguments);
    bool built = dbus.message_iter_open_container(&arguments, kTypeArray, "{ss}", &array) &&
                 dbus.message_iter_open_container(&array, kTypeDictEntry, nullptr, &entry) &&
                 dbus.message_iter_append_basic(&entry, kTypeString, &key_text) &&
                 dbus.message_iter_append_basic(&entry, kTypeString, &value_text) &&
                 dbus.message_iter_close_container(&array, &entry) &&
                 dbus.message_iter_close_container(&arguments, &array);
    if (!built) {
        dbus.message_unref(call);
        return nullptr;
    }
    return call;
}

kavsmi_status_t SendSet(const Dbus &dbus, DBusConnection *connection, const std::string &key,
                        const std::string &value)
{
    DBusError error;
    dbus.error_init(&error);
    DBusMessage *call = BuildSetCall(dbus, key, value);
    if (call == nullptr)
        return KAVSMI_STATUS_REQUEST_FAILED;
    DBusMessage *answer =
        dbus.connection_send_with_reply_and_block(connection, call, kSetTimeoutMs, &error);
    dbus.message_unref(call);
    MessageRef reply(dbus, answer);
    bool error_set = dbus.error_is_set(&error) != 0;
    std::string error_name = error_set && error.name != nullptr ? error.name : "";
    std::string error_message = error_set && error.message != nullptr ? error.message : "";
    if (error_set)
        dbus.error_free(&error);
    return detail::ClassifySetReply(error_set, error_name, error_message, reply.get() != nullptr);
}

} // namespace

kavsmi_status_t fwupd_get_carveout_info(kavsmi_uma_carveout_info_t *info)
{
    if (info == nullptr)
        return KAVSMI_STATUS_INVALID_ARGUMENT;
    const Dbus *dbus = LoadDbus();
    if (dbus == nullptr)
        return KAVSMI_STATUS_NOT_SUPPORTED;
    Connection connection(*dbus);
    if (!connection.Open())
        return KAVSMI_STATUS_NOT_SUPPORTED;
    std::vector<BiosSetting> settings;
    bool answered = GetSettings(*dbus, connection.get(), settings);
    connection.Drop();
    if (!answered)
        return KAVSMI_STATUS_NOT_SUPPORTED;
    const BiosSetting *carveout = detail::FindCarveout(settings);
    if (carveout == nullptr)
        return KAVSMI_STATUS_NOT_SUPPORTED;
    return detail::PopulateCarveoutInfo(*carveout, info);
}

kavsmi_status_t fwupd_set_carveout(uint32_t index)
{
    const Dbus *dbus = LoadDbus();
    if (dbus == nullptr)
        return KAVSMI_STATUS_NOT_SUPPORTED;
    Connection connection(*dbus);
    if (!connection.Open())
        return KAVSMI_STATUS_NOT_SUPPORTED;
    std::vector<BiosSetting> settings;
    if (!GetSettings(*dbus, connection.get(), settings))
        return KAVSMI_STATUS_NOT_SUPPORTED;
    const BiosSetting *carveout = detail::FindCarveout(settings);
    if (carveout == nullptr)
        return KAVSMI_STATUS_NOT_SUPPORTED;
    kavsmi_status_t allowed = detail::ValidateCarveoutWrite(*carveout, index);
    // A setting without a name cannot be addressed: the daemon's data is at
    // fault, not the host, so it reads as a failed request.
    if (allowed == KAVSMI_STATUS_NOT_SUPPORTED)
        return KAVSMI_STATUS_REQUEST_FAILED;
    if (allowed != KAVSMI_STATUS_SUCCESS)
        return allowed;
    std::string key = carveout->name;
    std::string value = carveout->possible_values[index];
    if (DryRunRequested())
        return KAVSMI_STATUS_SUCCESS;
    return SendSet(*dbus, connection.get(), key, value);
}

} // namespace kav::smi
