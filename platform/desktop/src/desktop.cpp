/*
 * Lists, finds, describes and steers X11 windows, and reads monitors, cursor and lock keys, over
 * one shared XCB connection. A public call that talks to the server builds a Session, which takes
 * the lock and then fetches the connection; the helpers get that Session and do not lock again.
 * The mutex is not recursive, so a function built on other public ones, as findWindow is on
 * topLevelWindows, must not hold a Session while it calls them. Lookups over many windows send
 * their requests first and collect the replies afterwards. A missing reply turns into an empty
 * value, 0 or false.
 */
#include "platform/desktop.h"

#include <xcb/randr.h>

#include <xcb/xcb.h>
#include <chrono>
#include <thread>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/codepage.h"

namespace platform::desktop {
namespace {

// XCB hands out replies and errors as malloc memory that the caller must release, hence std::free
// as the deleter. A null pointer is a valid value here and means that no reply came.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* raw) {
    return Reply<T>(raw, &std::free);
}

// One connection per process, re-opened when $DISPLAY changes or the connection breaks. Every
// public call holds the lock for its whole duration, so the calls may come from any thread.
class Display {
public:
    ~Display() { close(); }

    // The open connection, or nullptr when no display can be reached.
    xcb_connection_t* get() {
        // The variable is read on every call, which is how a changed display is noticed. When it
        // is unset or empty, an open connection is closed and none is opened.
        const char* env = std::getenv("DISPLAY");
        std::string name = env ? env : "";
        // A broken connection stays broken in XCB, so it has to be thrown away before a new one
        // can be tried. close() also empties the atom cache, whose numbers belong to the old
        // server.
        if (connection_ && (name != name_ || xcb_connection_has_error(connection_))) close();
        if (!connection_ && !name.empty()) {
            int screenNumber = 0;
            xcb_connection_t* c = xcb_connect(name.c_str(), &screenNumber);
            // xcb_connect returns an object even when it fails, and that object must be
            // disconnected too. connection_ stays null, so the next call tries again.
            if (xcb_connection_has_error(c)) {
                xcb_disconnect(c);
                return nullptr;
            }
            const xcb_setup_t* setup = xcb_get_setup(c);
            xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
            // The screen number comes from the display name: ":0.1" gives 1, so the iterator moves
            // on once. If the server has fewer screens, it runs out and the connection is given
            // up.
            for (int i = 0; i < screenNumber && it.rem; ++i)
                xcb_screen_next(&it);
            if (!it.rem) {
                xcb_disconnect(c);
                return nullptr;
            }
            connection_ = c;
            // This points into the setup data owned by the connection, so it is valid only as long
            // as the connection is, and close() resets both together.
            screen_ = it.data;
            name_ = name;
            // Monitors are asked for early in every program that places a window.
            xcb_prefetch_extension_data(c, &xcb_randr_id);
        }
        // Errors of requests whose replies we ask for without an error pointer (a window that
        // vanished meanwhile) arrive as events; nothing else is selected, so drop them all.
        if (connection_)
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
                std::free(event);
        return connection_;
    }

    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_ ? screen_->root : 0; }

