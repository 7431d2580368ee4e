// Holds the X clipboard as another program would, with the text of a file, and hands it to
// whoever asks until it is stopped: how the window tests paste megabytes.
//
//   clipboard_owner FILE
//
// The file is read afresh for every request, so that a test can change what the next paste
// gives. It prints "ready" once it holds the clipboard, and takes it back on SIGUSR1 (after the
// app has copied something, say).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>

namespace {

volatile std::sig_atomic_t g_reclaim = 0;
volatile std::sig_atomic_t g_stop = 0;

std::string contents(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: clipboard_owner FILE\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "clipboard_owner: no display\n");
        return 1;
    }
    std::signal(SIGUSR1, [](int) { g_reclaim = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    Atom targets = XInternAtom(display, "TARGETS", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom text = XInternAtom(display, "TEXT", False);
    auto claim = [&] {
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        XFlush(display);
    };
    claim();
    if (XGetSelectionOwner(display, clipboard) != window) {
        std::fprintf(stderr, "clipboard_owner: cannot hold the clipboard\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (!g_stop) {
        if (g_reclaim) {
            g_reclaim = 0;
            claim();
        }
        if (!XPending(display)) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != SelectionRequest) continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        Atom property = request.property == None ? request.target : request.property;
        if (request.target == targets) {
            Atom offered[] = {targets, utf8, text, XA_STRING};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(offered), 4);
            reply.property = property;
        } else if (request.target == utf8 || request.target == text || request.target == XA_STRING) {
            // Whole, in one property: the server's big requests take megabytes.
            std::string data = contents(argv[1]);
            XChangeProperty(display, request.requestor, property,
                            request.target == XA_STRING ? XA_STRING : utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data()),
                            static_cast<int>(data.size()));
            reply.property = property;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(display);
    }
    XCloseDisplay(display);
    return 0;
}
