/*
 * Links the host to an X server: server events come in as WindowEvents, and strips of pixels drawn
 * by the host go out to the window. One State object holds the connection, the strip's image, the
 * input method and the clipboard text; connect makes it, create must follow before there is a
 * window to draw in, and openInputMethod needs that window. Input runs from waitForEvents through
 * the input method's filter into State::translate, which queues results that the handler then
 * receives in order. Output runs from strip, which lends a buffer, to upload, which converts it
 * where the visual needs that and sends it. The two paths meet in the shared-memory completion
 * event, which either translate or awaitCompletion may consume, and which frees the strip for
 * drawing again.
 */
#include "platform/host/X11Window.h"

namespace platform {} // namespace platform

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace platform {

namespace {

// Button1MotionMask reports motion only while the primary button is held, so plain pointer moves
// cost nothing unless trackPointer adds its own mask. Key releases are needed to tell repeats from
// new presses, and StructureNotifyMask brings the resizes and unmappings that translate handles.
constexpr long kEventMask = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask |
                            KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask;
// How long a clipboard read waits for the selection's owner to answer: an owner writes megabytes
// of text into the property before it answers, which on a busy machine takes more than a second,
// and a paste that gives up reads as nothing.
constexpr double kClipboardTimeout = 5.0;

// A steady clock, so that setting the system's time cannot stretch or cut short the clipboard's
// deadline.
double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The error code of the last request that failed while errors are trapped.
int g_trappedError = 0;

// Xlib's default handler ends the process on a protocol error; this one only notes the code, and
// Xlib ignores what it returns.
int trapError(Display*, XErrorEvent* event) {
    g_trappedError = event->error_code;
    return 0;
}

// Runs requests that the server may refuse, and returns whether it took them all.
template <typename Requests> bool serverAccepts(Display* display, Requests&& requests) {
    // Errors of earlier requests arrive during this first sync and go to the handler already in
    // place, so they are not blamed on the requests tried here.
    XSync(display, False);
    g_trappedError = 0;
    auto previous = XSetErrorHandler(trapError);
    requests();
    // Requests are only queued until now: the server must have answered them all before the old
    // handler returns, or a refusal would reach that handler instead.
    XSync(display, False);
    XSetErrorHandler(previous);
    return g_trappedError == 0;
}

// Appends one code point as one to four bytes; values from 0x110000 up add nothing. For example
// U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text)
        appendUtf8(out, c);
    return out;
}

// The code points of UTF-8 text; a malformed byte stands for itself, as Latin-1.
std::u32string codePoints(const char* text, std::size_t length) {
    std::u32string out;
    for (std::size_t i = 0; i < length;) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow, and the shifted mask keeps its payload bits:
        // 0xE2 has two followers, and 0xE2 & 0x0F leaves 2. A stray continuation byte (0x80 to
        // 0xBF) counts as having none, and so stands for itself.
        int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        char32_t c = extra == 0 ? byte : byte & (0x3F >> extra);
        // A sequence cut off by the end of the text is malformed; testing this first keeps the
        // loop from reading past the end.
        bool valid = i + extra < length;
        for (int k = 1; valid && k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Only the lead byte is consumed here, so the bytes after it are examined afresh: C3 41
        // becomes U+00C3 and then the letter A.
        if (!valid) {
            out += byte;
            ++i;
        } else {
            out += c;
            i += extra + 1;
        }
    }
    return out;
}

// A channel of a true-colour visual: where its bits are and how many there are.
struct Channel {
    int shift = 0, bits = 0;
    // Counts the zeros below the mask's run of ones, then the ones: 0xF800 gives shift 11 and 5
    // bits. An empty mask leaves both at 0, and place then yields 0.
    explicit Channel(unsigned long mask) {
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++bits;
        }
    }
    // Scales an 8-bit value to the channel's width by dropping low bits or adding zeros below.
    // With shift 11 and 5 bits, 0xFF becomes 31 << 11 = 0xF800; with 10 bits it becomes 1020 of
    // 1023.
    unsigned long place(std::uint32_t value8) const {
        return bits >= 8 ? static_cast<unsigned long>(value8) << (shift + bits - 8)
                         : static_cast<unsigned long>(value8 >> (8 - bits)) << shift;
    }
};

} // namespace

// Everything tied to the connection. The input method's callbacks are given this object's address,
// so it must stay where it is for as long as the input context lives; X11Window therefore holds it
// through a pointer.
struct X11Window::State {
    Display* display = nullptr;
    int screen = 0;
    Window root = 0, window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    GC gc = nullptr;
    Atom wmProtocols = 0, wmDeleteWindow = 0, netWmName = 0, netWorkarea = 0, netWmPid = 0;
    Atom clipboard = 0, utf8String = 0, targets = 0, text = 0, incr = 0, clipboardProperty = 0;
    // Set by the first exposure, not by the request to map the window, and cleared when the window
    // is unmapped.
    bool shown = false;
    // The server's time of the latest key or button event, which clipboard requests and claims
    // carry; CurrentTime until there has been one.
    Time lastTime = CurrentTime;

    // The strip the host draws into: the image the server reads, in shared memory when it can be.
    XImage* image = nullptr;
    // A member rather than a local of sharedImage, because Xlib's image keeps referring to it for
    // each upload.
    XShmSegmentInfo shm{};
    bool usesShm = false;
    // The server tells when it has read a shared image (the event type it gives that); until it
    // has, the image is not drawn into again. Waiting for the event instead of a round trip
    // after each upload costs nothing when the next frame comes later anyway.
    int shmCompletion = -1;
    // True from an upload's last request until its completion event is read. Setting it without
    // such a request would make awaitCompletion block for an event that does not come.
    bool awaitingCompletion = false;
    // When the visual's pixels are not 32-bit XRGB, the host draws here and uploads convert.
    std::vector<std::uint32_t> frame;
    int width = 0, height = 0;             // of the strip
    int windowWidth = 0, windowHeight = 0; // as the server last said

