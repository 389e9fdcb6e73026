// A stand-in for the firmware-update daemon on a private bus: it answers the
// two BIOS-settings calls in ways the real daemon cannot be made to (replies of
// the wrong shape, chosen error names, no reply at all). Usage:
//   carveout_standin <scenario> <record file>
// Every call received is appended to the record file as one line.
#include <dbus/dbus.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The bus name the client calls. Requesting it here makes this process receive the calls meant for
// the daemon.
constexpr const char *kName = "org.freedesktop.fwupd";
// Method calls are matched against this interface; a call under any other interface counts as
// unknown.
constexpr const char *kInterface = "org.freedesktop.fwupd";
// A forgotten stand-in must not outlive its test by much.
constexpr int kLifetimeSeconds = 60;

struct Writer {
    DBusMessageIter *iter;
    bool ok = true;
};

void Record(const std::string &path, const std::string &line)
{
    FILE *file = std::fopen(path.c_str(), "a");
    if (file == nullptr)
        return;
    std::fprintf(file, "%s\n", line.c_str());
    if (std::fclose(file) != 0)
        std::perror("record");
}

void AppendString(DBusMessageIter *iter, const char *text)
{
    // The library takes the address of the char pointer, not the text itself.
    dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &text);
}

// {key: variant(string)}
void EntryString(DBusMessageIter *dict, const char *key, const char *value)
{
    DBusMessageIter entry;
    DBusMessageIter variant;
    // Containers are closed innermost first: variant into entry, then entry into dict. Closing
    // them out of order would corrupt the message.
    dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    AppendString(&entry, key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
    AppendString(&variant, value);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(dict, &entry);
}

void EntryBool(DBusMessageIter *dict, const char *key, bool value)
{
    DBusMessageIter entry;
    DBusMessageIter variant;
    // dbus_bool_t is the wire-sized boolean, so the C++ bool is converted before it is appended.
    dbus_bool_t flag = value ? TRUE : FALSE;
    dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    AppendString(&entry, key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &flag);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(dict, &entry);
}

void EntryUint64(DBusMessageIter *dict, const char *key, uint64_t value)
{
    DBusMessageIter entry;
    DBusMessageIter variant;
    dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    AppendString(&entry, key);
    // The "t" signature makes the variant carry an unsigned 64-bit number.
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "t", &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_UINT64, &value);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(dict, &entry);
}

// {key: variant(as)}
void EntryStrings(DBusMessageIter *dict, const char *key, const std::vector<const char *> &values)
{
    DBusMessageIter entry;
    DBusMessageIter variant;
    DBusMessageIter array;
    dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    AppendString(&entry, key);
    // The variant's signature "as" must match the string array opened inside it.
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
    dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &array);
    for (const char *value : values)
        AppendString(&array, value);
    dbus_message_iter_close_container(&variant, &array);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(dict, &entry);
}

// {key: variant(av)} holding a string, a number and a string: an array that
// does not hold plain strings.
void EntryMixedValues(DBusMessageIter *dict, const char *key)
{
    DBusMessageIter entry;
    DBusMessageIter variant;
    DBusMessageIter array;
    DBusMessageIter element;
    dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    AppendString(&entry, key);
    // The variant is declared "av", so each element is its own variant and may carry any type,
    // here an int32 between two strings.
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "av", &variant);
    dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "v", &array);
    dbus_message_iter_open_container(&array, DBUS_TYPE_VARIANT, "s", &element);
    AppendString(&element, "4G");
    dbus_message_iter_close_container(&array, &element);
    int32_t number = 8;
    dbus_message_iter_open_container(&array, DBUS_TYPE_VARIANT, "i", &element);
    dbus_message_iter_append_basic(&element, DBUS_TYPE_INT32, &number);
    dbus_message_iter_close_container(&array, &element);
    dbus_message_iter_open_container(&array, DBUS_TYPE_VARIANT, "s", &element);
    AppendString(&element, "8G");
    dbus_message_iter_close_container(&array, &element);
    dbus_message_iter_close_container(&variant, &array);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(dict, &entry);
}

