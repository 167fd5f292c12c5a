// Secret Service calls through libsecret's synchronous API, each bounded by a deadline that
// cancels it from a watchdog thread.

// GLib headers first: Qt's "signals" keyword would otherwise clash with GDBus member names.
#include <libsecret/secret.h>

#include "foundation/SecretService.h"

#include <QByteArray>
#include <QFileInfo>
#include <QtGlobal>

#include <sodium.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace velmora::Keyring {
namespace {

using namespace std::chrono_literals;

// Asking whether the service is there needs no prompt.
constexpr auto ProbeLimit = 5s;
// An operation without a screen cannot be waiting for the user.
constexpr auto HeadlessLimit = 10s;
// With a screen the user may be typing the keyring's password into an unlock prompt.
constexpr auto PromptLimit = 180s;

bool SessionBusConfigured()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

bool CanPrompt()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

std::chrono::seconds OperationLimit()
{
    return CanPrompt() ? std::chrono::seconds(PromptLimit) : std::chrono::seconds(HeadlessLimit);
}

// A cancellable that a watchdog thread cancels when the limit passes before the owner is done.
class Deadline {
public:
    explicit Deadline(std::chrono::seconds limit)
        : cancellable_(g_cancellable_new()), watchdog_([this, limit] { Watch(limit); })
    {
    }
    ~Deadline()
    {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        finished_.notify_one();
        watchdog_.join();
        g_object_unref(cancellable_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    [[nodiscard]] GCancellable* get() const { return cancellable_; }

private:
    void Watch(std::chrono::seconds limit)
    {
        std::unique_lock lock(mutex_);
        if (!finished_.wait_for(lock, limit, [this] { return done_; }))
            g_cancellable_cancel(cancellable_);
    }

    GCancellable* cancellable_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread watchdog_;
};

const SecretSchema* Schema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.velmora.Password";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"id", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// The attribute table of an id; the strings stay owned by the caller.
class Attributes {
public:
    explicit Attributes(const QByteArray& id) : table_(g_hash_table_new(g_str_hash, g_str_equal))
    {
        g_hash_table_insert(table_, const_cast<char*>("id"), const_cast<char*>(id.constData()));
    }
    ~Attributes() { g_hash_table_unref(table_); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
    [[nodiscard]] GHashTable* get() const { return table_; }

private:
    GHashTable* table_;
};

// Reports a refusal without any secret or id, and frees the error.
void Report(const char* what, GError*& error)
{
    if (!error)
        return;
    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        qWarning("Login keyring: %s: %s", what, error->message);
    else
        qWarning("Login keyring: %s: no answer in time", what);
    g_clear_error(&error);
}

// The shared service object (a new reference), or nullptr. The program does not end when the
// session bus goes away: the keyring is only one of its stores.
SecretService* OpenService(GCancellable* cancellable)
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(
        SecretServiceFlags(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS), cancellable, &error);
    if (!service) {
        Report("no Secret Service", error);
        return nullptr;
    }
    g_dbus_connection_set_exit_on_close(g_dbus_proxy_get_connection(G_DBUS_PROXY(service)), FALSE);
    return service;
}

// Holds a service reference for one call.
struct ServiceRef {
    explicit ServiceRef(GCancellable* cancellable) : service(SessionBusConfigured() ? OpenService(cancellable) : nullptr) {}
    ~ServiceRef()
    {
        if (service)
            g_object_unref(service);
    }
    ServiceRef(const ServiceRef&) = delete;
    ServiceRef& operator=(const ServiceRef&) = delete;
    SecretService* service;
};

bool DefaultCollectionUsable(SecretService* service, GCancellable* cancellable)
{
    GError* error = nullptr;
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable, &error);
    if (error) {
        Report("the default collection cannot be read", error);
        return false;
    }
    if (!collection)
        return CanPrompt(); // the service makes one, asking the user for its password
    const bool usable = !secret_collection_get_locked(collection) || CanPrompt();
    g_object_unref(collection);
    return usable;
}

// One call about the item of an id: its deadline, the service, and the item's attributes.
struct ItemCall {
    explicit ItemCall(const QString& id)
        : deadline(OperationLimit()), ref(deadline.get()), idText(id.toUtf8()), attributes(idText)
    {
    }
    [[nodiscard]] bool ready() const { return ref.service != nullptr; }
    Deadline deadline;
    ServiceRef ref;
    QByteArray idText; // owned here: the attribute table only points to it
    Attributes attributes;
};

} // namespace

bool Answers()
{
    if (!SessionBusConfigured())
        return false;
    const Deadline deadline(ProbeLimit);
    const ServiceRef ref(deadline.get());
    return ref.service && DefaultCollectionUsable(ref.service, deadline.get());
}

bool Store(const QString& id, const QString& label, const QString& secret)
{
    if (!SessionBusConfigured())
        return false;
    const ItemCall call(id);
    if (!call.ready())
        return false;
    QByteArray bytes = secret.toUtf8();
    SecretValue* value = secret_value_new(bytes.constData(), bytes.size(), "text/plain"); // copied
    sodium_memzero(bytes.data(), std::size_t(bytes.size()));
    GError* error = nullptr;
    const bool stored = secret_service_store_sync(call.ref.service, Schema(), call.attributes.get(), SECRET_COLLECTION_DEFAULT,
                                                  label.toUtf8().constData(), value, call.deadline.get(), &error);
    secret_value_unref(value);
    Report("a secret could not be stored", error);
    return stored;
}

std::optional<QString> Lookup(const QString& id)
{
    if (!SessionBusConfigured())
        return std::nullopt;
    const ItemCall call(id);
    if (!call.ready())
        return std::nullopt;
    const auto flags = SecretSearchFlags(SECRET_SEARCH_LOAD_SECRETS | (CanPrompt() ? SECRET_SEARCH_UNLOCK : 0));
    GError* error = nullptr;
    GList* items = secret_service_search_sync(call.ref.service, Schema(), call.attributes.get(), flags, call.deadline.get(), &error);
    Report("a secret could not be looked up", error);
    std::optional<QString> found;
    for (GList* at = items; at && !found; at = at->next) {
        SecretValue* value = secret_item_get_secret(SECRET_ITEM(at->data)); // none while locked
        if (!value)
            continue;
        gsize size = 0;
        const gchar* data = secret_value_get(value, &size);
        found = QString::fromUtf8(data, qsizetype(size));
        secret_value_unref(value);
    }
    g_list_free_full(items, g_object_unref);
    return found;
}

bool Clear(const QString& id)
{
    if (!SessionBusConfigured())
        return false;
    const ItemCall call(id);
    if (!call.ready())
        return false;
    GError* error = nullptr;
    (void)secret_service_clear_sync(call.ref.service, Schema(), call.attributes.get(), call.deadline.get(), &error);
    const bool cleared = error == nullptr;
    Report("a secret could not be removed", error);
    return cleared;
}

} // namespace velmora::Keyring
