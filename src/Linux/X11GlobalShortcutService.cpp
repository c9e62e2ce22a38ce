/*
 * Registers global hot keys as passive X key grabs on the root window, and turns matching
 * root-window key presses into handler calls. registerHotKey turns Qt modifiers into X modifier
 * bits through modifierMasks, grabs each lock-key variant from variants, and records a Grab.
 * unregisterHotKey and the destructor release grabs through ungrab. m_lockMasks is set at each
 * registration and shared by ungrab and nativeEventFilter, which use it to strip the Caps Lock and
 * Num Lock bits. nativeEventFilter does nothing until installHandler succeeds, and removeHandler
 * detaches the filter and forgets held keys.
 */
#include "X11GlobalShortcutService.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace pindory {

namespace {

// Keysyms looked up in the server's modifier mapping to find which ModN bit each key sits on; only
// the left Alt and left Super keys are looked up.
constexpr quint32 keysymNumLock = 0xff7f;
constexpr quint32 keysymAltL = 0xffe9;
constexpr quint32 keysymSuperL = 0xffeb;
// The eight modifier bits of a key event's state (Shift, Lock, Control, Mod1...Mod5).
constexpr quint16 modifierBits = 0xff;

// Qt's own X connection, or nullptr off X11 or before a QGuiApplication exists; the service shares
// this connection rather than opening one.
xcb_connection_t* applicationConnection()
{
    auto* application = qGuiApp;
    if (!application) {
        return nullptr;
    }
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

X11GlobalShortcutService::X11GlobalShortcutService()
    : X11GlobalShortcutService(applicationConnection())
{
}

X11GlobalShortcutService::X11GlobalShortcutService(xcb_connection_t* connection)
    : m_connection(connection)
{
    // Only the first screen's root is used. A broken connection or a setup with no screens leaves
    // m_root at 0, which then clears m_connection, so every later call sees the service as off
    // X11.
    if (m_connection && xcb_connection_has_error(m_connection) == 0) {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const xcb_screen_iterator_t roots = xcb_setup_roots_iterator(setup);
        if (roots.rem > 0) {
            m_root = roots.data->root;
        }
    }
    if (m_root == 0) {
        m_connection = nullptr;
    }
}

X11GlobalShortcutService::~X11GlobalShortcutService()
{
    if (!QCoreApplication::instance()) {
        // The application and its connection are gone, and the server dropped
        // the grabs with the connection.
        return;
    }
    // Copied because unregisterHotKey erases from m_grabs while this loop walks the list.
    const std::vector<Grab> grabs = m_grabs;
    for (const Grab& grab : grabs) {
        unregisterHotKey(grab.registration);
    }
    removeHandler();
}

bool X11GlobalShortcutService::installHandler(Handler handler)
{
    // Fails without a connection or an application object, and any earlier handler then stays in
    // place.
    if (!m_connection || !QCoreApplication::instance()) {
        return false;
    }
    m_handler = std::move(handler);
    // The filter is installed once; a second installHandler only replaces the handler.
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    return true;
}

void X11GlobalShortcutService::removeHandler()
{
    m_handler = nullptr;
    // Held keys are forgotten, so a key still down counts as a fresh press for a later handler.
    m_heldKeys.clear();
    if (m_filterInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    m_filterInstalled = false;
}

// Asks the server which ModN bit carries left Alt, left Super and Num Lock by matching each key's
// keycodes against the eight rows of the modifier mapping; every call makes round trips to the
// server.
X11GlobalShortcutService::ModifierMasks X11GlobalShortcutService::modifierMasks()
{
    ModifierMasks masks;
    std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t*)> symbols(
        xcb_key_symbols_alloc(m_connection), xcb_key_symbols_free);
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, void (*)(void*)> mapping(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr), std::free);
    if (symbols && mapping) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        auto maskOf = [&](quint32 keysym) -> quint16 {
            std::unique_ptr<xcb_keycode_t, void (*)(void*)> wanted(
                xcb_key_symbols_get_keycode(symbols.get(), keysym), std::free);
            if (!wanted) {
                return 0;
            }
            for (int modifier = 0; modifier < 8; ++modifier) {
                for (int i = 0; i < perModifier; ++i) {
                    // Row r of the mapping lists keycodes_per_modifier keycodes bound to modifier
                    // bit r, with zero in unused slots. For example, with 2 per row, Mod1 (row 3)
                    // is codes[6] and codes[7], and a match there returns 1 << 3 = 8.
                    const xcb_keycode_t code = codes[modifier * perModifier + i];
                    // The keycode list from xcb_key_symbols_get_keycode ends with XCB_NO_SYMBOL,
                    // and empty mapping slots (code 0) skip the inner loop.
                    for (const xcb_keycode_t* w = wanted.get(); code != 0 && *w != XCB_NO_SYMBOL; ++w) {
                        if (*w == code) {
                            return static_cast<quint16>(1u << modifier);
                        }
                    }
                }
            }
            return 0;
        };
        masks.alt = maskOf(keysymAltL);
        masks.meta = maskOf(keysymSuperL);
        masks.numLock = maskOf(keysymNumLock);
    }
    // When no key maps to Alt or Super, Mod1 and Mod4 are taken. Num Lock gets no default and
    // stays 0, which drops its two variants.
    if (masks.alt == 0) {
        masks.alt = XCB_MOD_MASK_1;
    }
    if (masks.meta == 0) {
        masks.meta = XCB_MOD_MASK_4;
    }
    return masks;
}

