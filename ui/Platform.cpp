/*
 * Connects the UI to what lies outside its widgets: CP932 text, message boxes, the application
 * title, fonts and the X server. An error caught by Guarded passes through ShowDefaultError to
 * MsgBox, which hands it to the installed hook or opens a real box. Hook, title and title window
 * are function-local statics, so title and window may be set in either order. The X11 functions
 * take their connection from Connection and do nothing, or report failure, when it is null.
 */
#include "ui/Platform.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "settings/Cp932.h"
#include "settings/SettingsFile.h"

namespace zumbrelo {

QString FromSjis(const std::string& cp932) {
  return QString::fromStdString(Cp932ToUtf8(cp932));
}

std::string ToSjis(const QString& text) {
  return Utf8ToCp932(text.toStdString());
}

namespace {

MsgBoxHook& Hook() {
  static MsgBoxHook hook;
  return hook;
}

QString& TitleText() {
  static QString title = QStringLiteral("Zumbrelo");
  return title;
}

QPointer<QWidget>& TitleWindow() {
  static QPointer<QWidget> window;
  return window;
}

void SetUtf8Property(QWidget* window, const char* name, const QString& text);

}  // namespace

// An empty hook brings the real box back, since MsgBox tests it before calling.
void SetMsgBoxHook(MsgBoxHook hook) {
  Hook() = std::move(hook);
}

void MsgBox(const QString& text, char kind, const QString& caption) {
  if (Hook()) {
    Hook()(text, kind, caption);
    return;
  }
  QMessageBox::Icon icon = kind == 'e'   ? QMessageBox::Critical
                           : kind == 'i' ? QMessageBox::Information
                                         : QMessageBox::NoIcon;
  QMessageBox box(icon, caption, text, QMessageBox::Ok);
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // Called for its side effect: it creates the native window, without which SetUtf8Property would
  // find no handle and return. The property is thus set before the box appears.
  box.winId();
  // The text as a window property so scripts can read what the user was told.
  SetUtf8Property(&box, "_ZUMBRELO_MESSAGE", text);
  box.show();
  box.raise();
  box.activateWindow();
  box.exec();
}

// "Cannot open" ends in a letter, which sorts after the period, and gains one; "Failed!" stays,
// because "!" sorts before it. Empty text is returned as it is.
QString DefaultErrorText(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

void ShowDefaultError(const QString& message) {
  MsgBox(DefaultErrorText(message), 'e', ApplicationTitle());
}

// Handlers are tried in order, so the one for SettingsError stands before the general one: its
// text needs decoding from CP932, while other exceptions are read in the local encoding.
bool Guarded(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const SettingsError& e) {
    // The settings code keeps its texts, the file system's included, as CP932.
    ShowDefaultError(FromSjis(e.what()));
  } catch (const std::exception& e) {
    ShowDefaultError(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowDefaultError(QStringLiteral("Unknown error"));
  }
  return false;
}

QString ApplicationTitle() {
  return TitleText();
}

// The title is stored even while there is no window; SetTitleWindow applies it later.
void SetApplicationTitle(const QString& title) {
  TitleText() = title;
  if (QWidget* window = TitleWindow()) {
    // Qt reads "[*]" in a title as the place of the modified mark and drops it; doubled it
    // stands for itself.
    QString shown = title;
    // "a[*]b" is passed on as "a[*][*]b" and displayed as "a[*]b".
    shown.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    window->setWindowTitle(shown);
    window->setWindowIconText(shown);
  }
}

// The window is held by a QPointer, which turns null when the window is destroyed, so a later
// title change can't reach a dead widget.
void SetTitleWindow(QWidget* window) {
  TitleWindow() = window;
  if (window) SetApplicationTitle(TitleText());
}

// The result must fit one char, so only a single printable ASCII character is taken from the
// locale. A comma is returned as it is; the Arabic separator U+066B falls back to the period.
char DecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  if (point.size() == 1 && point.front().unicode() > 0x20 && point.front().unicode() < 0x7F)
    return static_cast<char>(point.front().unicode());
  return '.';
}

namespace {

// The preferred family is listed only if present; the second is always listed, so the list is
// never empty. The size is in pixels, independent of the screen's DPI.
QFont MakeFont(const QString& named, const QString& installed, int pixels) {
  QStringList families;
  if (QFontDatabase::hasFamily(named)) families << named;
  families << installed;
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

// Built on the first call, which needs the application object to exist because the font database
// is consulted.
const QFont& ProportionalFont() {
  static const QFont font =
      MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), 12);
  return font;
}

const QFont& FixedFont() {
  static const QFont font = [] {
    QFont f = MakeFont(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"), 13);
    f.setFixedPitch(true);
    f.setStyleHint(QFont::Monospace);
    return f;
  }();
  return font;
}

// The label grows but never shrinks below its design: with 80 designed, a text of 95 pixels gives
// 95 and one of 40 gives 80.
void FitLabelWidth(QLabel* label, int designedWidth) {
  label->resize(std::max(designedWidth, label->fontMetrics().horizontalAdvance(label->text())),
                label->height());
}

// --- X11 glue ---

namespace {

// Qt owns the connection; callers must not close it.
xcb_connection_t* Connection() {
  if (!IsX11()) return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// Atoms live as long as the X server; each name costs one round trip per run.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  static std::map<std::string, xcb_atom_t, std::less<>> cache;
  if (const auto found = cache.find(std::string_view(name)); found != cache.end())
    return found->second;
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
  // A failed request isn't cached, so the next call asks again.
  if (!reply) return XCB_ATOM_NONE;
  xcb_atom_t atom = reply->atom;
  free(reply);
  cache.emplace(name, atom);
  return atom;
}

xcb_window_t Root(xcb_connection_t* c) {
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

std::vector<xcb_atom_t> AtomList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  std::vector<xcb_atom_t> atoms;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
  if (!reply) return atoms;
  // The length is in bytes: 12 bytes hold 3 atoms. A missing property or one of another type
  // leaves the list empty.
  if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  free(reply);
  return atoms;
}

// The window manager listens on the root window with these event masks, so that is where requests
// about a window go. The event is only queued here; callers flush.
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

// A UTF8_STRING property on a top-level window's native window (X11 only).
void SetUtf8Property(QWidget* window, const char* name, const QString& text) {
  xcb_connection_t* c = Connection();
  QWindow* handle = window ? window->windowHandle() : nullptr;
  if (!c || !handle || !handle->handle()) return;
  const QByteArray utf8 = text.toUtf8();
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(handle->winId()),
                      Atom(c, name), Atom(c, "UTF8_STRING"), 8, static_cast<uint32_t>(utf8.size()),
                      utf8.constData());
  xcb_flush(c);
}

}  // namespace

bool IsX11() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

void SetSkipTaskbar(QWidget* window, bool skip) {
  xcb_connection_t* c = Connection();
  // The platform window's own id: after a re-creation the widget's cached id can be stale.
  QWindow* handle = window ? window->windowHandle() : nullptr;
  if (!c || !handle || !handle->handle()) return;
  const auto id = static_cast<xcb_window_t>(handle->winId());
  const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
  const xcb_atom_t skipTaskbar = Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
  if (window->isVisible()) {
    // While mapped the window manager owns the property; ask it.
    SendToRoot(c, id, state, {skip ? 1u : 0u, skipTaskbar, 0u, 1u, 0u});
  } else {
    // Before mapping, the list is edited directly and its other states are kept. Erasing first
    // prevents a duplicate when the atom is already there.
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

std::optional<QMargins> RequestFrameExtents(QWidget* window) {
  xcb_connection_t* c = Connection();
  if (!c || !window) return std::nullopt;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
  const std::vector<xcb_atom_t> supported = AtomList(c, Root(c), Atom(c, "_NET_SUPPORTED"));
  // Without this check, a window manager that doesn't know the request would cost the whole wait.
  if (std::find(supported.begin(), supported.end(), request) == supported.end())
    return std::nullopt;
  SendToRoot(c, id, request, {0u, 0u, 0u, 0u, 0u});
  xcb_flush(c);
  // The window manager answers by setting the property; a short bounded wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < deadline) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (reply) {
      std::optional<QMargins> result;
      // Four 32-bit values make 16 bytes; anything else counts as no answer yet. QMargins takes
      // left, top, right, bottom, so 1, 2, 24, 3 becomes (1, 24, 2, 3).
      if (reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* d = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // left, right, top, bottom
        result = QMargins(static_cast<int>(d[0]), static_cast<int>(d[2]), static_cast<int>(d[1]),
                          static_cast<int>(d[3]));
      }
      free(reply);
      if (result) return result;
    }
    // This blocks the calling thread, the event loop included if called from there.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

// A running clipboard manager owns this selection, so having an owner is the test. No X11
// connection or no reply counts as absent.
bool ClipboardManagerPresent() {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  const xcb_atom_t manager = Atom(c, "CLIPBOARD_MANAGER");
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, manager), nullptr);
  if (!reply) return false;
  const bool present = reply->owner != XCB_WINDOW_NONE;
  free(reply);
  return present;
}

}  // namespace zumbrelo
