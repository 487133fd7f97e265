// Top-level windows that come and go all the time, from a process of their own: a few are open
// at any moment, each destroyed soon after it was made. They have the class "TChurn" and the
// caption "Churn N". Runs until it is stopped or its display goes away.
//
//   window_churn

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

namespace {

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

}  // namespace

int main() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t netWmName = intern(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = intern(c, "UTF8_STRING");
    const xcb_atom_t netWmPid = intern(c, "_NET_WM_PID");
    const uint32_t pid = uint32_t(::getpid());
    static const char wmClass[] = "churn\0TChurn";  // with the final NUL: "churn\0TChurn\0"

    constexpr size_t kOpenAtOnce = 5;
    std::deque<xcb_window_t> open;
    for (unsigned n = 0;; ++n) {
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(20 + n % 300), 20, 80,
                          60, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_EVENT_MASK, &events);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass, wmClass);
        const std::string caption = "Churn " + std::to_string(n);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netWmName, utf8, 8,
                            uint32_t(caption.size()), caption.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(c, w);
        open.push_back(w);
        if (open.size() > kOpenAtOnce) {
            xcb_destroy_window(c, open.front());
            open.pop_front();
        }
        // Each window is shown before the next is made (under a window manager, once the
        // manager has taken it), so that the manager keeps up.
        xcb_flush(c);
        bool mapped = false;
        while (!mapped) {
            xcb_generic_event_t* event = xcb_wait_for_event(c);
            if (!event) return 0;  // the display is gone
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                mapped = reinterpret_cast<xcb_map_notify_event_t*>(event)->window == w;
            std::free(event);
        }
    }
    xcb_disconnect(c);
    return 0;
}
