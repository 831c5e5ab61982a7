// SPDX-License-Identifier: GPL-3.0-or-later
// A minimal clipboard manager for the end-to-end tests: it owns CLIPBOARD_MANAGER and, when a
// program that ends asks it to save the clipboard (a conversion of CLIPBOARD_MANAGER to
// SAVE_TARGETS), takes the clipboard's text and serves it from then on. Prints "ready" once it
// owns the manager selection, and "saved" after each take-over.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Both are set at the start of main; the helpers below rely on the open connection.
xcb_connection_t* c = nullptr;
xcb_window_t window = 0;

// Looks an atom up by name and creates it if the server has none yet. It waits for the reply, so
// each call costs a round trip; no reply ends the program with code 2.
xcb_atom_t Atom(const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  if (!reply) std::exit(2);
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

// Blocks until an event of this type arrives and hands it to the caller, who must free it. Other
// events that come first are dropped. The mask removes the top bit, which the server sets on
// events sent by another client, as selection answers are. A lost connection ends the program with
// code 3.
xcb_generic_event_t* WaitFor(uint8_t type) {
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    if ((event->response_type & 0x7f) == type) return event;
    std::free(event);
  }
  std::exit(3);
}

// Answers a selection request. The request's fields are copied back so the requestor can match the
// answer to its question; XCB_NONE as property means refusal. The property must be written before
// this call, since the requestor may read it at once.
void Notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = property;
  xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&notify));
  xcb_flush(c);
}

}  // namespace

int main() {
  c = xcb_connect(nullptr, nullptr);
  // xcb_connect returns an object even when it fails, so the error has to be asked for.
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  // This window is never mapped; it exists to own the selections and to receive the converted text
  // as a property.
  window = xcb_generate_id(c);
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t manager = Atom("CLIPBOARD_MANAGER"), clipboard = Atom("CLIPBOARD"),
                   saveTargets = Atom("SAVE_TARGETS"), targets = Atom("TARGETS"),
                   utf8 = Atom("UTF8_STRING"), held = Atom("_ZUMBRELO_TEST_HELD");
  xcb_set_selection_owner(c, window, manager, XCB_CURRENT_TIME);
  // Setting the owner brings no reply, so asking who owns the selection is what confirms it.
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, manager), nullptr);
  if (!owner || owner->owner != window) return 1;
  std::free(owner);
  std::printf("ready\n");
  // Output to a pipe is buffered, and a test waiting for this line would not see it without the
  // flush.
  std::fflush(stdout);

  std::string text;
  bool serving = false;
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_SELECTION_REQUEST) {
      const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
      // Older clients may leave the property empty; the convention is then to use the target's
      // atom as its name.
      const xcb_atom_t property = request.property ? request.property : request.target;
      if (request.selection == manager && request.target == saveTargets) {
        // Take the text over from the program that owns the clipboard, then own it ourselves.
        xcb_convert_selection(c, window, clipboard, utf8, held, XCB_CURRENT_TIME);
        xcb_flush(c);
        auto* notify =
            reinterpret_cast<xcb_selection_notify_event_t*>(WaitFor(XCB_SELECTION_NOTIFY));
        // No property means that the owner refused the conversion or that the clipboard has no
        // owner.
        bool ok = notify->property != XCB_NONE;
        std::free(notify);
        if (ok) {
          // Reads and deletes the property in one request. The length counts 32-bit units, so 1 <<
          // 20 allows up to 4 MiB.
          xcb_get_property_reply_t* value = xcb_get_property_reply(
              c, xcb_get_property(c, 1, window, held, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
              nullptr);
          ok = value != nullptr;
          if (value) {
            text.assign(static_cast<const char*>(xcb_get_property_value(value)),
                        static_cast<std::size_t>(xcb_get_property_value_length(value)));
            std::free(value);
          }
        }
        if (ok) {
          // Ownership is taken after the text has arrived: done earlier, the conversion request
          // would come back to this program.
          xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
          serving = true;
        }
        // This answer tells the ending program how the save went, so it follows the take-over.
        Notify(request, ok ? property : XCB_NONE);
        std::printf(ok ? "saved\n" : "failed\n");
        std::fflush(stdout);
      } else if (request.selection == clipboard && serving && request.target == targets) {
        // A program that pastes usually asks for the list of formats first; text is offered as
        // UTF-8 alone.
        const xcb_atom_t list[] = {targets, utf8};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM,
                            32, 2, list);
        Notify(request, property);
      } else if (request.selection == clipboard && serving && request.target == utf8) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, utf8, 8,
                            static_cast<uint32_t>(text.size()), text.data());
        Notify(request, property);
      } else {
        // Requests that can't be met are refused explicitly, so the requestor is not left waiting.
        Notify(request, XCB_NONE);
      }
    } else if (type == XCB_SELECTION_CLEAR) {
      const auto* clear = reinterpret_cast<xcb_selection_clear_event_t*>(event);
      // Another program has copied something, so the held text is out of date and no longer
      // served.
      if (clear->selection == clipboard) serving = false;
    }
    std::free(event);
  }
  return 0;
}