// A well-formed carveout setting, with hooks for the scenario's twist.
void CarveoutSetting(DBusMessageIter *settings, const std::string &scenario)
{
    DBusMessageIter dict;
    // One setting is a dict of name to variant, "{sv}". The caller's settings array therefore has
    // type aa{sv}.
    dbus_message_iter_open_container(settings, DBUS_TYPE_ARRAY, "{sv}", &dict);
    EntryUint64(&dict, "BiosSettingType", 1);
    EntryString(&dict, "BiosSettingId", "com.kav-gpu.uma_carveout");
    // The "no-name" scenario sends an empty name. The read still succeeds, but the client must
    // then refuse to send the change.
    EntryString(&dict, "Name", scenario == "no-name" ? "" : "UmaFrameBuffer");
    EntryString(&dict, "BiosSettingCurrentValue", "512M");
    // "read-only-string" sends the flag as the string "true" instead of a boolean; the test
    // expects the client to treat the setting as writable.
    if (scenario == "read-only-string")
        EntryString(&dict, "BiosSettingReadOnly", "true");
    else
        EntryBool(&dict, "BiosSettingReadOnly", false);
    // The possible values are sent under this key twice. The tests expect the client to join the
    // string lists in order: 256M, 512M, 1G by default, so index 2 is "1G".
    EntryStrings(&dict, "BiosSettingPossibleValues", {"256M", "512M"});
    // Here the second entry is an av list instead. The tests expect reading to stop at it, so only
    // 256M and 512M remain.
    if (scenario == "number-in-values")
        EntryMixedValues(&dict, "BiosSettingPossibleValues");
    else
        EntryStrings(&dict, "BiosSettingPossibleValues", {"1G"});
    dbus_message_iter_close_container(settings, &dict);
}

// Settings as a{ss}: every value lacks its variant.
void SettingsWithoutVariants(DBusMessageIter *arguments)
{
    DBusMessageIter settings;
    DBusMessageIter dict;
    DBusMessageIter entry;
    // The outer array has type aa{ss}: a list of settings whose values are bare strings with no
    // variants.
    dbus_message_iter_open_container(arguments, DBUS_TYPE_ARRAY, "a{ss}", &settings);
    dbus_message_iter_open_container(&settings, DBUS_TYPE_ARRAY, "{ss}", &dict);
    const char *pairs[][2] = {{"BiosSettingId", "com.kav-gpu.uma_carveout"},
                              {"Name", "UmaFrameBuffer"},
                              {"BiosSettingCurrentValue", "512M"}};
    for (const auto &pair : pairs) {
        dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        AppendString(&entry, pair[0]);
        AppendString(&entry, pair[1]);
        dbus_message_iter_close_container(&dict, &entry);
    }
    dbus_message_iter_close_container(&settings, &dict);
    dbus_message_iter_close_container(arguments, &settings);
}

DBusMessage *GetReply(DBusMessage *call, const std::string &scenario)
{
    DBusMessage *reply = dbus_message_new_method_return(call);
    if (reply == nullptr)
        return nullptr;
    DBusMessageIter arguments;
    dbus_message_iter_init_append(reply, &arguments);
    // A single string where a settings array belongs.
    if (scenario == "not-array") {
        AppendString(&arguments, "com.kav-gpu.uma_carveout");
    } else if (scenario == "no-arguments") {
        // an empty method return
    } else if (scenario == "no-variants") {
        SettingsWithoutVariants(&arguments);
    } else {
        // Every other scenario, including "accept", "permission-denied" and "silent-set", gets the
        // well-formed reply.
        DBusMessageIter settings;
        dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "a{sv}", &settings);
        CarveoutSetting(&settings, scenario);
        dbus_message_iter_close_container(&arguments, &settings);
    }
    return reply;
}

