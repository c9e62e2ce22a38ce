// Calls the objects the program exports on the session bus, and the readers
// of the desktop portal's signals, with D-Bus messages generated from the
// fuzzer's input: any signature, any values, always a well-formed message.
// The messages go over a real socket to a peer connection of QtDBus, so that
// they are read as they are when another program sends them.
//
// Input: one byte choosing the method, one byte giving the length of the
// signature, the signature (a message with an invalid one is skipped), then
// the bytes the values are made of (zeros once they run out).
//
// Besides crashes, it checks that nothing but a well-formed Event or
// EventGroup runs a row of the menu.

#include "DBusMenuExporter.h"
#include "PortalGlobalShortcutService.h"
#include "StatusNotifierItem.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <vector>

using namespace pindory;

namespace {

// One method or signal to call, kept as the object path, interface and member that become header
// fields 1, 2 and 3 of the message.
struct Target {
    const char* path;
    const char* interface;
    const char* member;
};

// The methods and signals called, chosen by the input's first byte.
constexpr Target targets[] = {
    { "/MenuBar", "com.canonical.dbusmenu", "GetLayout" },
    { "/MenuBar", "com.canonical.dbusmenu", "GetGroupProperties" },
    { "/MenuBar", "com.canonical.dbusmenu", "GetProperty" },
    { "/MenuBar", "com.canonical.dbusmenu", "Event" },
    { "/MenuBar", "com.canonical.dbusmenu", "EventGroup" },
    { "/MenuBar", "com.canonical.dbusmenu", "AboutToShow" },
    { "/MenuBar", "com.canonical.dbusmenu", "AboutToShowGroup" },
    { "/MenuBar", "org.freedesktop.DBus.Properties", "Get" },
    { "/MenuBar", "org.freedesktop.DBus.Properties", "GetAll" },
    { "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate" },
    { "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ContextMenu" },
    { "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Scroll" },
    { "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get" },
    { "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "GetAll" },
    { "/portal", "org.freedesktop.portal.Request", "Response" },
    { "/portal", "org.freedesktop.portal.GlobalShortcuts", "Activated" },
};
// Sixteen entries, and the first input byte is taken modulo this count; a first byte of 17, for
// example, selects entry 1, GetGroupProperties on /MenuBar.
constexpr std::size_t targetCount = sizeof(targets) / sizeof(targets[0]);

// The bytes the values are made of.
class Input {
public:
    // Keeps the pointer without copying, so the fuzzer's buffer must outlive the reader; reading
    // starts at m_at zero.
    Input(const uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    // Past the end it returns zero and stops advancing, so a short input still yields a complete
    // body, padded out with zero values.
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Assembles n bytes little endian: with n = 2 and bytes 0x34 then 0x12 the result is 0x1234. n
    // must stay at most 8 to fit the 64-bit value.
    uint64_t bytes(int n)
    {
        uint64_t value = 0;
        for (int i = 0; i < n; ++i) {
            value |= uint64_t(byte()) << (8 * i);
        }
        return value;
    }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Checks a D-Bus signature: single complete types of basic types, arrays,
// structures, dictionary entries in arrays and variants (no file
// descriptors), nested at most 16 deep.
class SignatureCheck {
public:
    // Signatures over 255 characters fail. The rest must split into complete types read one after
    // another; an empty signature passes, giving a call with no arguments. Each successful
    // complete() moves `at` forward by at least one character, so the loop ends.
    static bool valid(std::string_view signature)
    {
        if (signature.size() > 255) {
            return false;
        }
        std::size_t at = 0;
        while (at < signature.size()) {
            if (!complete(signature, at, 0)) {
                return false;
            }
        }
        return true;
    }

    // The twelve basic type codes; 'h', the file descriptor, is absent, so any signature holding
    // one fails.
    static bool basic(char c) { return std::string_view("ybnqiuxtdsog").find(c) != std::string_view::npos; }

private:
    // Depth counts enclosing containers, and anything deeper than 16 fails. A '{' is accepted only
    // straight after 'a', so a bare dictionary entry falls through to false. Tracing "a{sv}": 'a',
    // then '{', 's' is basic, 'v' is complete, then '}' closes it with `at` at 5.
    static bool complete(std::string_view s, std::size_t& at, int depth)
    {
        if (at >= s.size() || depth > 16) {
            return false;
        }
        const char c = s[at++];
        if (basic(c) || c == 'v') {
            return true;
        }
        if (c == 'a') {
            if (at < s.size() && s[at] == '{') {
                ++at;
                // The key is consumed here and must be basic; a key that is an array or structure
                // fails.
                if (at >= s.size() || !basic(s[at++]) || !complete(s, at, depth + 1)) {
                    return false;
                }
                // Exactly one value may follow the key, so "a{sii}" fails because the second 'i'
                // stands where '}' must be.
                return at < s.size() && s[at++] == '}';
            }
            return complete(s, at, depth + 1);
        }
        if (c == '(') {
            // An empty structure "()" is rejected.
            if (at < s.size() && s[at] == ')') {
                return false;
            }
            // Members are read until ')'; if the signature ends first, the check below fails.
            while (at < s.size() && s[at] != ')') {
                if (!complete(s, at, depth + 1)) {
                    return false;
                }
            }
            return at < s.size() && s[at++] == ')';
        }
        return false;
    }
};

// Writes a message body of a given signature in the D-Bus wire format (little
// endian), its values taken from the input.
class BodyWriter {
public:
    // Holds a reference to the input, which must outlive the writer.
    explicit BodyWriter(Input& input)
        : m_input(input)
    {
    }

    // Offsets are counted from the start of this vector; they match offsets in the message only
    // because the header is padded to 8 before the body is appended.
    std::vector<uint8_t> body;

    // Appends zero bytes until the size is a multiple of the alignment; an alignment of 1 adds
    // nothing.
    void pad(std::size_t alignment)
    {
        while (body.size() % alignment != 0) {
            body.push_back(0);
        }
    }
    // Aligns to the value's own width, then writes its low n bytes little endian: put(0x0102, 2)
    // at size 3 adds one pad byte, then 02 01.
    void put(uint64_t value, int n)
    {
        pad(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            body.push_back(uint8_t(value >> (8 * i)));
        }
    }
    // Strings and object paths carry a 4-byte length, signatures a 1-byte length; either way the
    // length excludes the trailing NUL written after the text.
    void putText(const std::string& text, bool shortLength)
    {
        if (shortLength) {
            body.push_back(uint8_t(text.size()));
        } else {
            put(text.size(), 4);
        }
        body.insert(body.end(), text.begin(), text.end());
        body.push_back(0);
    }

    // Writes one complete type at `at` of the signature, moving past it.
    void write(std::string_view s, std::size_t& at, int depth)
    {
        // The signature must already have passed SignatureCheck: brackets are scanned without
        // bounds checks, and an unknown code aborts.
        const char c = s[at++];
        switch (c) {
        case 'y':
            put(m_input.byte(), 1);
            return;
        case 'b':
            // Only bit 0 is kept, since a D-Bus boolean must be 0 or 1 for the message to stay
            // well-formed.
            put(m_input.byte() & 1, 4);
            return;
        case 'n':
        case 'q':
            put(m_input.bytes(2), 2);
            return;
        case 'i':
        case 'u':
            put(smallInt(), 4);
            return;
        case 'x':
        case 't':
        case 'd':
            put(m_input.bytes(8), 8);
            return;
        case 's':
            putText(text(), false);
            return;
        case 'o':
            putText(objectPath(), false);
            return;
        case 'g':
            putText(variantSignature(), true);
            return;
        case 'v': {
            // From depth 8 on the inner type is fixed to "i", so variants holding variants cannot
            // nest without bound.
            const std::string inner = depth < 8 ? variantSignature() : std::string("i");
            putText(inner, true);
            std::size_t innerAt = 0;
            // The inner signature is parsed on its own from 0; each signature variantSignature
            // offers is one complete type, so one write consumes it.
            write(inner, innerAt, depth + 1);
            return;
        }
        case '(': {
            // A structure starts on an 8-byte boundary; its members are written in order, then
            // `at` moves past the ')'.
            pad(8);
            while (s[at] != ')') {
                write(s, at, depth + 1);
            }
            ++at;
            return;
        }
        case 'a': {
            // A zero length is written first and patched once the elements exist; lengthAt is
            // taken after put because put may have padded first.
            put(0, 4);
            const std::size_t lengthAt = body.size() - 4;
            const bool entry = s[at] == '{';
            const std::size_t elementStart = at;
            std::size_t elementEnd = at;
            // Finds where the element type ends, so the caller moves past it even when no element
            // is written.
            skip(s, elementEnd);
            // Padding before the first element is added even for an empty array and is kept out of
            // the length, because start is taken after it.
            pad(alignment(s[elementStart]));
            const std::size_t start = body.size();
            // One input byte gives 0 to 4 elements (a byte of 7 gives 2); from depth 8 on arrays
            // are empty, bounding the body's size.
            const int count = depth < 8 ? m_input.byte() % 5 : 0;
            for (int i = 0; i < count; ++i) {
                std::size_t element = elementStart;
                // A dictionary entry is 8-aligned; skipping its '{' leaves the key and then the
                // value to write.
                if (entry) {
                    pad(8);
                    ++element;
                    write(s, element, depth + 1);
                    write(s, element, depth + 1);
                } else {
                    write(s, element, depth + 1);
                }
            }
            const uint32_t length = uint32_t(body.size() - start);
            // The finished length covers the bytes from the first element to the end of the last.
            std::memcpy(body.data() + lengthAt, &length, 4);
            at = elementEnd;
            return;
        }
        default:
            std::abort();
        }
    }

    // D-Bus alignments, used here for the padding before an array's first element: 'y', 'g' and
    // 'v' fall to the default of 1.
    static std::size_t alignment(char c)
    {
        switch (c) {
        case 'n':
        case 'q':
            return 2;
        case 'b':
        case 'i':
        case 'u':
        case 's':
        case 'o':
        case 'a':
            return 4;
        case 'x':
        case 't':
        case 'd':
        case '(':
        case '{':
            return 8;
        default:
            return 1;
        }
    }

    // Moves past one complete type without writing: an array skips its element, a structure or
    // entry skips members up to its closing bracket. From 0 in "a(ii)s" it stops at 5.
    static void skip(std::string_view s, std::size_t& at)
    {
        const char c = s[at++];
        if (c == 'a') {
            skip(s, at);
        } else if (c == '(' || c == '{') {
            // Either closing bracket ends the loop; this works because the checked signature nests
            // its brackets properly.
            while (s[at] != ')' && s[at] != '}') {
                skip(s, at);
            }
            ++at;
        }
    }

private:
    // Ids near the menu's rows, now and then any number.
    uint32_t smallInt()
    {
        const uint8_t b = m_input.byte();
        // Bytes below 0xf0 are sign-extended, so 0x05 gives 5 and 0xef gives -17 as 0xffffffef;
        // 0xf0 and up take the next four bytes as any value.
        return b < 0xf0 ? uint32_t(int8_t(b)) : uint32_t(m_input.bytes(4));
    }

    std::string text()
    {
        static const char* const known[] = { "clicked", "hovered", "shortcuts", "session_handle", "new-note", "label",
            "icon-data", "com.canonical.dbusmenu", "org.kde.StatusNotifierItem", "Version", "IconPixmap", "" };
        const uint8_t b = m_input.byte();
        // Twelve known strings; bytes 0 to 23 choose one by b % 12, so 13 gives "hovered".
        if (b < 2 * std::size(known)) {
            return known[b % std::size(known)];
        }
        std::string result;
        // Any other byte gives b % 24 printable ASCII characters, 0x20 to 0x7e, one input byte
        // each.
        const int n = b % 24;
        for (int i = 0; i < n; ++i) {
            result.push_back(char(0x20 + m_input.byte() % 0x5f));
        }
        return result;
    }

    std::string objectPath()
    {
        static const char* const known[]
            = { "/", "/a", "/org/freedesktop/portal/desktop/session/1_2/t", "/MenuBar", "/x/y_z" };
        // Object paths come only from this fixed list, so every path written is valid.
        return known[m_input.byte() % std::size(known)];
    }

    std::string variantSignature()
    {
        static const char* const known[] = { "i", "s", "b", "d", "u", "x", "o", "g", "y", "v", "ai", "as", "ay",
            "a(ii)", "a(sa{sv})", "a{sv}", "(ii)", "aai", "a{is}", "a(isvu)", "(sa(iiay)ss)" };
        // Each of the 21 entries is a single complete type, as the variant case requires.
        return known[m_input.byte() % std::size(known)];
    }

    Input& m_input;
};

// The header of a method call with the body's signature.
std::vector<uint8_t> message(
    const Target& target, const std::string& signature, std::vector<uint8_t> body, uint32_t serial)
{
    Input none(nullptr, 0);
    // An empty input lets the header reuse pad, put and putText without drawing bytes from the
    // fuzzer's input.
    BodyWriter header(none);
    // Little-endian marker, method call type 1, no flags, protocol version 1.
    header.body = { 'l', 1, 0, 1 };
    header.put(body.size(), 4);
    header.put(serial, 4);
    // Placeholder for the header fields' array length, which sits at offset 12 and is patched
    // below.
    header.put(0, 4);
    const std::size_t fieldsStart = header.body.size();
    // Each field is an 8-aligned structure: code byte, one-character variant signature, then the
    // value; 'g' values take the 1-byte length.
    const auto field = [&header](uint8_t code, char type, const std::string& value) {
        header.pad(8);
        header.body.push_back(code);
        header.putText(std::string(1, type), true);
        header.putText(value, type == 'g');
    };
    field(1, 'o', target.path);
    field(2, 's', target.interface);
    field(3, 's', target.member);
    // With no arguments the signature field is left out, which D-Bus reads as an empty signature.
    if (!signature.empty()) {
        field(8, 'g', signature);
    }
    const uint32_t fieldsLength = uint32_t(header.body.size() - fieldsStart);
    std::memcpy(header.body.data() + 12, &fieldsLength, 4);
    // The body must start on an 8-byte boundary; this is also what keeps the body's own alignment,
    // counted from zero, correct.
    header.pad(8);
    header.body.insert(header.body.end(), body.begin(), body.end());
    return header.body;
}

// A program of the session, as seen from the objects: a plain socket that
// speaks the wire protocol.
class Peer {
public:
    explicit Peer(const QString& address)
    {
        // "unix:path=..." or "unix:abstract=...", then ",guid=...".
        const QString spec = address.section(QLatin1Char(','), 0, 0);
        sockaddr_un where {};
        where.sun_family = AF_UNIX;
        // The socket name follows the first '='; for an abstract address, sun_path[0] stays zero
        // from the brace initialisation, and the length counts only the bytes used.
        const QByteArray name = spec.section(QLatin1Char('='), 1).toUtf8();
        const bool abstract = spec.startsWith(QLatin1String("unix:abstract="));
        std::memcpy(where.sun_path + (abstract ? 1 : 0), name.constData(), std::size_t(name.size()));
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + name.size());
        m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&where), length) != 0) {
            std::fprintf(stderr, "cannot connect to %s\n", qPrintable(address));
            std::abort();
        }
        // EXTERNAL authentication sends the user id as decimal text with each character
        // hex-encoded, so uid 1000 becomes "31303030"; the leading NUL byte comes first, as the
        // protocol requires.
        const std::string uid = std::to_string(getuid());
        std::string hex;
        for (const char c : uid) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", c);
            hex += two;
        }
        const std::string auth = std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n";
        writeAll(auth.data(), auth.size());
        std::string line;
        char c = 0;
        // Reads one byte at a time up to CRLF, so nothing after the server's reply is taken from
        // the socket before BEGIN.
        while (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) {
            if (read(m_fd, &c, 1) != 1) {
                std::abort();
            }
            line.push_back(c);
        }
        if (line.rfind("OK ", 0) != 0) {
            std::fprintf(stderr, "authentication refused: %s\n", line.c_str());
            std::abort();
        }
        writeAll("BEGIN\r\n", 7);
        // Non-blocking, so takeAnswer's read loop ends on EAGAIN; the notifier wakes the event
        // loop when bytes arrive.
        fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    }

    // Sends the message and returns the type of its answer (2 reply, 3 error).
    int call(const std::vector<uint8_t>& message)
    {
        // The server side lives in this same thread, so the loop must turn the event loop for the
        // objects to read the call and reply.
        writeAll(message.data(), message.size());
        for (;;) {
            if (const int type = takeAnswer()) {
                return type;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

private:
    void writeAll(const void* data, std::size_t size)
    {
        const char* at = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t written = ::write(m_fd, at, size);
            // A full socket buffer or an interrupt: running events lets the server side drain the
            // socket before retrying.
            if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
                QCoreApplication::processEvents();
                continue;
            }
            if (written <= 0) {
                std::abort();
            }
            at += written;
            size -= std::size_t(written);
        }
    }

    // Reads what arrived; the type of the first answer taken whole, else 0.
    int takeAnswer()
    {
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n > 0) {
                m_buffer.insert(m_buffer.end(), chunk, chunk + n);
                continue;
            }
            if (n == 0) {
                std::fprintf(stderr, "the objects' connection closed\n");
                std::abort();
            }
            break;
        }
        while (m_buffer.size() >= 16) {
            uint32_t bodyLength = 0;
            uint32_t fieldsLength = 0;
            std::memcpy(&bodyLength, m_buffer.data() + 4, 4);
            std::memcpy(&fieldsLength, m_buffer.data() + 12, 4);
            // Fixed 16-byte header, fields padded to 8, then the body: fields of 61 bytes and a
            // body of 8 give 16 + 64 + 8 = 88.
            const std::size_t total = 16 + ((fieldsLength + 7) & ~7u) + bodyLength;
            if (m_buffer.size() < total) {
                return 0;
            }
            const int type = m_buffer[1];
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(total));
            // Only method returns (2) and errors (3) end a call; other messages, such as signals,
            // are dropped.
            if (type == 2 || type == 3) {
                return type;
            }
        }
        return 0;
    }

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<uint8_t> m_buffer;
};