    // Must be called with an open connection, as a Session that tests true has one. The first use
    // of a name costs a round trip, later ones are answered from the map. XCB_ATOM_NONE means that
    // the server gave no atom; as that is not stored, the next call asks again.
    xcb_atom_t atom(const char* name) {
        internAtoms({name});
        auto found = atoms_.find(name);
        return found != atoms_.end() ? found->second : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Interns the names not known yet, all in one round trip.
    void internAtoms(std::initializer_list<const char*> names) {
        // The pairs keep the callers' pointers and not copies, which is enough because the names
        // outlive this call.
        std::vector<std::pair<const char*, xcb_intern_atom_cookie_t>> pending;
        for (const char* name : names)
            if (!atoms_.contains(name))
                pending.emplace_back(name,
                                     xcb_intern_atom(connection_, 0, std::strlen(name), name));
        for (const auto& [name, cookie] : pending) {
            // Each cookie sent above is redeemed here, also when the answer is an error, so no
            // reply is left waiting in the connection.
            auto r = reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
            if (r && r->atom != XCB_ATOM_NONE) atoms_[name] = r->atom;
        }
    }

    std::mutex& mutex() { return mutex_; }

private:
    // Leaves the object as it was before the first connection, so get() can open another. The
    // mutex is not touched: during a public call the caller holds it.
    void close() {
        if (connection_) xcb_disconnect(connection_);
        connection_ = nullptr;
        screen_ = nullptr;
        atoms_.clear();
        name_.clear();
    }

    std::mutex mutex_;
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    std::string name_;
    // Atom numbers by name, valid for the current connection only.
    std::map<std::string, xcb_atom_t> atoms_;
};

Display& display() {
    // Created at the first use and destroyed at program end, when its destructor disconnects.
    static Display instance;
    return instance;
}

// Holds the lock and the connection for one public call.
struct Session {
    // Members are initialised in the order they are declared, so the lock is held before get()
    // looks at the shared connection. Swapping the two lines would let two threads open or close
    // it at once.
    std::unique_lock<std::mutex> lock{display().mutex()};
    xcb_connection_t* c = display().get();
    // Must be tested before any other member is used: without a display c is null, and the atom
    // functions would pass that null on to XCB.
    explicit operator bool() const { return c != nullptr; }
    xcb_window_t root() const { return display().root(); }
    xcb_atom_t atom(const char* name) const { return display().atom(name); }
    void internAtoms(std::initializer_list<const char*> names) const {
        display().internAtoms(names);
    }
};

// Requests are sent first and their replies collected after, so that a step that asks the same
// of many windows costs one round trip to the X server instead of one per request. Every request
// sent is collected (or discarded), also when its window turns out to be of no interest.

constexpr uint32_t kBytesLength = 1 << 16;  // in 32-bit units: texts of any length
// In the same 32-bit units, so up to 1024 atoms or numbers of a property are read and a longer
// list is cut there.
constexpr uint32_t kCardinalsLength = 1024;

// A property request; nothing is sent for an atom that could not be interned.
struct PropertyRequest {
    xcb_get_property_cookie_t cookie{};
    // Tells a real cookie from the empty one, because asking XCB for a reply to a request that was
    // never sent is not allowed.
    bool sent = false;
};

PropertyRequest requestProperty(const Session& s, xcb_window_t w, xcb_atom_t property,
                                xcb_atom_t type, uint32_t length) {
    if (property == XCB_ATOM_NONE) return {};
    // The 0 after the connection means that the property is read and not deleted. When the
    // property has another type than the one asked for, the server still names its real type but
    // sends no value.
    return {xcb_get_property(s.c, 0, w, property, type, 0, length), true};
}

// Only whether the window has the property.
PropertyRequest requestPresence(const Session& s, xcb_window_t w, xcb_atom_t property) {
    // With a length of 0 the reply carries the type but none of the data, and the type is what
    // isPresent() looks at.
    return requestProperty(s, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0);
}

// Redeems a request once; a second call with the same cookie would have no reply to fetch. A
// request that was not sent gives null, so callers treat it just like a property that is missing
// or a window that has gone.
Reply<xcb_get_property_reply_t> collect(const Session& s, const PropertyRequest& request) {
    if (!request.sent) return reply<xcb_get_property_reply_t>(nullptr);
    return reply(xcb_get_property_reply(s.c, request.cookie, nullptr));
}

bool isPresent(const xcb_get_property_reply_t* r) {
    return r && r->type != XCB_ATOM_NONE;
}

// The property's bytes; `present` tells whether the window has it at all.
std::string bytesOf(const xcb_get_property_reply_t* r, bool* present = nullptr) {
    if (present) *present = isPresent(r);
    if (!isPresent(r)) return {};
    // The value is counted in bytes and has no terminating zero, so the length must come from the
    // reply. Zeros inside are kept, which parseWmClass() needs to split its two names.
    int length = xcb_get_property_value_length(r);
    const char* data = static_cast<const char*>(xcb_get_property_value(r));
    return std::string(data, data + length);
}

std::vector<uint32_t> cardinalsOf(const xcb_get_property_reply_t* r) {
    // Anything but 32-bit items would be misread through the pointer below, so it counts as no
    // values. A property of an unexpected type arrives without a value and ends as an empty list
    // as well.
    if (!r || r->format != 32) return {};
    const uint32_t* data = static_cast<const uint32_t*>(xcb_get_property_value(r));
    return std::vector<uint32_t>(data, data + r->value_len);
}

std::vector<uint32_t> propertyCardinals(const Session& s, xcb_window_t w, xcb_atom_t property,
                                        xcb_atom_t type) {
    // The temporary reply lives until the end of this statement, long enough for cardinalsOf() to
    // copy the values out of it.
    return cardinalsOf(collect(s, requestProperty(s, w, property, type, kCardinalsLength)).get());
}

std::vector<xcb_window_t> childrenOf(const xcb_query_tree_reply_t* r) {
    if (!r) return {};
    const xcb_window_t* list = xcb_query_tree_children(r);
    // Copied, because the list lies inside the reply and is freed with it. The server gives
    // siblings in stacking order, bottom first.
    return std::vector<xcb_window_t>(list, list + xcb_query_tree_children_length(r));
}

std::vector<xcb_window_t> children(const Session& s, xcb_window_t w) {
    return childrenOf(reply(xcb_query_tree_reply(s.c, xcb_query_tree(s.c, w), nullptr)).get());
}

xcb_window_t parentOf(const Session& s, xcb_window_t w) {
    auto r = reply(xcb_query_tree_reply(s.c, xcb_query_tree(s.c, w), nullptr));
    // 0 stands for two cases: the window has vanished, or it is the root, which has no parent.
    return r ? r->parent : 0;
}

// The client windows of all top-level windows, bottom first (stacking order of the root). Each
// root child that is not override-redirect (menus, tooltips, manager popups) stands for the first
// window in its tree that carries WM_STATE (depth first, itself first, three levels down): the
// client inside a manager's frame. Without one it stands for itself when it has WM_CLASS (no
// manager). The trees are walked one level at a time, all of them together.
std::vector<xcb_window_t> clientWindows(const Session& s) {
    constexpr size_t kSearchDepth = 3;
    const xcb_atom_t wmState = s.atom("WM_STATE");
    // A snapshot: windows may vanish while the search runs. Their replies then come back null and
    // they drop out without an error.
    const std::vector<xcb_window_t> tops = children(s, s.root());

    struct Node {
        xcb_window_t window = 0;
        size_t top = 0;              // index in tops
        // Vectors compare item by item, and a prefix comes before what extends it, which is
        // exactly depth-first order: {0} comes before {0, 2}, and that before {1}.
        std::vector<uint16_t> path;  // child indices below the top: depth-first order
        PropertyRequest state;
        // Empty on the deepest level, where the children are no longer asked for.
        std::optional<xcb_query_tree_cookie_t> tree;
    };
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<PropertyRequest> classes;
    std::vector<Node> level;
    for (size_t i = 0; i < tops.size(); ++i) {
        attributes.push_back(xcb_get_window_attributes(s.c, tops[i]));
        classes.push_back(requestPresence(s, tops[i], XCB_ATOM_WM_CLASS));
        // The children at once: top-level windows hardly ever carry WM_STATE themselves.
        level.push_back(
            {tops[i], i, {}, requestPresence(s, tops[i], wmState), xcb_query_tree(s.c, tops[i])});
    }
    // Says per top-level window whether it may appear in the result. The requests already sent for
    // the others are still collected or discarded further down.
    std::vector<bool> listed(tops.size(), false);
    for (size_t i = 0; i < tops.size(); ++i) {
        auto attrs = reply(xcb_get_window_attributes_reply(s.c, attributes[i], nullptr));
        listed[i] = attrs && !attrs->override_redirect;
    }

    // Per top-level window the first window found so far in depth-first order.
    std::vector<std::optional<std::vector<uint16_t>>> firstPath(tops.size());
    // The window that belongs to the path of the same index in firstPath; 0 while none is found.
    std::vector<xcb_window_t> first(tops.size(), 0);
    for (size_t depth = 0; !level.empty(); ++depth) {
        std::vector<bool> carries(level.size());
        for (size_t n = 0; n < level.size(); ++n) {
            const Node& node = level[n];
            carries[n] = isPresent(collect(s, node.state).get());
            auto& found = firstPath[node.top];
            // A later level can still win. If child {1} was found on level one and {0, 2} carries
            // WM_STATE on level two, the smaller path {0, 2} replaces it.
            if (carries[n] && listed[node.top] && (!found || node.path < *found)) {
                found = node.path;
                first[node.top] = node.window;
            }
        }
        std::vector<Node> next;
        for (size_t n = 0; n < level.size(); ++n) {
            const Node& node = level[n];
            if (!node.tree) continue;
            // Below a window that carries WM_STATE, or one after the first found, nothing can
            // come first any more.
            const auto& found = firstPath[node.top];
            // With {1} found, the subtree of {2} is dropped, while that of {0} is still searched
            // because its windows would come earlier.
            if (carries[n] || !listed[node.top] || (found && *found < node.path)) {
                // The request is already on its way, so its reply has to be given up explicitly or
                // it would stay queued in the connection.
                xcb_discard_reply(s.c, node.tree->sequence);
                continue;
            }
            auto tree = reply(xcb_query_tree_reply(s.c, *node.tree, nullptr));
            const std::vector<xcb_window_t> below = childrenOf(tree.get());
            for (size_t c = 0; c < below.size(); ++c) {
                Node child{below[c], node.top, node.path, requestPresence(s, below[c], wmState),
                           std::nullopt};
                child.path.push_back(uint16_t(c));
                // Requests for children go out at depths 0, 1 and 2, so the windows of level three
                // are tested but not opened further.
                if (depth + 1 < kSearchDepth) child.tree = xcb_query_tree(s.c, below[c]);
                next.push_back(std::move(child));
            }
        }
        level = std::move(next);
    }

    std::vector<xcb_window_t> result;
    for (size_t i = 0; i < tops.size(); ++i) {
        // Collected before the skip below, so that the reply for an unlisted window is fetched
        // too.
        const bool hasClass = isPresent(collect(s, classes[i]).get());
        if (!listed[i]) continue;
        if (first[i] != 0)
            result.push_back(first[i]);
        else if (hasClass)
            result.push_back(tops[i]);
    }
    return result;
}

// The window below `w` (itself included) that carries WM_STATE, as clientWindows() finds it.
xcb_window_t findWithWmState(const Session& s, xcb_window_t w, int depth) {
    // Tests one window per round trip, depth first, and goes at most `depth` levels below the
    // start. That is acceptable for the single tree foregroundWindow() passes in; for whole lists
    // clientWindows() does the same search in batches.
    if (isPresent(collect(s, requestPresence(s, w, s.atom("WM_STATE"))).get())) return w;
    if (depth <= 0) return 0;
    for (xcb_window_t child : children(s, w))
        if (xcb_window_t found = findWithWmState(s, child, depth - 1)) return found;
    return 0;
}

// The root child that holds `w` (a manager's frame, or `w` itself without a manager).
xcb_window_t topAncestor(const Session& s, xcb_window_t w) {
    xcb_window_t current = w;
    // The bound ends the walk even if the tree is rearranged while it is being read. A start at
    // the root itself, or a window that vanished, gives 0 through parentOf().
    for (int guard = 0; guard < 64; ++guard) {
        xcb_window_t parent = parentOf(s, current);
        if (parent == 0) return 0;
        if (parent == s.root()) return current;
        current = parent;
    }
    return 0;
}

std::string latin1ToUtf8(const std::string& bytes) {
    std::string out;
    // In Latin-1 each byte is its own code point, so 0xE9 is U+00E9 and becomes two bytes in
    // UTF-8. The loop variable must be unsigned: a signed char would turn that byte into a
    // negative number.
    for (unsigned char ch : bytes)
        appendUtf8(out, ch);
    return out;
}

// Instance and class name from WM_CLASS ("instance\0class\0").
void parseWmClass(const std::string& wmClass, WindowInfo& info) {
    // For "xlmain\0XLMAIN\0" the first zero ends the instance "xlmain", and the class is what
    // follows up to the second one. If the second zero is missing, the class runs to the end; with
    // no zero at all, the class name stays empty.
    size_t split = wmClass.find('\0');
    if (split != std::string::npos) {
        info.instanceName = wmClass.substr(0, split);
        std::string rest = wmClass.substr(split + 1);
        info.className = rest.substr(0, rest.find('\0'));
    } else {
        info.instanceName = wmClass;
    }
}

PropertyRequest requestWmClass(const Session& s, xcb_window_t w) {
    return requestProperty(s, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kBytesLength);
}

// The atoms that a list of windows asks for, interned in one round trip.
void internListAtoms(const Session& s) {
    // Filling the cache first matters for the speed of lists: otherwise each new name would wait
    // for its own reply in the middle of sending requests.
    s.internAtoms({"WM_STATE", "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_PID"});
}

// What describes a window, asked all at once.
struct DescriptionRequest {
    xcb_window_t window = 0;
    xcb_get_window_attributes_cookie_t attributes{};
    PropertyRequest wmClass, netWmName, wmName, wmState, pid;
};

// Sends six requests and waits for none of them. Each result must be passed to
// collectDescription() once, which redeems all its cookies.
DescriptionRequest requestDescription(const Session& s, xcb_window_t w) {
    internListAtoms(s);
    DescriptionRequest r;
    r.window = w;
    r.attributes = xcb_get_window_attributes(s.c, w);
    r.wmClass = requestWmClass(s, w);
    r.netWmName =
        requestProperty(s, w, s.atom("_NET_WM_NAME"), s.atom("UTF8_STRING"), kBytesLength);
    // Asked along, though needed only where _NET_WM_NAME is missing: a request costs less than
    // a round trip.
    r.wmName = requestProperty(s, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, kBytesLength);
    r.wmState = requestProperty(s, w, s.atom("WM_STATE"), s.atom("WM_STATE"), kCardinalsLength);
    r.pid = requestProperty(s, w, s.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, kCardinalsLength);
    return r;
}

// The window's description; nullopt when it no longer exists.
std::optional<WindowInfo> collectDescription(const Session& s, const DescriptionRequest& r) {
    // All replies are fetched before the first test, since an early return would leave the others
    // in the connection. The attributes decide whether the window exists; a missing property only
    // leaves its field empty or 0.
    auto attrs = reply(xcb_get_window_attributes_reply(s.c, r.attributes, nullptr));
    auto wmClass = collect(s, r.wmClass);
    auto netWmName = collect(s, r.netWmName);
    auto wmName = collect(s, r.wmName);
    auto wmState = collect(s, r.wmState);
    auto pid = collect(s, r.pid);
    if (!attrs) return std::nullopt;
    WindowInfo info;
    info.handle = r.window;
    parseWmClass(bytesOf(wmClass.get()), info);
    bool present = false;
    info.caption = bytesOf(netWmName.get(), &present);
    // The fallback depends on _NET_WM_NAME being absent and not on its text being empty: a window
    // that states an empty caption keeps it.
    if (!present) info.caption = latin1ToUtf8(bytesOf(wmName.get()));
    auto state = cardinalsOf(wmState.get());
    constexpr uint32_t kIconicState = 3;
    // The first value of WM_STATE is the state. Without a window manager the property is usually
    // missing, and the window then counts as not minimized.
    info.minimized = !state.empty() && state[0] == kIconicState;
    // Viewable means that the window and all its ancestors are mapped. A minimized window is
    // normally unmapped, so it is added here to count as shown.
    info.visible = attrs->map_state == XCB_MAP_STATE_VIEWABLE || info.minimized;
    auto pids = cardinalsOf(pid.get());
    if (!pids.empty()) info.processId = pids[0];
    return info;
}

std::optional<WindowInfo> describe(const Session& s, xcb_window_t w) {
    return collectDescription(s, requestDescription(s, w));
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first, because std::equal with three iterators reads as many
    // characters of b as a has. Only A to Z are folded, so the result does not depend on the
    // locale.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch; };
               return lower(x) == lower(y);
           });
}