    // Keys held down, to tell a held key's repeats from new presses.
    std::array<bool, 256> down{};
    XIM im = nullptr;
    XIC ic = nullptr;
    // 0 until openInputMethod finds a style that both sides support.
    XIMStyle style = 0;
    XICCallback startCallback{};
    std::array<XIMCallback, 3> callbacks{};
    // Kept as code points because the input method gives the position and length of a change in
    // characters, not bytes.
    std::u32string composition;

    // What setClipboardText last stored, served to other clients on request. It answers the app's
    // own reads only while this window owns the clipboard.
    std::string clipboardText;
    // What the window asks of the server besides kEventMask: what the input method filters, and
    // the pointer's moves when tracked.
    long filteredMask = 0, pointerMask = 0;
    // What one server event turned into, handed out in order.
    std::vector<WindowEvent> out;

    // The order matters: the input context goes before its input method, and the connection goes
    // last because every other release uses it. The checks let a State that never got a display,
    // or never got a window, be destroyed too.
    ~State() {
        if (ic) XDestroyIC(ic);
        if (im) XCloseIM(im);
        destroyImage();
        if (gc) XFreeGC(display, gc);
        if (window) XDestroyWindow(display, window);
        if (colormap) XFreeColormap(display, colormap);
        if (display) XCloseDisplay(display);
    }

    // Whether the image's memory already has the layout the host draws: 32-bit little-endian
    // pixels with blue in the lowest byte. It reads the image, so it is false until there is one.
    bool drawsInPlace() const {
        return image && image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
               visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
    }

    void destroyImage() {
        if (!image) return;
        if (usesShm) {
            // The server lets go first, and the sync makes sure it has, before the memory is
            // unmapped here. Clearing data then leaves XDestroyImage no pointer to the unmapped
            // segment.
            XShmDetach(display, &shm);
            XSync(display, False);
            shmdt(shm.shmaddr);
            image->data = nullptr;
        }
        XDestroyImage(image);
        image = nullptr;
        usesShm = false;
        awaitingCompletion = false;
        // Emptiness is how strip and upload tell that the host draws straight into the image, so
        // pixels of an old image must not linger when the next needs no conversion.
        frame.clear();
        frame.shrink_to_fit();
    }

    // Makes an image in a shared memory segment, or returns null after undoing whatever was done,
    // in which case makeImage falls back to ordinary memory.
    XImage* sharedImage(int w, int h) {
        if (!XShmQueryExtension(display)) return nullptr;
        XImage* made = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &shm, w, h);
        if (!made) return nullptr;
        // The row length comes from Xlib, since it includes whatever padding the server wants.
        shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(made->bytes_per_line) * h, IPC_CREAT | 0600);
        if (shm.shmid >= 0) {
            // shmat reports failure as -1, not as null, hence the comparisons below.
            shm.shmaddr = made->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
            shm.readOnly = False;
            // The extension being present is not enough: a server on another machine cannot reach
            // this segment and refuses to attach it. Without the trap that refusal would end the
            // process.
            bool attached = shm.shmaddr != reinterpret_cast<char*>(-1) &&
                            serverAccepts(display, [&] { XShmAttach(display, &shm); });
            // The segment goes once both sides have let go of it, even if this process dies.
            shmctl(shm.shmid, IPC_RMID, nullptr);
            if (attached) return made;
            if (shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm.shmaddr);
        }
        // The pointer is -1 or a segment already detached by now, or was not set at all.
        made->data = nullptr;
        XDestroyImage(made);
        return nullptr;
    }

    // Replaces the strip's image, losing its contents. Pointers that strip handed out before are
    // invalid afterwards.
    void makeImage(int w, int h) {
        destroyImage();
        // X has no images of zero width or height.
        width = std::max(1, w);
        height = std::max(1, h);
        image = sharedImage(width, height);
        usesShm = image != nullptr;
        // The server assigns extension events their numbers at run time, so the completion's type
        // is worked out from the extension's base.
        if (usesShm) shmCompletion = XShmGetEventBase(display) + ShmCompletion;
        if (!image) {
            // The 0 at the end lets Xlib work out the row length from the width and the 32-bit
            // padding. The pixels come from calloc because XDestroyImage frees them along with the
            // image.
            image = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, width, height, 32, 0);
            image->data =
                static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line), height));
        }
        // Asked only once the image exists, since the answer depends on its format.
        if (!drawsInPlace()) frame.assign(static_cast<std::size_t>(width) * height, 0);
    }

    // Copies a rectangle, in the strip's own coordinates, from frame into the image; it must lie
    // inside the strip, which upload's clipping ensures. XPutPixel takes care of the image's pixel
    // size and byte order. On a visual with 5, 6 and 5 bits, white 0xFFFFFF becomes 0xF800 |
    // 0x07E0 | 0x001F = 0xFFFF.
    void convert(const PixelRect& r) {
        Channel red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask);
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) {
                std::uint32_t p = frame[static_cast<std::size_t>(y) * width + x];
                XPutPixel(image, x, y,
                          red.place((p >> 16) & 0xFF) | green.place((p >> 8) & 0xFF) | blue.place(p & 0xFF));
            }
    }

    void awaitCompletion() {
        // If translate has read the event already there is nothing left to wait for, and XIfEvent
        // would block.
        if (!awaitingCompletion) return;
        XEvent event;
        // Takes only the completion out of the queue; input that arrives meanwhile stays there in
        // order for waitForEvents. The predicate is a plain function pointer to Xlib, so the
        // lambda captures nothing and gets the event type through the argument.
        XIfEvent(
            display, &event,
            [](Display*, XEvent* each, XPointer type) {
                return Bool(each->type == *reinterpret_cast<int*>(type));
            },
            reinterpret_cast<XPointer>(&shmCompletion));
        awaitingCompletion = false;
    }

    // Queues rather than calls the handler, because one server event can yield several: a key
    // press gives a key and its text, and the input method's callbacks emit while an event is
    // still being filtered.
    void emit(WindowEvent event) { out.push_back(std::move(event)); }

    void translate(XEvent& event);
    void key(XKeyEvent& event);
    void answerSelectionRequest(const XSelectionRequestEvent& request);
};