std::string DescribeSet(DBusMessage *call)
{
    // The line produced looks like "SetBiosSettings UmaFrameBuffer=1G signature=a{ss}", the form
    // the tests compare against.
    std::string line = "SetBiosSettings";
    DBusMessageIter arguments;
    if (!dbus_message_iter_init(call, &arguments) ||
        dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_ARRAY)
        return line + " malformed";
    DBusMessageIter array;
    dbus_message_iter_recurse(&arguments, &array);
    // Each key=value pair is read as strings; a part of any other type is recorded as empty, so
    // odd requests still leave a line.
    while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter entry;
        const char *key = "";
        const char *value = "";
        dbus_message_iter_recurse(&array, &entry);
        if (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING)
            dbus_message_iter_get_basic(&entry, &key);
        if (dbus_message_iter_next(&entry) &&
            dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING)
            dbus_message_iter_get_basic(&entry, &value);
        line += std::string(" ") + key + "=" + value;
        dbus_message_iter_next(&array);
    }
    // The signature is recorded as well, so a test also sees that the request carried a{ss}.
    return line + " signature=" + dbus_message_get_signature(call);
}

// What to do with one incoming call; false ends the stand-in without a reply.
bool Answer(DBusConnection *connection, DBusMessage *call, const std::string &scenario,
            const std::string &record)
{
    DBusMessage *reply = nullptr;
    if (dbus_message_is_method_call(call, kInterface, "GetBiosSettings")) {
        // The call is recorded before the scenario decides whether to answer, so silent scenarios
        // still leave their line.
        Record(record, "GetBiosSettings");
        // Returning false ends the main loop. The connection then closes and the bus fails the
        // caller's pending call.
        if (scenario == "silent-get")
            return false;
        reply = GetReply(call, scenario);
    } else if (dbus_message_is_method_call(call, kInterface, "SetBiosSettings")) {
        Record(record, DescribeSet(call));
        if (scenario == "silent-set")
            return false;
        if (scenario == "permission-denied")
            reply =
                dbus_message_new_error(call, "com.example.Firmware.PermissionDenied", "Refused");
        else if (scenario == "failed-set")
            reply = dbus_message_new_error(call, "com.example.Firmware.Internal",
                                           "the attribute could not be written");
        else
            reply = dbus_message_new_method_return(call);
    } else if (dbus_message_get_type(call) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
        // Unknown method calls get an error so their callers are not left waiting. Signals and
        // other message types are ignored.
        reply = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "unknown");
    }
    if (reply != nullptr) {
        // The flush pushes the reply out before the next wait. The message is unreferenced only
        // after it has been queued.
        dbus_connection_send(connection, reply, nullptr);
        dbus_connection_flush(connection);
        dbus_message_unref(reply);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Exit 2 means wrong usage; exit 1 means the bus or the name could not be had.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <scenario> <record file>\n", argv[0]);
        return 2;
    }
    std::string scenario = argv[1];
    std::string record = argv[2];
    DBusError error;
    dbus_error_init(&error);
    // A private connection to the system bus. The test fixture points DBUS_SYSTEM_BUS_ADDRESS at
    // its own bus, so this reaches that bus.
    DBusConnection *connection = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    if (connection == nullptr) {
        std::fprintf(stderr, "no bus: %s\n", error.message != nullptr ? error.message : "?");
        dbus_error_free(&error);
        return 1;
    }
    // Without this the library would end the process as soon as the bus goes away, skipping the
    // close at the end.
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    // DO_NOT_QUEUE makes the request fail at once if another process already holds the name,
    // instead of waiting in line for it.
    int owned = dbus_bus_request_name(connection, kName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
    if (owned != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        std::fprintf(stderr, "cannot own %s: %s\n", kName,
                     error.message != nullptr ? error.message : "not primary owner");
        if (dbus_error_is_set(&error))
            dbus_error_free(&error);
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        return 1;
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kLifetimeSeconds);
    bool serving = true;
    // read_write waits at most 200 ms, so the deadline is checked regularly; it returns false once
    // the connection is lost.
    while (serving && std::chrono::steady_clock::now() < end &&
           dbus_connection_read_write(connection, 200)) {
        DBusMessage *call = nullptr;
        // Every queued message is handled before waiting again. A silent scenario stops the
        // handling right after its call.
        while (serving && (call = dbus_connection_pop_message(connection)) != nullptr) {
            serving = Answer(connection, call, scenario, record);
            dbus_message_unref(call);
        }
    }
    // Leaving without a reply drops the connection: the bus then answers the
    // caller's pending call with an error at once instead of after its time-out.
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    return 0;
}