bool windowManager(const Session& s) {
    auto check =
        propertyCardinals(s, s.root(), s.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.empty() || check[0] == 0) return false;
    // A stale property of a manager that has gone names a window that no longer exists.
    auto attrs = reply(
        xcb_get_window_attributes_reply(s.c, xcb_get_window_attributes(s.c, check[0]), nullptr));
    return attrs != nullptr;
}

// The destination and the mask decide who gets the message: a mask of 0 reaches the program that
// created the destination window, and the root with the substructure masks reaches the window
// manager. True means that the server accepted the event, not that the receiver acted on it.
bool sendClientMessage(const Session& s, xcb_window_t destination, xcb_window_t window,
                       xcb_atom_t type, std::initializer_list<uint32_t> data, uint32_t mask) {
    if (type == XCB_ATOM_NONE) return false;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = type;
    int i = 0;
    // The event has room for five values, so callers may pass no more. Values not given stay 0
    // from the initialisation above.
    for (uint32_t d : data)
        ev.data.data32[i++] = d;
    auto cookie =
        xcb_send_event_checked(s.c, 0, destination, mask, reinterpret_cast<const char*>(&ev));
    // The checked form waits for the server, so a window that no longer exists is reported here
    // and does not turn up later as a stray error event.
    auto error = reply(xcb_request_check(s.c, cookie));
    return !error;
}