namespace {

// An input method's composition, as it changes. Xlib calls these with the input context first,
// through the callback type that names an input method.
int compositionStarted(XIC, XPointer, XPointer) {
    return -1; // no limit on its length
}

// The composition is over, committed or abandoned: an event with empty text tells the field so.
// Committed text comes separately, as a key event.
void compositionDone(XIM, XPointer client, XPointer) {
    auto* state = reinterpret_cast<X11Window::State*>(client);
    state->composition.clear();
    WindowEvent event;
    event.type = WindowEvent::Type::Composition;
    state->emit(event);
}

// Applies one change to the composition: chg_length characters from chg_first are replaced by the
// new text. With "abcd", first 1, length 2 and text "xy", the result is "axyd".
void compositionDrawn(XIM, XPointer client, XPointer data) {
    auto* state = reinterpret_cast<X11Window::State*>(client);
    auto* draw = reinterpret_cast<XIMPreeditDrawCallbackStruct*>(data);
    std::u32string& text = state->composition;
    // Both numbers come from the input method and are cut to the composition as held here, since
    // replace throws when the start lies beyond the end.
    std::size_t first = std::min<std::size_t>(std::max(draw->chg_first, 0), text.size());
    std::size_t length = std::min<std::size_t>(std::max(draw->chg_length, 0), text.size() - first);
    std::u32string inserted;
    // No text means that the range is only deleted.
    if (draw->text && draw->text->length > 0) {
        if (draw->text->encoding_is_wchar) {
            for (unsigned short i = 0; i < draw->text->length; ++i)
                inserted += static_cast<char32_t>(draw->text->string.wide_char[i]);
        } else if (draw->text->string.multi_byte) {
            inserted = codePoints(draw->text->string.multi_byte, std::strlen(draw->text->string.multi_byte));
        }
    }
    text.replace(first, length, inserted);
    WindowEvent event;
    event.type = WindowEvent::Type::Composition;
    // The event carries the whole composition, not the change, so the receiver can replace what it
    // showed before.
    event.text = utf8(text);
    state->emit(event);
}

// The callback style expects a caret callback along with the others; the caret's moves within a
// composition change nothing here.
void compositionCaret(XIM, XPointer, XPointer) {}

// Caps Lock and Num Lock also have bits in the state; they are left out, so a shortcut matches
// whether or not they are on.
std::uint16_t modifiersOf(unsigned state) {
    std::uint16_t modifiers = 0;
    if (state & ShiftMask) modifiers |= UIKeyModifierShift;
    if (state & ControlMask) modifiers |= UIKeyModifierControl;
    if (state & Mod1Mask) modifiers |= UIKeyModifierAlternate;
    if (state & Mod4Mask) modifiers |= UIKeyModifierCommand;
    return modifiers;
}

struct NamedKeysym {
    KeySym keysym;
    UIKeyCode code;
};

// The keys that are not printable characters, in the toolkit's words.
constexpr NamedKeysym kNamedKeysyms[] = {
    {XK_Left, UIKeyCode::LeftArrow},
    {XK_Right, UIKeyCode::RightArrow},
    {XK_Up, UIKeyCode::UpArrow},
    {XK_Down, UIKeyCode::DownArrow},
    {XK_Home, UIKeyCode::Home},
    {XK_End, UIKeyCode::End},
    {XK_Page_Up, UIKeyCode::PageUp},
    {XK_Page_Down, UIKeyCode::PageDown},
    {XK_Insert, UIKeyCode::Insert},
    {XK_Delete, UIKeyCode::DeleteForward},
    {XK_BackSpace, UIKeyCode::Backspace},
    {XK_Return, UIKeyCode::Return},
    {XK_Escape, UIKeyCode::Escape},
    {XK_Tab, UIKeyCode::Tab},
    {XK_ISO_Left_Tab, UIKeyCode::Tab},
    {XK_KP_0, UIKeyCode::Keypad0},
    {XK_KP_1, UIKeyCode::Keypad1},
    {XK_KP_2, UIKeyCode::Keypad2},
    {XK_KP_3, UIKeyCode::Keypad3},
    {XK_KP_4, UIKeyCode::Keypad4},
    {XK_KP_5, UIKeyCode::Keypad5},
    {XK_KP_6, UIKeyCode::Keypad6},
    {XK_KP_7, UIKeyCode::Keypad7},
    {XK_KP_8, UIKeyCode::Keypad8},
    {XK_KP_9, UIKeyCode::Keypad9},
    {XK_KP_Decimal, UIKeyCode::KeypadDecimal},
    {XK_KP_Enter, UIKeyCode::KeypadEnter},
    {XK_F1, UIKeyCode::F1},
    {XK_F2, UIKeyCode::F2},
    {XK_F3, UIKeyCode::F3},
    {XK_F4, UIKeyCode::F4},
    {XK_F5, UIKeyCode::F5},
    {XK_F6, UIKeyCode::F6},
    {XK_F7, UIKeyCode::F7},
    {XK_F8, UIKeyCode::F8},
    {XK_F9, UIKeyCode::F9},
    {XK_F10, UIKeyCode::F10},
    {XK_F11, UIKeyCode::F11},
    {XK_F12, UIKeyCode::F12},
};

// The toolkit's key for a keysym: a printable ASCII keysym is its own character.
UIKeyCode keyCodeFor(KeySym sym) {
    // The host depends on this identity when it compares a key's code with the character q for
    // Ctrl+Q.
    if (sym >= 0x20 && sym <= 0x7e) return static_cast<UIKeyCode>(sym);
    for (const NamedKeysym& named : kNamedKeysyms)
        if (named.keysym == sym) return named.code;
    // The caller sends no key event for these, though such a key can still type text.
    return UIKeyCode::Unidentified;
}

// The key as the keyboard's layout names it without Shift, as keys are bound: letters in lower
// case, and the keypad's digits and point whether or not Num Lock is on.
KeySym keyOf(XKeyEvent& event) {
    // Level 0 is the key without modifiers, so Ctrl+Shift+Q is reported as q with both modifiers
    // beside it.
    KeySym sym = XLookupKeysym(&event, 0);
    if (IsKeypadKey(sym)) {
        // On the keypad, level 0 is usually the navigation key and level 1 the digit: the key with
        // Home and 7 is reported as Keypad7. Keypad keys without a digit or point at level 1, such
        // as Enter, keep their first keysym.
        KeySym numeric = XLookupKeysym(&event, 1);
        if ((numeric >= XK_KP_0 && numeric <= XK_KP_9) || numeric == XK_KP_Decimal) sym = numeric;
    }
    if (sym >= XK_A && sym <= XK_Z) sym += XK_a - XK_A;
    return sym;
}

} // namespace

