// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/X11Glue.h"

#include <sys/stat.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QWidget>
#include <QWindow>

namespace zumbrelo {
namespace {

// Atoms live as long as the X server; each name costs one round trip per run.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  // The transparent comparator lets find() take a string_view, so a hit builds no std::string.
  static std::map<std::string, xcb_atom_t, std::less<>> cache;
  if (const auto found = cache.find(std::string_view(name)); found != cache.end())
    return found->second;
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
  // A failed reply isn't cached, so the next call for that name asks the server again.
  if (!reply) return XCB_ATOM_NONE;
  xcb_atom_t atom = reply->atom;
  free(reply);
  cache.emplace(name, atom);
  return atom;
}

// The root window of the first screen in the setup data. Messages to the window manager go to it,
// and _NET_SUPPORTED is read from it.
xcb_window_t Root(xcb_connection_t* c) {
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Reads a property that holds a list of atoms, at most 1024 of them. A failed request, an unset
// property and one of another type all give an empty list, so callers can't tell these apart.
std::vector<xcb_atom_t> AtomList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  std::vector<xcb_atom_t> atoms;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
  if (!reply) return atoms;
  if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The length comes in bytes and an atom takes 4: a value of 12 bytes gives 3 atoms.
    atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  free(reply);
  return atoms;
}

// Sends an EWMH request: the event names the window it is about but goes to the root, where the
// substructure masks make it reach the window manager. It is only queued here; the caller has to
// flush.
void SendToRoot(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type,
                std::array<uint32_t, 5> data) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  for (int i = 0; i < 5; ++i) event.data.data32[i] = data[static_cast<std::size_t>(i)];
  xcb_send_event(c, 0, Root(c),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
}

// The platform window's own id: after a re-creation the widget's cached id can be stale.
xcb_window_t NativeId(QWidget* window) {
  // The platform window is checked before winId() is called, because QWindow::winId() would create
  // one that doesn't exist yet. A window without one gives XCB_WINDOW_NONE, which callers treat as
  // nothing to do.
  QWindow* handle = window ? window->windowHandle() : nullptr;
  if (!handle || !handle->handle()) return XCB_WINDOW_NONE;
  return static_cast<xcb_window_t>(handle->winId());
}

// The clipboard manager's answer to a save request: a SelectionNotify to the window that asked,
// with the property named (saved) or none (refused).
class SaveAnswer : public QAbstractNativeEventFilter {
 public:
  SaveAnswer(xcb_window_t requestor, std::function<void()> saved)
      : requestor_(requestor), saved_(std::move(saved)) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client through SendEvent, which is how a
    // selection's owner answers. Without the mask the comparison would miss it.
    if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
    const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
    if (notify->requestor != requestor_) return false;
    if (notify->property != XCB_ATOM_NONE && saved_) saved_();
    // Qt doesn't see the event after this. A refusal is swallowed as well, without a call to
    // saved_.
    return true;
  }

 private:
  xcb_window_t requestor_;
  std::function<void()> saved_;
};

// Works on a borrowed connection, which it never closes and which may be null. xcb only queues
// requests, so the methods that send something flush at the end; otherwise the request could sit
// in the buffer until something else flushes it.
class X11Glue : public WindowGlue {
 public:
  explicit X11Glue(xcb_connection_t* connection) : connection_(connection) {}
  // The application holds only a plain pointer to the filter, so it is taken out before answer_ is
  // freed. Once a save has been requested, the application object must still exist when the glue
  // is destroyed.
  ~X11Glue() override {
    if (answer_) QCoreApplication::instance()->removeNativeEventFilter(answer_.get());
  }

  void RefreshWindowType(QWidget* window) override {
    if (!window || !window->testAttribute(Qt::WA_X11NetWmWindowTypeUtility)) return;
    // Off and on again gives Qt the attribute change that makes it write the type. Windows without
    // the utility attribute have been left alone above.
    window->setAttribute(Qt::WA_X11NetWmWindowTypeUtility, false);
    window->setAttribute(Qt::WA_X11NetWmWindowTypeUtility, true);
  }