xcb_keycode_t keycodeFor(const Session& s, uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(s.c);
    xcb_keycode_t first = setup->min_keycode;
    // Keycodes start at 8 or higher, so the range 8 to 255 gives 248, which still fits the 8-bit
    // count of the request.
    int count = setup->max_keycode - first + 1;
    auto r = reply(
        xcb_get_keyboard_mapping_reply(s.c, xcb_get_keyboard_mapping(s.c, first, count), nullptr));
    if (!r) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r.get());
    int perCode = r->keysyms_per_keycode;
    // The table has perCode symbols for each key, one key after the other. With 7 per key and a
    // first code of 8, index 7 is the first symbol of keycode 9. A match in any column counts, and
    // the lowest keycode wins; 0 means that no key has the symbol.
    for (int code = 0; code < count; ++code)
        for (int i = 0; i < perCode; ++i)
            if (syms[code * perCode + i] == keysym) return xcb_keycode_t(first + code);
    return 0;
}

std::optional<Rect> rectOf(const Session& s, xcb_window_t w) {
    const auto geometryCookie = xcb_get_geometry(s.c, w);
    // Geometry gives a position relative to the parent, which may be a manager's frame.
    // Translating the window's own corner 0,0 to the root gives the place on the desktop instead,
    // so only width and height are taken from the geometry.
    const auto translateCookie = xcb_translate_coordinates(s.c, w, s.root(), 0, 0);
    auto geometry = reply(xcb_get_geometry_reply(s.c, geometryCookie, nullptr));
    auto translated = reply(xcb_translate_coordinates_reply(s.c, translateCookie, nullptr));
    if (!geometry || !translated) return std::nullopt;
    return Rect{translated->dst_x, translated->dst_y, geometry->width, geometry->height};
}