QList<quint16> X11GlobalShortcutService::variants(quint16 modifiers, const ModifierMasks& masks) const
{
    // With Num Lock on Mod2 (16) and Ctrl alone (4), this yields 4, 6, 20 and 22: the combination
    // with neither lock, with Caps Lock, with Num Lock, and with both.
    QList<quint16> result { modifiers, static_cast<quint16>(modifiers | XCB_MOD_MASK_LOCK) };
    if (masks.numLock != 0) {
        result.append(static_cast<quint16>(modifiers | masks.numLock));
        result.append(static_cast<quint16>(modifiers | masks.numLock | XCB_MOD_MASK_LOCK));
    }
    return result;
}

std::optional<GlobalShortcutService::Registration> X11GlobalShortcutService::registerHotKey(
    quint32 id, quint32 keyCode, Qt::KeyboardModifiers modifiers)
{
    const quint32 xCode = xKeyCode(keyCode);
    // X key codes are one byte, so a Linux code above 247 (above 255 after the offset of 8) cannot
    // be grabbed.
    if (!m_connection || xCode > 255) {
        return std::nullopt;
    }
    // Masks are read again at every registration, and m_lockMasks follows the latest reading.
    const ModifierMasks masks = modifierMasks();
    m_lockMasks = static_cast<quint16>(XCB_MOD_MASK_LOCK | masks.numLock);
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier) {
        mask |= XCB_MOD_MASK_SHIFT;
    }
    if (modifiers & Qt::ControlModifier) {
        mask |= XCB_MOD_MASK_CONTROL;
    }
    if (modifiers & Qt::AltModifier) {
        mask |= masks.alt;
    }
    if (modifiers & Qt::MetaModifier) {
        mask |= masks.meta;
    }
    // The registration number is only consumed on success, so a refused registration leaves it for
    // the next attempt.
    const Grab grab { m_nextRegistration, id, static_cast<quint8>(xCode), mask };

    QList<xcb_void_cookie_t> cookies;
    for (const quint16 variant : variants(mask, masks)) {
        // Checked requests let each refusal come back as an error below rather than as an
        // asynchronous error event.
        cookies.append(xcb_grab_key_checked(
            m_connection, 1, m_root, variant, grab.keyCode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool refused = false;
    // Every cookie is checked, even after a refusal, so that each error reply is collected and
    // freed.
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            refused = true;
            std::free(error);
        }
    }
    if (refused) {
        // Only our own grabs are released; another client's grab stays.
        ungrab(grab);
        return std::nullopt;
    }
    xcb_flush(m_connection);
    ++m_nextRegistration;
    m_grabs.push_back(grab);
    return grab.registration;
}

void X11GlobalShortcutService::ungrab(const Grab& grab)
{
    ModifierMasks masks;
    // Only the Num Lock bit is rebuilt from m_lockMasks; alt and meta play no part in variants.
    masks.numLock = static_cast<quint16>(m_lockMasks & ~XCB_MOD_MASK_LOCK);
    for (const quint16 variant : variants(grab.modifiers, masks)) {
        xcb_ungrab_key(m_connection, grab.keyCode, m_root, variant);
    }
    xcb_flush(m_connection);
}

void X11GlobalShortcutService::unregisterHotKey(Registration registration)
{
    // An unknown or already removed registration is ignored.
    for (auto it = m_grabs.begin(); it != m_grabs.end(); ++it) {
        if (it->registration == registration) {
            const Grab grab = *it;
            m_grabs.erase(it);
            ungrab(grab);
            return;
        }
    }
}

bool X11GlobalShortcutService::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // Only xcb events are looked at, and none while no handler is set; every event except a
    // matched press passes on to Qt.
    if (!m_handler || eventType != "xcb_generic_event_t" || !message) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks events that another client sent, so masking it lets such events match
    // like real ones.
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_KEY_RELEASE) {
        // Whichever window it reaches: the key is up again (or auto-repeat
        // sends a release that a press at the same time follows).
        const auto* release = static_cast<const xcb_key_release_event_t*>(message);
        // Only releases of keys whose press was taken are recorded. For example, a release of key
        // 38 at time 5000 followed by a press of 38 at 5000 is treated as an auto-repeat pair.
        if (m_heldKeys.removeAll(release->detail) > 0) {
            m_releasedKey = release->detail;
            m_releaseTime = release->time;
        }
        return false;
    }
    if (type != XCB_KEY_PRESS) {
        return false;
    }
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    // Grabbed presses are reported on the root window; presses in the application's own windows
    // are left to Qt.
    if (press->event != m_root) {
        return false;
    }
    // Lock and mouse-button bits are masked off, so the state compares to the exact modifiers
    // grabbed: Ctrl with Caps Lock gives state 6, which becomes 4.
    const quint16 state = static_cast<quint16>(press->state & modifierBits & ~m_lockMasks);
    for (const Grab& grab : m_grabs) {
        if (grab.keyCode == press->detail && grab.modifiers == state) {
            const bool repeat = m_heldKeys.contains(press->detail)
                || (press->detail == m_releasedKey && press->time == m_releaseTime);
            if (!m_heldKeys.contains(press->detail)) {
                m_heldKeys.append(press->detail);
            }
            // A repeat is swallowed, so the auto-repeat press does not reach Qt either.
            if (repeat) {
                return true;
            }
            // Copied: the handler may change the grabs.
            const Handler handler = m_handler;
            // The handler's answer decides whether Qt also sees the press.
            return handler(grab.id);
        }
    }
    return false;
}

} // namespace pindory