// Hands what arrives at /portal to the readers of the portal's signals.
class PortalReaders : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return QString(); }
    // Results are summed into m_read so the readers' output is used; a reply is always sent, since
    // Peer::call waits for one even for the portal's signals, which arrive here as method calls.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("Response")) {
            const auto response = PortalGlobalShortcutService::readResponse(message);
            if (response && response->shortcutIds) {
                m_read += response->shortcutIds->size();
            }
        } else {
            const auto activation = PortalGlobalShortcutService::readActivation(message);
            if (activation) {
                m_read += activation->shortcutId.size();
            }
        }
        connection.send(message.createReply());
        return true;
    }

private:
    qsizetype m_read = 0;
};

// The objects on a peer connection, and the program that calls them.
struct Harness {
    std::unique_ptr<QDBusServer> server;
    // Starts unconnected and is replaced by the connection the server accepts.
    QDBusConnection objects { QString() };
    std::unique_ptr<StatusNotifierItem> item;
    std::unique_ptr<PortalReaders> portal;
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<Peer> peer;
    // Counts triggers of any menu row, separators included.
    int triggered = 0;
    // Incremented before each message, so the first serial is 1.
    uint32_t serial = 0;

    Harness()
    {
        // Listens on a new socket under /tmp; without one nothing can run, so the harness aborts.
        server = std::make_unique<QDBusServer>(QStringLiteral("unix:tmpdir=/tmp"));
        if (!server->isConnected()) {
            std::abort();
        }
        QObject::connect(server.get(), &QDBusServer::newConnection, server.get(),
            [this](const QDBusConnection& connection) { objects = connection; });
        peer = std::make_unique<Peer>(server->address());
        // The objects must wait for the accepted connection: the status item and /portal are
        // registered on it next.
        while (!objects.isConnected()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // The status menu's rows: labels with mnemonics, shortcuts, icons, separators.
        menu = std::make_unique<QMenu>();
        QPixmap picture(16, 16);
        picture.fill(Qt::yellow);
        const QIcon icon(picture);
        // An empty text gives a separator. Every row, separators too, gets the shortcut and the
        // trigger counter.
        for (const char* text : { "&New Note", "All Notes", "", "Settings…", "", "Quit Pindory" }) {
            QAction* action = *text ? menu->addAction(icon, QString::fromUtf8(text)) : menu->addSeparator();
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+N")));
            QObject::connect(action, &QAction::triggered, menu.get(), [this] { ++triggered; });
        }
        item = std::make_unique<StatusNotifierItem>(
            objects, QStringLiteral("org.pindory.fuzz"), QStringLiteral("Pindory"), QStringLiteral("org.pindory.none"));
        item->setIcon(icon);
        // Only the exported menu: a ContextMenu call would pop the menu up.
        item->menuExporter()->setMenu(menu.get());
        portal = std::make_unique<PortalReaders>();
        objects.registerVirtualObject(QStringLiteral("/portal"), portal.get());
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The platform must be chosen before QApplication exists; the static keeps the application
    // alive for the whole run.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Built on the first input, after the application exists, and kept for every later one.
    static Harness harness;
    if (size < 2) {
        return 0;
    }
    const Target& target = targets[data[0] % targetCount];
    // The signature length is capped by the bytes actually left after the first two.
    const std::size_t signatureLength = std::min<std::size_t>(data[1], size - 2);
    const std::string signature(reinterpret_cast<const char*>(data + 2), signatureLength);
    if (!SignatureCheck::valid(signature)) {
        // Returning -1 asks libFuzzer to keep this input out of its corpus.
        return -1;
    }
    Input input(data + 2 + signatureLength, size - 2 - signatureLength);
    BodyWriter body(input);
    std::size_t at = 0;
    // Writes each complete type of the signature in turn from the remaining bytes.
    while (at < signature.size()) {
        body.write(signature, at, 0);
    }
    const int triggeredBefore = harness.triggered;
    harness.peer->call(message(target, signature, body.body, ++harness.serial));
    // A clicked row runs on the next turn of the event loop.
    QCoreApplication::processEvents();
    // Only an Event with arguments isvu or an EventGroup with a(isvu) may trigger a row; any other
    // trigger aborts so the fuzzer reports it.
    const bool mayRun = (std::string_view(target.member) == "Event" && signature == "isvu")
        || (std::string_view(target.member) == "EventGroup" && signature == "a(isvu)");
    if (harness.triggered != triggeredBefore && !mayRun) {
        std::fprintf(stderr, "%s with arguments \"%s\" ran a row\n", target.member, signature.c_str());
        std::abort();
    }
    return 0;
}