  // Changes only the property on the server. Qt's attributes don't learn of it, so a native window
  // that is created anew needs the call again.
  void SetNormalWindowType(QWidget* window) override {
    xcb_connection_t* c = connection_;
    const xcb_window_t id = NativeId(window);
    if (!c || !id) return;
    const xcb_atom_t normal = Atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                        32, 1, &normal);
    xcb_flush(c);
  }

  // Reads the state list from the server on each call, so it reflects what the window manager has
  // set. No connection, no native window or an unreadable property count as not skipped.
  bool SkipsTaskbar(QWidget* window) override {
    xcb_connection_t* c = connection_;
    const xcb_window_t id = NativeId(window);
    if (!c || !id) return false;
    const std::vector<xcb_atom_t> atoms = AtomList(c, id, Atom(c, "_NET_WM_STATE"));
    return std::find(atoms.begin(), atoms.end(), Atom(c, "_NET_WM_STATE_SKIP_TASKBAR")) !=
           atoms.end();
  }

  void SetSkipTaskbar(QWidget* window, bool skip) override {
    xcb_connection_t* c = connection_;
    // The platform window's own id: after a re-creation the widget's cached id can be stale.
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!c || !handle || !handle->handle()) return;
    const auto id = static_cast<xcb_window_t>(handle->winId());
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    // The message's values are 1 to add or 0 to remove, the state's atom, no second atom, and 1
    // for a request from an ordinary application.
    if (window->isVisible()) {
      // While mapped the window manager owns the property; ask it.
      SendToRoot(c, id, state, {skip ? 1u : 0u, skipTaskbar, 0u, 1u, 0u});
    } else {
      // The other states in the list have to survive, so it is read, changed and written back
      // whole. Erasing first keeps the atom from being listed twice: {A, skip} stays {A, skip}
      // when skip is true and becomes {A} when it is false.
      std::vector<xcb_atom_t> atoms = AtomList(c, id, state);
      std::erase(atoms, skipTaskbar);
      if (skip) atoms.push_back(skipTaskbar);
      if (atoms.empty())
        xcb_delete_property(c, id, state);
      else
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.data());
    }
    xcb_flush(c);
  }

  std::optional<QMargins> RequestFrameExtents(QWidget* window) override {
    xcb_connection_t* c = connection_;
    if (!c || !window) return std::nullopt;
    // Unlike NativeId, QWidget::winId() creates the native window when there is none yet, so the
    // question can be asked before the window is first shown.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    // A window manager that doesn't list the request wouldn't answer it, and the loop below would
    // block the caller for the whole 300 ms.
    const std::vector<xcb_atom_t> supported = AtomList(c, Root(c), Atom(c, "_NET_SUPPORTED"));
    if (std::find(supported.begin(), supported.end(), request) == supported.end())
      return std::nullopt;
    SendToRoot(c, id, request, {0u, 0u, 0u, 0u, 0u});
    xcb_flush(c);
    // The window manager answers by setting the property, usually within a millisecond or two:
    // a bounded wait, asking every 100 µs for the first 5 ms and less often after that.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(300);
    std::chrono::microseconds pause(100);
    while (std::chrono::steady_clock::now() < deadline) {
      xcb_get_property_reply_t* reply = xcb_get_property_reply(
          c, xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
      if (reply) {
        std::optional<QMargins> result;
        // Four values of 4 bytes make 16. A property that isn't set yet has another length, which
        // means no answer so far and another round.
        if (reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
          // The property's order differs from the constructor's, which is left, top, right,
          // bottom, so the middle two change places: {1, 2, 30, 4} becomes QMargins(1, 30, 2, 4).
          const auto* d = static_cast<const uint32_t*>(xcb_get_property_value(reply));
          // left, right, top, bottom
          result = QMargins(static_cast<int>(d[0]), static_cast<int>(d[2]), static_cast<int>(d[1]),
                            static_cast<int>(d[3]));
        }
        free(reply);
        if (result) return result;
      }
      std::this_thread::sleep_for(pause);
      // After 5 ms the pause doubles each round: 200, 400, 800 and so on to 6400 µs, then stays at
      // 8000. The deadline is tested only between rounds, so the wait can run over by one pause
      // and one round trip.
      if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(5))
        pause = std::min(pause * 2, std::chrono::microseconds(8000));
    }
    return std::nullopt;
  }

  // Replaces the property with the text's UTF-8 bytes. The size is counted in bytes and leaves out
  // a closing zero. Without a native window nothing is written, so the call belongs after its
  // creation.
  void SetTextProperty(QWidget* window, const char* name, const QString& text) override {
    xcb_connection_t* c = connection_;
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!c || !handle || !handle->handle()) return;
    const QByteArray utf8 = text.toUtf8();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(handle->winId()),
                        Atom(c, name), Atom(c, "UTF8_STRING"), 8,
                        static_cast<uint32_t>(utf8.size()), utf8.constData());
    xcb_flush(c);
  }

  // Writes the launch id on the window before asking for the focus, so that the id is there when
  // the window manager handles the request. Without a native window it falls back to Activate at
  // once.
  void ActivateForLaunch(QWidget* window, const QByteArray& startupId,
                         std::optional<std::uint32_t> launchTime) override {
    xcb_connection_t* c = connection_;
    const xcb_window_t id = NativeId(window);
    if (!c || !id) {
      Activate(window);
      return;
    }
    // The window answers this launch: a window manager that tracks launches matches the two.
    if (!startupId.isEmpty())
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, Atom(c, "_NET_STARTUP_ID"),
                          Atom(c, "UTF8_STRING"), 8, static_cast<uint32_t>(startupId.size()),
                          startupId.constData());
    const xcb_atom_t activeWindow = Atom(c, "_NET_ACTIVE_WINDOW");
    const std::vector<xcb_atom_t> supported = AtomList(c, Root(c), Atom(c, "_NET_SUPPORTED"));
    // The direct request needs both a launch time and a window manager that lists it. Otherwise
    // Qt's activation is used, after a flush that sends the id written above.
    if (!launchTime ||
        std::find(supported.begin(), supported.end(), activeWindow) == supported.end()) {
      xcb_flush(c);
      Activate(window);
      return;
    }
    // Qt's own request carries the time of the last event this copy saw; the user's launch came
    // later, and a window manager that prevents focus stealing judges the request by its time.
    window->raise();
    // The request also names this application's active window, or XCB_WINDOW_NONE when it has
    // none.
    const xcb_window_t focused = NativeId(QApplication::activeWindow());
    SendToRoot(c, id, activeWindow, {1u, *launchTime, focused, 0u, 0u});
    xcb_flush(c);
  }

  void EndStartup(const QByteArray& startupId) override {
    xcb_connection_t* c = connection_;
    if (!c || startupId.isEmpty()) return;
    // The ids that reach here hold nothing that the message's values would have to quote.
    QByteArray message = QByteArrayLiteral("remove: ID=") + startupId;
    // The zero is part of the message: it tells receivers where the text ends. The appended byte
    // counts in size(), so the loop below sends it too.
    message.append('\0');
    // Receivers put a message together by the window that sent it: one made for the message.
    const xcb_window_t sender = xcb_generate_id(c);
    // Never mapped: only its id matters, so an input-only window of one pixel is enough.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, sender, Root(c), -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = sender;
    event.type = Atom(c, "_NET_STARTUP_INFO_BEGIN");
    // An event carries 20 bytes. With an id of 30 bytes the message has 11 + 30 + 1 = 42, sent as
    // 20, 20 and 2. The first event has the BEGIN type, and the end of the loop body switches the
    // type for those that follow.
    for (qsizetype at = 0; at < message.size(); at += 20) {
      // Clears the previous piece, so a short last piece is followed by zeros and not by old text.
      std::memset(event.data.data8, 0, sizeof event.data.data8);
      std::memcpy(event.data.data8, message.constData() + at,
                  static_cast<std::size_t>(std::min<qsizetype>(20, message.size() - at)));
      xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_PROPERTY_CHANGE,
                     reinterpret_cast<const char*>(&event));
      event.type = Atom(c, "_NET_STARTUP_INFO");
    }
    // The server handles requests in order, so the window goes only after all pieces have been
    // sent.
    xcb_destroy_window(c, sender);
    xcb_flush(c);
  }

  // A clipboard manager shows its presence by owning the CLIPBOARD_MANAGER selection; no owner, or
  // no reply, means none.
  bool ClipboardManagerPresent() override {
    xcb_connection_t* c = connection_;
    if (!c) return false;
    const xcb_atom_t manager = Atom(c, "CLIPBOARD_MANAGER");
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, manager), nullptr);
    if (!reply) return false;
    const bool present = reply->owner != XCB_WINDOW_NONE;
    free(reply);
    return present;
  }

  bool HandOverClipboard(const std::function<void()>& saved) override {
    xcb_connection_t* c = connection_;
    // answer_ stays set after the first request, so one glue makes one such request and later
    // calls return false without calling `saved`.
    if (!c || answer_ || !ClipboardManagerPresent()) return false;
    // A window of its own asks, so the answer is told apart from Qt's clipboard traffic.
    const xcb_window_t requestor = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, requestor, Root(c), -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The filter is in place before the request goes out, so the answer can't slip past it. The
    // requesting window is left alive because the answer is addressed to it.
    answer_ = std::make_unique<SaveAnswer>(requestor, saved);
    QCoreApplication::instance()->installNativeEventFilter(answer_.get());
    xcb_convert_selection(c, requestor, Atom(c, "CLIPBOARD_MANAGER"), Atom(c, "SAVE_TARGETS"),
                          Atom(c, "_ZUMBRELO_SAVE_TARGETS"), XCB_CURRENT_TIME);
    xcb_flush(c);
    return true;
  }

 private:
  xcb_connection_t* connection_;
  std::unique_ptr<SaveAnswer> answer_;
};

}  // namespace