// The result has at least one rectangle, and callers rely on that when they take front(). The
// primary monitor comes first; the others keep the server's order.
std::vector<Rect> monitorsOf(const Session& s) {
    std::vector<Rect> result;
    // This data is cached by the connection and belongs to it, so it is not wrapped in a Reply and
    // must not be freed.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(s.c, &xcb_randr_id);
    if (randr && randr->present) {
        // Both at once; the monitors count only from a server that knows them (1.5).
        const auto versionCookie = xcb_randr_query_version(s.c, 1, 5);
        // The last argument asks for active monitors only.
        const auto monitorsCookie = xcb_randr_get_monitors(s.c, s.root(), 1);
        auto version = reply(xcb_randr_query_version_reply(s.c, versionCookie, nullptr));
        auto r = reply(xcb_randr_get_monitors_reply(s.c, monitorsCookie, nullptr));
        // Version 1.4 is turned down here even if some reply came, while 1.5, 1.6 and any 2.x
        // pass.
        if (!version || (version->major_version <= 1 && version->minor_version < 5)) r.reset();
        if (r) {
            auto it = xcb_randr_get_monitors_monitors_iterator(r.get());
            for (; it.rem; xcb_randr_monitor_info_next(&it)) {
                Rect rect{it.data->x, it.data->y, it.data->width, it.data->height};
                if (rect.width <= 0 || rect.height <= 0) continue;
                // Putting it at the front is what makes front() the primary monitor for callers.
                // If none is marked, the first in the server's order takes that place.
                if (it.data->primary)
                    result.insert(result.begin(), rect);
                else
                    result.push_back(rect);
            }
        }
    }
    if (result.empty()) {
        xcb_screen_t* screen = display().screen();
        result.push_back(Rect{0, 0, screen->width_in_pixels, screen->height_in_pixels});
    }
    return result;
}

}  // namespace

bool available() {
    // Building the Session opens the connection if there is none yet, so this is a real attempt
    // and not just a look at a flag.
    Session s;
    return bool(s);
}

bool windowManagerRunning() {
    Session s;
    return s && windowManager(s);
}

std::vector<WindowInfo> topLevelWindows() {
    Session s;
    std::vector<WindowInfo> result;
    if (!s) return result;
    internListAtoms(s);
    const auto clients = clientWindows(s);
    std::vector<DescriptionRequest> requests;
    // The client list runs from bottom to top, so walking it backwards gives the frontmost window
    // first. findWindow() and findWindows() take their order from here.
    for (auto it = clients.rbegin(); it != clients.rend(); ++it)
        requests.push_back(requestDescription(s, *it));
    // A window that closed since the list was made has no description and is left out, so the
    // result may be shorter than the list of clients.
    for (const DescriptionRequest& request : requests)
        if (auto info = collectDescription(s, request)) result.push_back(std::move(*info));
    return result;
}

std::string enumerationLine(const WindowInfo& window) {
    // Handle 4194311 of class "XLMAIN" with caption "Book1" gives "4194311~XLMAIN~Book1". The
    // caption comes last, so a "~" inside it does not shift the fields before it.
    return std::to_string(window.handle) + "~" + window.className + "~" + window.caption;
}

std::vector<std::string> visibleWindowLines() {
    std::vector<std::string> lines;
    for (const auto& w : topLevelWindows())
        if (w.visible) lines.push_back(enumerationLine(w));
    return lines;
}

WindowHandle findWindow(std::string_view className, std::optional<std::string_view> caption) {
    // Works on a finished snapshot with no lock held; the window may be gone by the time the
    // caller uses its handle. An absent caption matches any window, while an empty one matches
    // only windows without a caption.
    for (const auto& w : topLevelWindows())
        if (equalsNoCase(w.className, className) && (!caption || w.caption == *caption))
            return w.handle;
    return 0;
}

std::vector<WindowHandle> findWindows(std::string_view className) {
    std::vector<WindowHandle> result;
    for (const auto& w : topLevelWindows())
        if (equalsNoCase(w.className, className)) result.push_back(w.handle);
    return result;
}

WindowHandle findChildWindow(WindowHandle parent, std::string_view className) {
    Session s;
    if (!s || parent == 0) return 0;
    // One level at a time: the children of all its windows, then the classes of all of them.
    std::vector<xcb_window_t> level{parent};
    // Searches level by level, so a match nearer to the parent wins over a deeper one, wherever
    // the two are stacked. The parent's own class is not tested. At most 16 levels are read, two
    // batches of requests for each.
    for (int depth = 0; depth < 16 && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> trees;
        for (xcb_window_t w : level)
            trees.push_back(xcb_query_tree(s.c, w));
        std::vector<xcb_window_t> next;
        for (xcb_query_tree_cookie_t tree : trees) {
            auto below =
                childrenOf(reply(xcb_query_tree_reply(s.c, tree, nullptr)).get());  // bottom first
            // Reversed, so that among siblings the frontmost comes first; the groups keep the
            // order of their parents.
            next.insert(next.end(), below.rbegin(), below.rend());
        }
        std::vector<PropertyRequest> classes;
        for (xcb_window_t w : next)
            classes.push_back(requestWmClass(s, w));
        xcb_window_t found = 0;
        for (size_t i = 0; i < next.size(); ++i) {
            auto wmClass = collect(s, classes[i]);
            WindowInfo info;
            parseWmClass(bytesOf(wmClass.get()), info);
            // Keeps the first match, but the loop runs on to collect the remaining replies of this
            // level.
            if (!found && equalsNoCase(info.className, className)) found = next[i];
        }
        if (found) return found;
        level = std::move(next);
    }
    return 0;
}

