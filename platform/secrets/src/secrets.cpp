/*
 * Finds, stores and removes network passwords through libsecret's blocking calls, with a watchdog
 * thread that cancels them when the wait runs out. lookup, store and erase first go through
 * connect, which tries once and keeps the service and default collection in connection_. A failed
 * call goes to unusable, which records the reason and drops the connection; as tried_ stays set,
 * later calls on that object return at once. The define must stand before the libsecret header,
 * which offers its service, collection and item calls only with it.
 */
#define SECRET_API_SUBJECT_TO_CHANGE
#include "platform/secrets.h"

#include <libsecret/secret.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform::secrets {
namespace {

const SecretSchema* networkSchema() {
    return secret_get_schema(SECRET_SCHEMA_TYPE_COMPAT_NETWORK);
}

// Cancels a GCancellable when a call takes longer than its wait.
class Watchdog {
public:
    // The comma expression resets the cancellable before the thread starts; a reset after that
    // could wipe out a cancellation that was just made.
    Watchdog(GCancellable* cancellable, std::chrono::milliseconds wait)
        : reset_((g_cancellable_reset(cancellable), true)), thread_([this, cancellable, wait] {
              std::unique_lock lock(mutex_);
              // The predicate covers false wake-ups and a call that finished before this wait
              // began. The result is false only if time ran out with done_ still unset.
              if (!done_changed_.wait_for(lock, wait, [this] { return done_; }))
                  g_cancellable_cancel(cancellable);
          }) {}
    ~Watchdog() {
        {
            // Without the lock, the notification could fall between the thread's check of done_
            // and its sleep, and the join would then last for the rest of the wait.
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_changed_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    bool reset_;  // a cancellable that fired for an earlier call is reset first
    // Must stay the last member: members are built in the order declared, and the thread uses the
    // mutex, condition and flag at once.
    std::thread thread_;
};

// Frees the GError a call may have set, on whichever path the function returns. It starts as null
// because GLib expects an empty slot to write to.
struct Error {
    GError* error = nullptr;
    ~Error() {
        if (error) g_error_free(error);
    }
};

// Why the keyring cannot be used, in words a user can act on; the bus's own error texts name
// interfaces and .service files.
std::string inWords(const GError* error) {
    if (!error) return "the keyring gave no reason";
    // The exact codes must be tested before the domains further down: a timeout in G_IO_ERROR
    // would otherwise be reported as a missing message bus.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT))
        return "the keyring did not answer in time";
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
        return "no keyring service runs in this desktop session";
    if (error->domain == G_IO_ERROR || error->domain == G_DBUS_ERROR ||
        error->domain == G_SPAWN_ERROR)
        return "this session has no desktop message bus to reach a keyring through";
    return "the keyring refused the request";
}

// The variadic list of names and values ends with nullptr, and port goes in as an int. The caller
// owns the table and must unref it.
GHashTable* attributesOf(const NetworkKey& key) {
    return secret_attributes_build(networkSchema(), "protocol", key.protocol.c_str(), "server",
                                   key.server.c_str(), "user", key.user.c_str(), "port", key.port,
                                   nullptr);
}

void unrefList(GList* items) {
    g_list_free_full(items, g_object_unref);
}

}  // namespace

// The Secret Service on the session bus, and its default collection. The bus connection is the
// process-wide one; it is told not to end the program when the bus goes away, and it is let go
// with the last keyring object, so a later one connects afresh.
struct Keyring::Connection {
    GCancellable* cancellable = g_cancellable_new();
    SecretService* service = nullptr;
    SecretCollection* collection = nullptr;
    // connect can give up halfway, so the service or the collection may still be null here.
    ~Connection() {
        if (collection) g_object_unref(collection);
        if (service) g_object_unref(service);
        secret_service_disconnect();
        g_object_unref(cancellable);
    }
};

Keyring::Keyring(std::chrono::milliseconds wait) : wait_(wait) {}

Keyring::~Keyring() = default;

// Returns false so that connect can pass it straight on.
bool Keyring::unusable(const std::string& why) {
    reason_ = why;
    connection_.reset();
    return false;
}

bool Keyring::connect() {
    // After the first attempt only the remembered result is given and the keyring is not asked
    // again.
    if (tried_) return connection_ != nullptr;
    tried_ = true;
    auto connection = std::make_unique<Connection>();
    // One watchdog spans both calls below, so the wait limits their total and not each one.
    Watchdog watchdog(connection->cancellable, wait_);
    Error error;
    connection->service =
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, connection->cancellable, &error.error);
    if (!connection->service) return unusable(inWords(error.error));
    g_dbus_connection_set_exit_on_close(
        g_dbus_proxy_get_connection(G_DBUS_PROXY(connection->service)), FALSE);
    connection->collection = secret_collection_for_alias_sync(
        connection->service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE,
        connection->cancellable, &error.error);
    // Null without an error means that the service answered but has no collection under the
    // default alias.
    if (!connection->collection)
        return unusable(error.error ? inWords(error.error)
                                    : "the keyring has no default collection");
    if (secret_collection_get_locked(connection->collection))
        return unusable("the keyring is locked");
    // Handed over only after the last check, so a set connection_ means that the collection was
    // found and was unlocked at that time.
    connection_ = std::move(connection);
    reason_.clear();
    return true;
}

bool Keyring::available() {
    return connect();
}

Lookup Keyring::lookup(const NetworkKey& key) {
    // An empty Lookup already has the outcome NoKeyring.
    if (!connect()) return {};
    Watchdog watchdog(connection_->cancellable, wait_);
    GHashTable* attributes = attributesOf(key);
    Error error;
    GList* items =
        secret_service_search_sync(connection_->service, networkSchema(), attributes,
                                   static_cast<SecretSearchFlags>(SECRET_SEARCH_LOAD_SECRETS),
                                   connection_->cancellable, &error.error);
    g_hash_table_unref(attributes);
    if (error.error) {
        unusable(inWords(error.error));
        return {};
    }
    // From here on the keyring has answered, so finding nothing usable means NotFound.
    Lookup result{Outcome::NotFound, {}};
    for (GList* at = items; at; at = at->next) {
        auto* item = static_cast<SecretItem*>(at->data);
        if (secret_item_get_locked(item)) continue;  // unlocking would prompt
        if (SecretValue* value = secret_item_get_secret(item)) {
            // Null when the secret is not text; such an item is passed over. The text belongs to
            // the value, so it is copied into the result before the unref.
            if (const gchar* text = secret_value_get_text(value)) {
                result = {Outcome::Done, text};
                secret_value_unref(value);
                break;
            }
            secret_value_unref(value);
        }
    }
    unrefList(items);
    return result;
}

Outcome Keyring::store(const NetworkKey& key, std::string_view password, std::string_view label) {
    if (!connect()) return Outcome::NoKeyring;
    Watchdog watchdog(connection_->cancellable, wait_);
    GHashTable* attributes = attributesOf(key);
    // The length is passed along because a string_view need not end in a zero byte; the label is
    // copied into a string for the same reason.
    SecretValue* value =
        secret_value_new(password.data(), static_cast<gssize>(password.size()), "text/plain");
    const std::string labelText(label);
    Error error;
    // With the replace flag, an item with the same attributes is overwritten instead of a second
    // one being added.
    SecretItem* item = secret_item_create_sync(connection_->collection, networkSchema(), attributes,
                                               labelText.c_str(), value, SECRET_ITEM_CREATE_REPLACE,
                                               connection_->cancellable, &error.error);
    secret_value_unref(value);
    g_hash_table_unref(attributes);
    if (!item) {
        unusable(inWords(error.error));
        return Outcome::NoKeyring;
    }
    g_object_unref(item);
    return Outcome::Done;
}

Outcome Keyring::erase(const NetworkKey& key) {
    if (!connect()) return Outcome::NoKeyring;
    Watchdog watchdog(connection_->cancellable, wait_);
    GHashTable* attributes = attributesOf(key);
    Error error;
    // Asks for all matches, where lookup is content with the first, so that no duplicate of the
    // password stays behind.
    GList* items =
        secret_service_search_sync(connection_->service, networkSchema(), attributes,
                                   SECRET_SEARCH_ALL, connection_->cancellable, &error.error);
    g_hash_table_unref(attributes);
    if (error.error) {
        unusable(inWords(error.error));
        return Outcome::NoKeyring;
    }
    Outcome outcome = Outcome::NotFound;
    // Has to stop after a failure: unusable has dropped connection_, which the next deletion would
    // use.
    for (GList* at = items; at && outcome != Outcome::NoKeyring; at = at->next) {
        auto* item = static_cast<SecretItem*>(at->data);
        Error deleteError;
        // One locked or undeletable item makes the whole result NoKeyring, even if earlier matches
        // are already gone.
        if (secret_item_get_locked(item) ||
            !secret_item_delete_sync(item, connection_->cancellable, &deleteError.error)) {
            unusable(deleteError.error ? inWords(deleteError.error) : "the keyring is locked");
            outcome = Outcome::NoKeyring;
        } else {
            outcome = Outcome::Done;
        }
    }
    unrefList(items);
    return outcome;
}

}  // namespace platform::secrets