// Needs an existing application object. On a platform other than xcb the native interface is null,
// and so is the connection.
std::unique_ptr<WindowGlue> MakeX11Glue() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  // Without a connection the glue has nothing to talk to; every request then does nothing.
  return std::make_unique<X11Glue>(connection);
}

std::string X11DisplayProblem(const std::string& displayName) {
  if (displayName.empty()) return "DISPLAY is not set";
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(displayName.c_str(), &screen);
  // xcb_connect returns an object even when it fails, so the error is asked of that object, which
  // has to be released in either case. The code is read first because xcb_disconnect frees it.
  const int error = xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  switch (error) {
    case 0: return {};
    case XCB_CONN_CLOSED_PARSE_ERR: return "not a display name";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "no such screen on that server";
    case XCB_CONN_ERROR: {
      // A local display ":N" lives behind the socket /tmp/.X11-unix/XN.
      if (displayName.front() == ':') {
        // Cuts the number out between the colon and the screen: ":1.0" gives "1". In ":0" there is
        // no dot, the count becomes huge, and substr stops at the end with "0".
        const std::string number = displayName.substr(1, displayName.find('.') - 1);
        struct stat st;
        if (::stat(("/tmp/.X11-unix/X" + number).c_str(), &st) != 0)
          return "no X server runs there";
      }
      return "the X server refused the connection (not running, or no authorisation)";
    }
    default: return "the connection failed (xcb error " + std::to_string(error) + ")";
  }
}

}  // namespace zumbrelo