std::optional<WindowInfo> windowInfo(WindowHandle window) {
    Session s;
    if (!s || window == 0) return std::nullopt;
    // A window that does not exist gives nullopt as well, which windowExists() builds on.
    return describe(s, window);
}

bool windowExists(WindowHandle window) {
    return windowInfo(window).has_value();
}

std::optional<Rect> windowRect(WindowHandle window) {
    Session s;
    if (!s || window == 0) return std::nullopt;
    return rectOf(s, window);
}

std::optional<FrameExtents> frameExtents(WindowHandle window, std::chrono::milliseconds wait) {
    Session s;
    if (!s || window == 0) return std::nullopt;
    const xcb_atom_t extents = s.atom("_NET_FRAME_EXTENTS");
    const auto read = [&]() -> std::optional<FrameExtents> {
        // An atom that could not be interned sends no request and gives an empty list, which ends
        // in nullopt like a window without the property.
        const auto v = propertyCardinals(s, window, extents, XCB_ATOM_CARDINAL);
        if (v.size() < 4) return std::nullopt;
        // The property lists left, right, top, bottom, but the struct has top second. Values 1, 2,
        // 30, 4 become left 1, top 30, right 2 and bottom 4.
        return FrameExtents{int(v[0]), int(v[2]), int(v[1]), int(v[3])};
    };
    if (auto known = read()) return known;
    // With the default wait of 0 the function only reads what is already there and sends nothing
    // to the manager.
    if (wait.count() <= 0 || !windowManager(s)) return std::nullopt;
    // Only a manager that says it answers is asked.
    const auto supported = propertyCardinals(s, s.root(), s.atom("_NET_SUPPORTED"), XCB_ATOM_ATOM);
    const xcb_atom_t request = s.atom("_NET_REQUEST_FRAME_EXTENTS");
    if (std::find(supported.begin(), supported.end(), request) == supported.end())
        return std::nullopt;
    // The manager answers by setting the property; the request itself has no reply.
    if (!sendClientMessage(
            s, s.root(), window, s.atom("_NET_REQUEST_FRAME_EXTENTS"), {},
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY))
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Polls every 2 milliseconds until the property appears. The Session stays open meanwhile, so
    // desktop calls from other threads wait until this one ends.
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto answered = read()) return answered;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

std::optional<Rect> frameRect(WindowHandle window) {
    Session s;
    if (!s || window == 0) return std::nullopt;
    // The window manager's frame is the child of the root window that holds the client.
    xcb_window_t top = window;
    // For a client inside one frame, the first round moves up to the frame and the second finds
    // the root as its parent and stops. Without a frame the first round stops at once, and the
    // result equals windowRect().
    for (int depth = 0; depth < 8; ++depth) {
        auto r = reply(xcb_query_tree_reply(s.c, xcb_query_tree(s.c, top), nullptr));
        if (!r) return std::nullopt;
        if (r->parent == s.root() || r->parent == XCB_NONE) break;
        top = r->parent;
    }
    return rectOf(s, top);
}

WindowHandle foregroundWindow() {
    Session s;
    if (!s) return 0;
    if (windowManager(s)) {
        auto active = propertyCardinals(s, s.root(), s.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
        // An active window of 0 means that the manager names none; the input focus is then asked,
        // as it is without a manager.
        if (!active.empty() && active[0] != 0) return active[0];
    }
    auto focus = reply(xcb_get_input_focus_reply(s.c, xcb_get_input_focus(s.c), nullptr));
    // The focus can be nothing, follow the pointer or rest on the root, and none of these is a
    // window of a program.
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
        focus->focus == s.root())
        return 0;
    // The focus may rest on a child of a top-level window: walk up to the client window.
    auto clients = clientWindows(s);
    // Stops at the first ancestor that is a known client. A focused text field two levels below
    // its form thus gives the form.
    for (xcb_window_t w = focus->focus; w != 0 && w != s.root(); w = parentOf(s, w))
        if (std::find(clients.begin(), clients.end(), w) != clients.end()) return w;
    // Reached when no client lies on the way up, for example because the focus is on the manager's
    // frame, which is above the client. The search then goes down from the top of that tree.
    xcb_window_t top = topAncestor(s, focus->focus);
    if (top == 0) return 0;
    xcb_window_t client = findWithWmState(s, top, 3);
    return client ? client : top;
}

bool postClose(WindowHandle window) {
    Session s;
    if (!s || window == 0) return false;
    xcb_atom_t protocols = s.atom("WM_PROTOCOLS");
    xcb_atom_t deleteWindow = s.atom("WM_DELETE_WINDOW");
    // A window lists in WM_PROTOCOLS the requests it understands. Without the delete entry nothing
    // is sent, because its program would not know the message.
    auto supported = propertyCardinals(s, window, protocols, XCB_ATOM_ATOM);
    if (std::find(supported.begin(), supported.end(), deleteWindow) == supported.end())
        return false;
    // The first value names the protocol, the second is the time. This is only a request: the
    // program may ask its user first or stay open, and the result true does not tell.
    return sendClientMessage(s, window, window, protocols, {deleteWindow, XCB_CURRENT_TIME},
                             XCB_EVENT_MASK_NO_EVENT);
}