// One press can give a KeyDown, a Text or both, the KeyDown first, so that bindings see the key
// before its text is inserted.
void X11Window::State::key(XKeyEvent& event) {
    lastTime = event.time;
    // What the key types: through the input method when there is one (a composition's result
    // arrives as a key event of its own, with no key code), else by the keyboard map.
    std::string typed;
    if (ic) {
        char buffer[64];
        KeySym ignored = NoSymbol;
        Status status = 0;
        int length = Xutf8LookupString(ic, &event, buffer, sizeof buffer - 1, &ignored, &status);
        // The first call then only reports the length needed, and the event is looked up again
        // with a buffer of that size.
        if (status == XBufferOverflow) {
            std::string larger(static_cast<std::size_t>(length) + 1, '\0');
            length = Xutf8LookupString(ic, &event, larger.data(), length + 1, &ignored, &status);
            larger.resize(std::max(0, length));
            typed = larger;
        } else {
            typed.assign(buffer, std::max(0, length));
        }
        // With any other status the lookup gave no characters, and what is in the buffer means
        // nothing.
        if (status != XLookupChars && status != XLookupBoth) typed.clear();
    } else {
        char buffer[32];
        // XLookupString gives Latin-1, one byte to a character, so each byte is a code point to
        // encode: 0xE9 becomes C3 A9.
        int length = XLookupString(&event, buffer, sizeof buffer, nullptr, nullptr);
        for (int i = 0; i < length; ++i)
            appendUtf8(typed, static_cast<unsigned char>(buffer[i]));
    }
    // Key code 0 marks text committed by the input method: no physical key belongs to it, so it
    // gets no KeyDown and leaves the held keys alone.
    if (event.keycode != 0) {
        KeySym sym = keyOf(event);
        // A key still marked as down is repeating. This relies on the detectable auto-repeat that
        // create asks for; otherwise a release would precede each repeat and clear the mark.
        bool repeat = event.keycode < down.size() && down[event.keycode];
        if (event.keycode < down.size()) down[event.keycode] = true;
        if (UIKeyCode code = keyCodeFor(sym); code != UIKeyCode::Unidentified) {
            WindowEvent pressed;
            pressed.type = WindowEvent::Type::KeyDown;
            pressed.key = UIKey{code, modifiersOf(event.state), repeat};
            emit(pressed);
        }
    }
    // Control characters (Ctrl+A, Backspace, Return) are keys, not text.
    if (!typed.empty() && static_cast<unsigned char>(typed[0]) >= 0x20 && typed[0] != 0x7F) {
        WindowEvent text;
        text.type = WindowEvent::Type::Text;
        text.text = typed;
        emit(text);
    }
}

// Serves this window's clipboard text to another client: the data goes into a property on that
// client's window, and a SelectionNotify says where.
void X11Window::State::answerSelectionRequest(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // None means refusal, and stays so unless one of the branches below has written the property.
    reply.property = None;
    // Old clients name no property: the target's name is used.
    Atom property = request.property == None ? request.target : request.property;
    // The STRING target means Latin-1, while the stored text is UTF-8; the two agree byte for byte
    // only for ASCII, so STRING is offered only then.
    bool ascii = std::all_of(clipboardText.begin(), clipboardText.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (request.selection == clipboard && request.target == targets) {
        // XA_STRING comes last so that a count of 3 leaves it out. Items of format 32 are passed
        // to Xlib as longs, which is what an Atom is.
        Atom offered[] = {targets, utf8String, text, XA_STRING};
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(offered), ascii ? 4 : 3);
        reply.property = property;
    } else if (request.selection == clipboard && (request.target == utf8String || request.target == text ||
                                                  (request.target == XA_STRING && ascii))) {
        XChangeProperty(display, request.requestor, property,
                        request.target == XA_STRING ? XA_STRING : utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(clipboardText.data()),
                        static_cast<int>(clipboardText.size()));
        reply.property = property;
    }
    // Sent after the property is written, so that the requestor finds it there, and sent for
    // refusals as well, or the requestor would wait in vain.
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
}

