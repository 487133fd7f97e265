/*
 * Reads window properties straight from the X server, independently of Qt. Each public function
 * opens its own connection, turns a property name into an atom, fetches the 32-bit values and
 * closes the connection on return. A failed connection gives the same result as a missing
 * property: nothing, an empty set or false.
 */
#include "window_hints.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace meshview::testing {
namespace {

struct cConnection {
    cConnection() : c(xcb_connect(nullptr, nullptr)) {}
    // The destructor closes the connection, so a copy would close it twice; the helpers take it by
    // reference.
    ~cConnection() { xcb_disconnect(c); }
    bool Ok() const { return c && !xcb_connection_has_error(c); }
    xcb_connection_t* c;
};

xcb_atom_t Atom(cConnection& x, const char* name) {
    // The 0 lets the server create an unknown name, so a property nobody has set still gets an
    // atom and is simply not found later.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(x.c, 0, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(x.c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The property's 32-bit values; none when it is missing.
std::optional<std::vector<uint32_t>> Values(cConnection& x, uint32_t window, xcb_atom_t property) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(x.c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(x.c, cookie, nullptr), &std::free);
    // A missing property still brings a reply, with type none. Values of another width could not
    // be read as uint32_t.
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32) return std::nullopt;
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 20 bytes make 5 values. They are copied because the reply is freed
    // on return.
    return std::vector<uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

}  // namespace

std::optional<stMotifHints> MotifHintsOf(uint32_t window) {
    cConnection x;
    if (!x.Ok()) return std::nullopt;
    const auto values = Values(x, window, Atom(x, "_MOTIF_WM_HINTS"));
    // The first three values are the ones used; a shorter property is treated as missing.
    if (!values || values->size() < 3) return std::nullopt;
    return stMotifHints{(*values)[0], (*values)[1], (*values)[2]};
}

std::set<std::string> AllowedActionsOf(uint32_t window) {
    std::set<std::string> names;
    cConnection x;
    if (!x.Ok()) return names;
    const auto atoms = Values(x, window, Atom(x, "_NET_WM_ALLOWED_ACTIONS"));
    if (!atoms) return names;
    for (uint32_t atom : *atoms) {
        std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> reply(
            xcb_get_atom_name_reply(x.c, xcb_get_atom_name(x.c, atom), nullptr), &std::free);
        // The name in the reply has no terminating zero, so its length must be passed along.
        if (reply)
            names.emplace(xcb_get_atom_name_name(reply.get()),
                          size_t(xcb_get_atom_name_name_length(reply.get())));
    }
    return names;
}

bool WindowManagerRuns() {
    cConnection x;
    if (!x.Ok()) return false;
    // The root window of the first screen, where a running window manager announces itself with
    // the id of a window of its own.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
    const auto check = Values(x, root, Atom(x, "_NET_SUPPORTING_WM_CHECK"));
    return check && !check->empty() && (*check)[0] != 0;
}

}  // namespace meshview::testing