namespace {

// Sends the events in the order given, all in one Session, so that no other desktop call of this
// process comes between press and release. It stops at the first failure, when earlier events have
// already been delivered.
bool postKeyEvents(WindowHandle window, uint32_t keysym, std::initializer_list<uint8_t> types) {
    Session s;
    if (!s || window == 0) return false;
    xcb_keycode_t code = keycodeFor(s, keysym);
    if (code == 0) return false;
    for (uint8_t type : types) {
        xcb_key_press_event_t ev{};
        ev.response_type = type;
        ev.detail = code;
        ev.time = XCB_CURRENT_TIME;
        ev.root = s.root();
        ev.event = window;
        ev.child = XCB_NONE;
        ev.same_screen = 1;
        // The mask must fit the type, because the server delivers the event to clients that
        // selected it.
        uint32_t mask =
            type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
        // The 1 lets the event travel up: if nobody selected such keys on this window, it goes to
        // the nearest ancestor where somebody did.
        auto cookie =
            xcb_send_event_checked(s.c, 1, window, mask, reinterpret_cast<const char*>(&ev));
        if (auto error = reply(xcb_request_check(s.c, cookie))) return false;
    }
    return true;
}

}  // namespace

bool postKey(WindowHandle window, uint32_t keysym) {
    return postKeyEvents(window, keysym, {XCB_KEY_PRESS, XCB_KEY_RELEASE});
}

bool postKeyDown(WindowHandle window, uint32_t keysym) {
    return postKeyEvents(window, keysym, {XCB_KEY_PRESS});
}

bool postKeyUp(WindowHandle window, uint32_t keysym) {
    return postKeyEvents(window, keysym, {XCB_KEY_RELEASE});
}

bool postEscape(WindowHandle window) {
    return postKey(window, kEscapeKeysym);
}

bool postClick(WindowHandle window) {
    // windowRect() and postClickAt() each take the lock themselves, so no Session may be open
    // here. A window of 101 x 31 is clicked at 50,15.
    const auto rect = windowRect(window);
    if (!rect) return false;
    return postClickAt(window, {rect->width / 2, rect->height / 2});
}

bool postClickAt(WindowHandle window, Point point) {
    Session s;
    if (!s || window == 0) return false;
    // Gives the origin for the root coordinates and also shows that the window exists.
    auto rect = rectOf(s, window);
    if (!rect) return false;
    constexpr uint8_t kLeftButton = 1;
    // The X protocol carries event coordinates as signed 16-bit numbers.
    const int16_t x = int16_t(point.x), y = int16_t(point.y);
    for (uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
        xcb_button_press_event_t ev{};
        ev.response_type = type;
        ev.detail = kLeftButton;
        ev.time = XCB_CURRENT_TIME;
        ev.root = s.root();
        ev.event = window;
        ev.child = XCB_NONE;
        // A window at 300,200 clicked at 10,5 reports 310,205 on the root, so both pairs of
        // coordinates name the same spot.
        ev.root_x = int16_t(rect->left + x);
        ev.root_y = int16_t(rect->top + y);
        ev.event_x = x;
        ev.event_y = y;
        // The state describes the buttons as they were just before the event: none at the press,
        // the left one still down at the release.
        ev.state = type == XCB_BUTTON_RELEASE ? uint16_t(XCB_BUTTON_MASK_1) : 0;
        ev.same_screen = 1;
        // No event mask: the event goes to the program that made the window, whatever events
        // it selected.
        auto cookie = xcb_send_event_checked(s.c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                             reinterpret_cast<const char*>(&ev));
        if (auto error = reply(xcb_request_check(s.c, cookie))) return false;
    }
    return true;
}