// Turns a server event into at most one WindowEvent, apart from key presses, which key handles.
// Cases that only update the state return before the emit at the end.
void X11Window::State::translate(XEvent& event) {
    // Tested outside the switch because the type is known only at run time; without shared memory
    // no such event is expected.
    if (usesShm && event.type == shmCompletion) {
        awaitingCompletion = false;
        return;
    }
    WindowEvent made;
    switch (event.type) {
    case Expose:
        // The window shows from its first exposure after being mapped. Where the keyboard goes
        // nowhere (no window manager, and the window that had it gone), it comes here.
        if (!shown) {
            Window focused = None;
            int revert = 0;
            XGetInputFocus(display, &focused, &revert);
            // The server accepts the focus only for a viewable window, which is why this waits for
            // an exposure rather than following the map request.
            if (focused == None) XSetInputFocus(display, window, RevertToParent, CurrentTime);
        }
        shown = true;
        // The count tells how many exposures of the same group are still to come. Only the last is
        // passed on, since the host answers with a redraw of the whole window.
        if (event.xexpose.count != 0) return;
        made.type = WindowEvent::Type::Exposed;
        break;
    case UnmapNotify:
        shown = false;
        return;
    case ConfigureNotify:
        // Moving the window also sends this event; only a change of size matters. The image is not
        // touched here: strip rebuilds it when the next frame asks for it.
        if (event.xconfigure.width == windowWidth && event.xconfigure.height == windowHeight) return;
        windowWidth = event.xconfigure.width;
        windowHeight = event.xconfigure.height;
        made.type = WindowEvent::Type::Resized;
        break;
    case FocusIn:
        if (ic) XSetICFocus(ic);
        return;
    case FocusOut:
        if (ic) XUnsetICFocus(ic);
        made.type = WindowEvent::Type::FocusLost;
        break;
    case ClientMessage:
        // The window manager's close button arrives as this message. The window stays until the
        // program itself goes, which lets the host tell its observer first.
        if (event.xclient.message_type != wmProtocols ||
            static_cast<Atom>(event.xclient.data.l[0]) != wmDeleteWindow)
            return;
        made.type = WindowEvent::Type::Close;
        break;
    case KeyPress:
        key(event.xkey);
        return;
    case KeyRelease:
        lastTime = event.xkey.time;
        if (event.xkey.keycode < down.size()) down[event.xkey.keycode] = false;
        return;
    case ButtonPress:
    case ButtonRelease:
        lastTime = event.xbutton.time;
        made.x = event.xbutton.x;
        made.y = event.xbutton.y;
        // X reports the wheel as buttons 4 and 5, with a press and a release for each notch; the
        // press alone counts. Up is 1 and down is -1, which the host turns into -40 and 40 for its
        // scroll.
        if (event.xbutton.button == Button4 || event.xbutton.button == Button5) {
            if (event.type == ButtonRelease) return;
            made.type = WindowEvent::Type::Wheel;
            made.wheel = event.xbutton.button == Button4 ? 1 : -1;
            break;
        }
        if (event.xbutton.button != Button1) return;
        made.type = event.type == ButtonPress ? WindowEvent::Type::ButtonDown : WindowEvent::Type::ButtonUp;
        made.modifiers = modifiersOf(event.xbutton.state);
        break;
    case MotionNotify:
        // Which of the two it is depends on the button's state as the server saw it at the time of
        // the move, not on the presses handled so far.
        made.type = event.xmotion.state & Button1Mask ? WindowEvent::Type::Motion : WindowEvent::Type::Hover;
        made.x = event.xmotion.x;
        made.y = event.xmotion.y;
        break;
    case SelectionRequest:
        answerSelectionRequest(event.xselectionrequest);
        return;
    // Whatever else the masks bring in has no meaning for the host, such as the notice that the
    // window was mapped.
    default:
        return;
    }
    emit(std::move(made));
}

X11Window::X11Window(std::unique_ptr<State> state) : m_state(std::move(state)) {}
// Defined here because deleting the State needs its full definition, which only this file has.
X11Window::~X11Window() = default;

// Opens the connection and looks up the atoms, but makes no window: the host first reads the
// screen's area, DPI and refresh rate to choose the size for create. On failure it returns null,
// with the reason in error.
std::unique_ptr<X11Window> X11Window::connect(std::string& error) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        error = "no display: DISPLAY is not set";
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->display = XOpenDisplay(name);
    if (!state->display) {
        error = std::string("cannot connect to the X server at ") + name;
        return nullptr;
    }
    Display* display = state->display;
    state->screen = DefaultScreen(display);
    state->root = RootWindow(display, state->screen);
    auto atom = [&](const char* atomName) { return XInternAtom(display, atomName, False); };
    state->wmProtocols = atom("WM_PROTOCOLS");
    state->wmDeleteWindow = atom("WM_DELETE_WINDOW");
    state->netWmName = atom("_NET_WM_NAME");
    state->netWorkarea = atom("_NET_WORKAREA");
    state->netWmPid = atom("_NET_WM_PID");
    state->clipboard = atom("CLIPBOARD");
    state->utf8String = atom("UTF8_STRING");
    state->targets = atom("TARGETS");
    state->text = atom("TEXT");
    state->incr = atom("INCR");
    // The property on this window into which other clients write the clipboard text asked of them.
    state->clipboardProperty = atom("ORVALO_CLIPBOARD");
    return std::unique_ptr<X11Window>(new X11Window(std::move(state)));
}

// The part of the screen that panels leave free, as the window manager publishes it, or the whole
// screen when that is missing or makes no sense.
PixelRect X11Window::usableArea() const {
    Display* display = m_state->display;
    PixelRect screen{0, 0, DisplayWidth(display, m_state->screen), DisplayHeight(display, m_state->screen)};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    PixelRect area = screen;
    // Reads four items, x, y, width and height, which are those of the first desktop when there
    // are several.
    if (XGetWindowProperty(display, m_state->root, m_state->netWorkarea, 0, 4, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count >= 4) {
        // Xlib hands out items of format 32 as longs, even where a long has 64 bits.
        const long* values = reinterpret_cast<const long*>(data);
        // Cut to the screen: on 1920 by 1080, an area of 0, 32, 1920, 1048 gives y from 32 to 1080
        // and so a height of 1048. An empty result leaves the whole screen in place.
        int x0 = std::max(screen.x, static_cast<int>(values[0]));
        int y0 = std::max(screen.y, static_cast<int>(values[1]));
        int x1 = std::min(screen.width, static_cast<int>(values[0] + values[2]));
        int y1 = std::min(screen.height, static_cast<int>(values[1] + values[3]));
        if (x1 > x0 && y1 > y0) area = PixelRect{x0, y0, x1 - x0, y1 - y0};
    }
    // There may be data to free even when its type or count was not the one wanted, so this stands
    // outside the test.
    if (data) XFree(data);
    return area;
}

// In whole hertz; without an answer the host keeps its default of 60 frames a second.
std::optional<double> X11Window::refreshRate() const {
    int event = 0, error = 0;
    if (!XRRQueryExtension(m_state->display, &event, &error)) return std::nullopt;
    XRRScreenConfiguration* configuration = XRRGetScreenInfo(m_state->display, m_state->root);
    if (!configuration) return std::nullopt;
    short rate = XRRConfigCurrentRate(configuration);
    XRRFreeScreenConfigInfo(configuration);
    // The server gives 0 when it does not know the rate, and the host divides by this value.
    if (rate <= 0) return std::nullopt;
    return static_cast<double>(rate);
}

std::optional<double> X11Window::xftDpi() const {
    // This string belongs to the display and is not freed here.
    const char* resources = XResourceManagerString(m_state->display);
    if (!resources) return std::nullopt;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database) return std::nullopt;
    char* type = nullptr;
    XrmValue value{};
    std::optional<double> dpi;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        char* end = nullptr;
        double read = std::strtod(value.addr, &end);
        // An end that has not moved means that no number was read. The value lives in the
        // database, so it is parsed before that is destroyed.
        if (end != value.addr && read > 0) dpi = read;
    }
    XrmDestroyDatabase(database);
    return dpi;
}

// Makes the window and asks for it to be mapped; isShown stays false until the first exposure has
// been read. On failure, what was made so far stays in the State, whose destructor releases it.
bool X11Window::create(int width, int height, int minimumWidth, int minimumHeight, const std::string& title,
                       std::string& error) {
    State& s = *m_state;
    Display* display = s.display;
    XVisualInfo info{};
    // A 24-bit true-colour visual comes first because it usually lets the host draw in place. Any
    // other true-colour default will do, at the price of converting each upload.
    if (XMatchVisualInfo(display, s.screen, 24, TrueColor, &info)) {
        s.visual = info.visual;
        s.depth = info.depth;
    } else if (DefaultVisual(display, s.screen)->c_class == TrueColor) {
        s.visual = DefaultVisual(display, s.screen);
        s.depth = DefaultDepth(display, s.screen);
    } else {
        error = "the X screen has no true-colour visual";
        return false;
    }
    XSetWindowAttributes attributes{};
    unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask | CWColormap;
    s.colormap = XCreateColormap(display, s.root, s.visual, AllocNone);
    // A window whose visual or depth differs from its parent's needs its own colormap and border
    // pixel; with the inherited ones the server refuses it.
    attributes.colormap = s.colormap;
    attributes.background_pixel = 0; // black until the first frame
    attributes.border_pixel = 0;
    attributes.event_mask = kEventMask | s.pointerMask;
    PixelRect usable = usableArea();
    // Centred in the usable area: a width of 400 in 1920 starts at 760. A window larger than the
    // area starts at the area's corner instead of off the screen.
    int x = usable.x + std::max(0, (usable.width - width) / 2);
    int y = usable.y + std::max(0, (usable.height - height) / 2);
    s.window =
        XCreateWindow(display, s.root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                      s.depth, InputOutput, s.visual, mask, &attributes);
    if (!s.window) {
        error = "the X server refused the window";
        return false;
    }
    // Taken as granted until a ConfigureNotify says otherwise; a window manager that picks another
    // size thereby causes a Resized event.
    s.windowWidth = width;
    s.windowHeight = height;

    XSizeHints* size = XAllocSizeHints();
    size->flags = PPosition | PMinSize;
    size->x = x;
    size->y = y;
    // On a small display the window may open below the usual minimum, which must then not exceed
    // the opening size.
    size->min_width = std::min(minimumWidth, width);
    size->min_height = std::min(minimumHeight, height);
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    XClassHint* classHint = XAllocClassHint();
    char resourceName[] = "orvalo", resourceClass[] = "Orvalo";
    classHint->res_name = resourceName;
    classHint->res_class = resourceClass;
    XTextProperty name{};
    char* titleText = const_cast<char*>(title.c_str());
    XStringListToTextProperty(&titleText, 1, &name);
    XSetWMProperties(display, s.window, &name, &name, nullptr, 0, size, hints, classHint);
    XFree(name.value);
    XFree(size);
    XFree(hints);
    XFree(classHint);
    // The same title again as UTF-8, which current window managers prefer to the older text
    // property set above.
    XChangeProperty(display, s.window, s.netWmName, s.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    // Xlib reads items of format 32 as longs, so the number is widened before its address is
    // passed.
    long pid = getpid();
    XChangeProperty(display, s.window, s.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    // Without this, closing the window would make the window manager cut the connection instead of
    // sending the message that translate turns into Close.
    XSetWMProtocols(display, s.window, &s.wmDeleteWindow, 1);
    Bool repeatDetectable = False;
    XkbSetDetectableAutoRepeat(display, True, &repeatDetectable);

    s.gc = XCreateGC(display, s.window, 0, nullptr);
    XMapWindow(display, s.window);
    XFlush(display);
    return true;
}

bool X11Window::isShown() const {
    return m_state->shown;
}

PixelRect X11Window::size() const {
    return {0, 0, m_state->windowWidth, m_state->windowHeight};
}

// Lends the buffer for drawing, after waiting until the server has read the last upload. While the
// window's size and the row count stay the same, the same buffer comes back with its contents,
// which the host uses to keep a frame drawn before the window is shown. Otherwise the contents are
// lost and earlier buffers are invalid.
WindowBuffer X11Window::strip(int rows) {
    State& s = *m_state;
    s.awaitCompletion();
    rows = std::clamp(rows, 1, std::max(1, s.windowHeight));
    if (!s.image || s.width != s.windowWidth || s.height != rows) s.makeImage(s.windowWidth, rows);
    if (!s.frame.empty())
        return WindowBuffer{reinterpret_cast<std::uint8_t*>(s.frame.data()), s.width, s.height, s.width * 4};
    return WindowBuffer{reinterpret_cast<std::uint8_t*>(s.image->data), s.width, s.height,
                        s.image->bytes_per_line};
}

// Sends rectangles given in the window's coordinates, where top is the window's row at which the
// strip begins; what lies outside the strip is cut away.
void X11Window::upload(const std::vector<PixelRect>& rects, int top) {
    State& s = *m_state;
    if (!s.image) return;
    s.awaitCompletion();
    std::vector<PixelRect> areas; // in the strip's own rows
    for (PixelRect r : rects) {
        // With top 64, a rectangle at row 60 of height 10 becomes the strip's rows 0 to 6, and
        // goes to the window from row 64 on.
        int x0 = std::max(0, r.x), y0 = std::max(0, r.y - top);
        int x1 = std::min(s.width, r.x + r.width), y1 = std::min(s.height, r.y - top + r.height);
        if (x1 > x0 && y1 > y0) areas.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    // The cutting is finished before anything is sent, so that the last request is known: only
    // that one asks for a completion event, and it must not turn out empty.
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const PixelRect& area = areas[i];
        if (!s.frame.empty()) s.convert(area);
        auto w = static_cast<unsigned>(area.width), h = static_cast<unsigned>(area.height);
        // The server reads shared memory after the request; the last one tells when it has.
        if (s.usesShm)
            XShmPutImage(s.display, s.window, s.gc, s.image, area.x, area.y, area.x, area.y + top, w, h,
                         i + 1 == areas.size());
        else
            XPutImage(s.display, s.window, s.gc, s.image, area.x, area.y, area.x, area.y + top, w, h);
    }
    // Nothing was sent, so no completion will come, and the flag must stay clear.
    if (areas.empty()) return;
    s.awaitingCompletion = s.usesShm;
    XFlush(s.display);
}

bool X11Window::waitForEvents(double timeout, const std::function<bool(const WindowEvent&)>& handler,
                              std::vector<pollfd>* alsoWatched) {
    State& s = *m_state;
    // Events Xlib has read already (while waiting for a reply, say) are taken first; only when
    // there are none does it wait, and only then does it read the connection, once it is readable:
    // asking whether events are pending reads it each time, and mostly finds nothing.
    XFlush(s.display);
    // When events are queued already there is no poll, and the entries of alsoWatched are left as
    // the caller set them.
    if (XEventsQueued(s.display, QueuedAlready) == 0) {
        // The connection comes first, which is why the caller's descriptors are found one place
        // further on when their results are copied back.
        std::vector<pollfd> descriptors{{ConnectionNumber(s.display), POLLIN, 0}};
        if (alsoWatched) descriptors.insert(descriptors.end(), alsoWatched->begin(), alsoWatched->end());
        // Rounded up, so that 0.4 ms waits 1 ms: rounding down would give 0 and make the caller
        // spin until its deadline. A negative timeout waits without limit.
        int milliseconds = timeout < 0 ? -1 : static_cast<int>(std::ceil(timeout * 1000));
        int ready = poll(descriptors.data(), descriptors.size(), milliseconds);
        if (alsoWatched)
            for (std::size_t i = 0; i < alsoWatched->size(); ++i)
                (*alsoWatched)[i].revents = ready > 0 ? descriptors[i + 1].revents : 0;
        // Covers a timeout, an interrupted wait and the case where only the caller's descriptors
        // are ready.
        if (ready <= 0 || !(descriptors[0].revents & POLLIN)) return false;
        XEventsQueued(s.display, QueuedAfterReading);
    }
    bool any = false;
    while (XEventsQueued(s.display, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(s.display, &event);
        // The input method may take the event (a key that starts a composition), and may
        // report a composition while doing so.
        if (!XFilterEvent(&event, None)) s.translate(event);
        std::vector<WindowEvent> events;
        // Taken out first, so that anything emitted while the handler runs goes into a new list
        // instead of changing the one being walked.
        events.swap(s.out);
        for (const WindowEvent& made : events) {
            any = true;
            // The handler wants no more: what is left of this list is dropped, and later events
            // stay in Xlib's queue.
            if (!handler(made)) return true;
        }
    }
    return any;
}

PixelRect X11Window::frameOnScreen() const {
    State& s = *m_state;
    if (!s.window) return {};
    int x = 0, y = 0;
    Window child = 0;
    // Asked of the server because a window manager usually puts the window inside a frame, and
    // positions are then relative to that frame.
    XTranslateCoordinates(s.display, s.window, s.root, 0, 0, &x, &y, &child);
    return {x, y, s.windowWidth, s.windowHeight};
}

void X11Window::trackPointer(bool tracks) {
    State& s = *m_state;
    s.pointerMask = tracks ? PointerMotionMask : 0;
    // XSelectInput replaces the whole mask, so all three parts are given each time. Before create
    // there is no window, and the mask is applied when it is made.
    if (s.window) XSelectInput(s.display, s.window, kEventMask | s.filteredMask | s.pointerMask);
}

// Opens the input method and a context for this window, once. If any step fails there is no
// context, and key falls back to the plain keyboard map.
void X11Window::openInputMethod() {
    State& s = *m_state;
    if (s.im || !s.window) return;
    // The input method works in the user's character set, so it opens under the user's locale;
    // the rest of the program keeps its own.
    std::string previous = std::setlocale(LC_CTYPE, nullptr);
    // The earlier locale's name was copied into a string, because this call may overwrite the
    // storage that setlocale returned.
    std::setlocale(LC_CTYPE, "");
    if (XSupportsLocale() && XSetLocaleModifiers("")) s.im = XOpenIM(s.display, nullptr, nullptr, nullptr);
    std::setlocale(LC_CTYPE, previous.c_str());
    if (!s.im) return;
    XIMStyles* styles = nullptr;
    // XGetIMValues returns null on success, and otherwise the name of the value it could not get.
    if (XGetIMValues(s.im, XNQueryInputStyle, &styles, nullptr) != nullptr || !styles) return;
    // Compositions shown in the field itself first, then near it, then by the input method alone.
    const XIMStyle preferred[] = {XIMPreeditCallbacks | XIMStatusNothing, XIMPreeditCallbacks | XIMStatusNone,
                                  XIMPreeditPosition | XIMStatusNothing,  XIMPreeditPosition | XIMStatusNone,
                                  XIMPreeditNothing | XIMStatusNothing,   XIMPreeditNothing | XIMStatusNone,
                                  XIMPreeditNone | XIMStatusNothing,      XIMPreeditNone | XIMStatusNone};
    // The outer loop walks the preferences, so their order decides, not the order in which the
    // input method lists its styles.
    for (XIMStyle wanted : preferred) {
        for (unsigned short i = 0; i < styles->count_styles && !s.style; ++i)
            if (styles->supported_styles[i] == wanted) s.style = wanted;
        if (s.style) break;
    }
    XFree(styles);
    if (!s.style) return;
    if (s.style & XIMPreeditCallbacks) {
        auto pointer = reinterpret_cast<XPointer>(&s);
        s.startCallback = XICCallback{pointer, compositionStarted};
        s.callbacks[0] = XIMCallback{pointer, compositionDone};
        s.callbacks[1] = XIMCallback{pointer, compositionDrawn};
        s.callbacks[2] = XIMCallback{pointer, compositionCaret};
        // The nested list holds the callbacks' addresses, not copies, so they are members of the
        // State rather than locals.
        XVaNestedList attributes = XVaCreateNestedList(
            0, XNPreeditStartCallback, &s.startCallback, XNPreeditDoneCallback, &s.callbacks[0],
            XNPreeditDrawCallback, &s.callbacks[1], XNPreeditCaretCallback, &s.callbacks[2], nullptr);
        s.ic = XCreateIC(s.im, XNInputStyle, s.style, XNClientWindow, s.window, XNFocusWindow, s.window,
                         XNPreeditAttributes, attributes, nullptr);
        XFree(attributes);
    } else if (s.style & XIMPreeditPosition) {
        // Only a starting point; setCompositionArea moves it to the caret of the field being
        // edited.
        XPoint spot{0, 0};
        XVaNestedList attributes = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
        s.ic = XCreateIC(s.im, XNInputStyle, s.style, XNClientWindow, s.window, XNFocusWindow, s.window,
                         XNPreeditAttributes, attributes, nullptr);
        XFree(attributes);
    } else {
        s.ic = XCreateIC(s.im, XNInputStyle, s.style, XNClientWindow, s.window, XNFocusWindow, s.window,
                         nullptr);
    }
    if (!s.ic) return;
    // The events the input method needs to see must be selected on the window as well, or they
    // would not reach XFilterEvent.
    XGetICValues(s.ic, XNFilterEvents, &s.filteredMask, nullptr);
    XSelectInput(s.display, s.window, kEventMask | s.filteredMask | s.pointerMask);
    Window focused = None;
    int revert = 0;
    XGetInputFocus(s.display, &focused, &revert);
    // The window may have gained the focus before the context existed; that FocusIn is past, so
    // the context is told now.
    if (focused == s.window) XSetICFocus(s.ic);
}

void X11Window::setCompositionArea(const PixelRect& rect) {
    State& s = *m_state;
    // Only this style has the input method draw the composition at a given spot; for the others
    // there is nothing to move.
    if (!s.ic || !(s.style & XIMPreeditPosition)) return;
    // The spot is the caret's lower left corner: a caret at row 100 with height 20 gives 120.
    // XPoint holds 16-bit coordinates, hence the casts.
    XPoint spot{static_cast<short>(rect.x), static_cast<short>(rect.y + rect.height)};
    XVaNestedList attributes = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    XSetICValues(s.ic, XNPreeditAttributes, attributes, nullptr);
    XFree(attributes);
}

// Asks the clipboard's owner for its text and blocks until it answers or the time is up. No owner,
// a refusal, a timeout and empty text all read as nothing.
std::optional<std::string> X11Window::clipboardText() {
    State& s = *m_state;
    Window owner = XGetSelectionOwner(s.display, s.clipboard);
    // The window's own text is returned directly: a request to itself would be answered only by
    // the event loop, which does not run during this wait.
    if (owner == s.window) return s.clipboardText.empty() ? std::nullopt : std::optional(s.clipboardText);
    if (owner == None) return std::nullopt;
    // Removes what an earlier answer may have left, so that it is not taken for this one.
    XDeleteProperty(s.display, s.window, s.clipboardProperty);
    XConvertSelection(s.display, s.clipboard, s.utf8String, s.clipboardProperty, s.window, s.lastTime);
    XFlush(s.display);
    // The owner answers with an event for this window; other events wait in the queue.
    double deadline = seconds() + kClipboardTimeout;
    XEvent event;
    while (!XCheckTypedWindowEvent(s.display, s.window, SelectionNotify, &event)) {
        double left = deadline - seconds();
        if (left <= 0) return std::nullopt;
        pollfd descriptor{ConnectionNumber(s.display), POLLIN, 0};
        // Any event wakes this, not just the answer, so the time left is worked out anew on each
        // turn.
        poll(&descriptor, 1, static_cast<int>(std::ceil(left * 1000)));
    }
    // The owner has no text to give in the form asked for.
    if (event.xselection.property == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in units of four bytes, so this asks for all there is without
    // overflowing. True deletes the property once it has been read.
    if (XGetWindowProperty(s.display, s.window, s.clipboardProperty, 0, LONG_MAX / 4, True, AnyPropertyType,
                           &type, &format, &count, &after, &data) != Success)
        return std::nullopt;
    std::optional<std::string> text;
    // Texts sent in pieces (INCR) are larger than any field takes; they read as no text.
    if (data && format == 8 && type != s.incr && count > 0)
        text = std::string(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return text;
}

// The text is stored before the clipboard is claimed, so a request that follows finds it. Other
// clients get it only while this window's events are being handled, since each request is answered
// from translate.
void X11Window::setClipboardText(const std::string& text) {
    State& s = *m_state;
    s.clipboardText = text;
    XSetSelectionOwner(s.display, s.clipboard, s.window, s.lastTime);
    XFlush(s.display);
}

} // namespace platform