namespace {

bool raise(const Session& s, xcb_window_t window) {
    // What is stacked among other programs' windows is the child of the root. Raising a framed
    // client itself would only change its place inside the frame.
    xcb_window_t top = topAncestor(s, window);
    if (top == 0) return false;
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    auto cookie = xcb_configure_window_checked(s.c, top, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    return !reply(xcb_request_check(s.c, cookie));
}

}  // namespace

bool bringToFront(WindowHandle window) {
    Session s;
    if (!s || window == 0) return false;
    return raise(s, window);
}

bool activate(WindowHandle window) {
    Session s;
    // The description serves as the existence test here, so a handle of a closed window ends
    // before anything is sent.
    if (!s || window == 0 || !describe(s, window)) return false;
    bool managed = windowManager(s);
    if (managed) {
        constexpr uint32_t kSourcePager = 2;  // a pager-like request, honoured without a timestamp
        sendClientMessage(
            s, s.root(), window, s.atom("_NET_ACTIVE_WINDOW"), {kSourcePager, XCB_CURRENT_TIME, 0},
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    }
    // Done also when a manager was asked. The outcome then no longer affects the result, but
    // without a manager both this and the focus step must succeed.
    bool raised = raise(s, window);
    auto focusCookie =
        xcb_set_input_focus_checked(s.c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    bool focused = !reply(xcb_request_check(s.c, focusCookie));
    // A minimized window cannot take the focus yet: the manager maps it on _NET_ACTIVE_WINDOW.
    return managed || (raised && focused);
}

bool maximize(WindowHandle window) {
    Session s;
    if (!s || window == 0 || !describe(s, window)) return false;
    if (windowManager(s)) {
        constexpr uint32_t kAdd = 1;
        // Both directions go in one message, so the manager can treat them as a single change. The
        // final 1 marks the sender as an ordinary application.
        bool sent = sendClientMessage(
            s, s.root(), window, s.atom("_NET_WM_STATE"),
            {kAdd, s.atom("_NET_WM_STATE_MAXIMIZED_VERT"), s.atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
             1},
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        // A window that is hidden or minimized would not appear from the state change alone, so it
        // is mapped too.
        xcb_map_window(s.c, window);
        // Mapping asks for no reply, so the request could stay in the output buffer after this
        // call; the flush sends it.
        xcb_flush(s.c);
        return sent;
    }
    auto rect = rectOf(s, window);
    if (!rect) return false;
    // The centre picks the monitor: a window at x 1900 with a width of 200 has its centre at 2000
    // and fills the second of two monitors 1920 wide. If the centre is on none, the primary
    // monitor is used.
    Point centre{rect->left + rect->width / 2, rect->top + rect->height / 2};
    Rect target = monitorsOf(s).front();
    for (const Rect& m : monitorsOf(s))
        if (m.contains(centre)) target = m;
    // The values must follow the order of the mask bits: x, y, width, height. A negative position
    // survives the cast, because the server reads it back as a signed number.
    const uint32_t values[] = {uint32_t(target.left), uint32_t(target.top), uint32_t(target.width),
                               uint32_t(target.height)};
    xcb_configure_window(s.c, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    // Waiting for this check also pushes the configure request out, which was sent before it and
    // is handled first.
    auto cookie = xcb_map_window_checked(s.c, window);
    return !reply(xcb_request_check(s.c, cookie));
}

bool minimize(WindowHandle window) {
    Session s;
    // Minimizing is carried out by the manager on request; with none running, nobody would act on
    // the message.
    if (!s || window == 0 || !windowManager(s)) return false;
    constexpr uint32_t kIconicState = 3;
    return sendClientMessage(
        s, s.root(), window, s.atom("WM_CHANGE_STATE"), {kIconicState},
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
}

std::vector<Rect> monitors() {
    Session s;
    if (!s) return {};
    return monitorsOf(s);
}

Rect primaryScreen() {
    auto list = monitors();
    // An empty list means that there is no display, since monitorsOf() itself gives at least one
    // rectangle.
    return list.empty() ? Rect{} : list.front();
}

Rect monitorAt(Point p) {
    auto list = monitors();
    if (list.empty()) return Rect{};
    // Squared distance to the nearest pixel, 0 inside. right() is the first column outside, hence
    // the 1: on a monitor 1920 wide, a point at x 1920 is one pixel away and not zero.
    auto distance = [&](const Rect& r) {
        long dx = p.x < r.left ? r.left - p.x : p.x >= r.right() ? p.x - r.right() + 1 : 0;
        long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom() ? p.y - r.bottom() + 1 : 0;
        return dx * dx + dy * dy;
    };
    // On a tie min_element keeps the earlier entry, so the primary monitor wins, also when
    // monitors overlap.
    return *std::min_element(list.begin(), list.end(), [&](const Rect& a, const Rect& b) {
        return distance(a) < distance(b);
    });
}

Rect boundingRect(const std::vector<Rect>& rects) {
    if (rects.empty()) return Rect{};
    // Starts from the first rectangle and not from 0, which would wrongly draw the origin into the
    // result.
    int left = rects[0].left, top = rects[0].top, right = rects[0].right(),
        bottom = rects[0].bottom();
    for (const Rect& r : rects) {
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    // Monitors of 1920 x 1080 at 0,0 and 1280 x 1024 at -1280,0 give left -1280, width 3200 and
    // height 1080.
    return Rect{left, top, right - left, bottom - top};
}

Rect desktopRect() {
    return boundingRect(monitors());
}

Rect workArea() {
    Rect primary;
    {
        Session s;
        if (!s) return Rect{};
        primary = monitorsOf(s).front();
        if (windowManager(s)) {
            auto area = propertyCardinals(s, s.root(), s.atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL);
            // The property holds four values for each virtual desktop: x, y, width and height. The
            // first four are used.
            if (area.size() >= 4) {
                // The work area spans all monitors; keep the part on the primary one.
                int left = std::max(primary.left, int(area[0]));
                int top = std::max(primary.top, int(area[1]));
                // With two monitors 1920 x 1080 side by side and a panel of 30 at the top, the
                // area 0,30 3840 x 1050 is cut to 0,30 1920 x 1050.
                int right = std::min(primary.right(), int(area[0] + area[2]));
                int bottom = std::min(primary.bottom(), int(area[1] + area[3]));
                // An area that does not touch the primary monitor would give a negative or empty
                // size, so the whole monitor is returned instead.
                if (right > left && bottom > top)
                    return Rect{left, top, right - left, bottom - top};
            }
        }
    }
    return primary;
}

std::optional<Point> cursorPos() {
    Session s;
    if (!s) return std::nullopt;
    auto r = reply(xcb_query_pointer_reply(s.c, xcb_query_pointer(s.c, s.root()), nullptr));
    if (!r) return std::nullopt;
    return Point{r->root_x, r->root_y};
}

bool setCursorPos(Point p) {
    Session s;
    if (!s) return false;
    // With no source window and a destination window given, the position is absolute in the root,
    // wherever the pointer was before.
    auto cookie =
        xcb_warp_pointer_checked(s.c, XCB_NONE, s.root(), 0, 0, 0, 0, int16_t(p.x), int16_t(p.y));
    return !reply(xcb_request_check(s.c, cookie));
}

std::optional<LockKeys> lockKeys() {
    Session s;
    if (!s) return std::nullopt;
    auto r = reply(xcb_get_keyboard_control_reply(s.c, xcb_get_keyboard_control(s.c), nullptr));
    if (!r) return std::nullopt;
    // Light n is bit n - 1 of the mask, so a mask of 3 means that caps and num are on and scroll
    // is off.
    return LockKeys{(r->led_mask & 1u) != 0, (r->led_mask & 2u) != 0, (r->led_mask & 4u) != 0};
}

bool setWindowClass(WindowHandle window, std::string_view instanceName,
                    std::string_view className) {
    Session s;
    if (!s || window == 0) return false;
    std::string value;
    // Both names need their terminating zero: "tformtoolbar" and "TFormToolBar" make 26 bytes.
    // parseWmClass() splits the value at the same zeros when it is read back.
    value.append(instanceName).push_back('\0');
    value.append(className).push_back('\0');
    auto cookie =
        xcb_change_property_checked(s.c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                                    XCB_ATOM_STRING, 8, uint32_t(value.size()), value.data());
    // The check waits until the server has handled the change, so a lookup by class made after
    // this call finds the new name.
    return !reply(xcb_request_check(s.c, cookie));
}

}  // namespace platform::desktop
