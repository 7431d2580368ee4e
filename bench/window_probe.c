// Watches a program's window from the X server's side, as a viewer sees it, so that any two
// programs can be compared the same way whatever they print about themselves.
//
//   window_probe first-frame CMD ARGS…   starts CMD, prints the milliseconds from the start to
//                                        the first window pixel that is not black, then ends CMD
//                                        and prints its peak resident memory in kB
//   window_probe frames NAME OUT         records every update of the window called NAME, one
//                                        line per update ("seconds x y w h", wall clock), into
//                                        OUT until killed
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double monotonicSeconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static double wallSeconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// The first viewable child of the root window that is not one of the windows seen before.
static Window newTopWindow(Display* display, Window* before, unsigned countBefore) {
    Window root = DefaultRootWindow(display), parent, *children = NULL;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        int old = 0;
        for (unsigned j = 0; j < countBefore; ++j)
            old |= before[j] == children[i];
        if (old) continue;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            attributes.width > 1)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

static int anyLitPixel(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 0;
    XImage* image = XGetImage(display, window, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height,
                              AllPlanes, ZPixmap);
    if (!image) return 0;
    int lit = 0;
    for (int y = 0; y < image->height && !lit; y += 2)
        for (int x = 0; x < image->width && !lit; x += 2)
            lit = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
    XDestroyImage(image);
    return lit;
}

// Waits until the display has an event for this client or the given seconds pass.
static void awaitEvent(Display* display, double seconds) {
    if (XPending(display)) return;
    int fd = ConnectionNumber(display);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    struct timeval wait = {0, (long)(seconds * 1e6)};
    select(fd + 1, &readable, NULL, NULL, &wait);
}

// Waits on the display's events (a window mapped, then damage to it) rather than polling, so
// that the probe leaves the CPU to the program it measures; the window's pixels are read only
// after something has drawn into it.
static int firstFrame(char** command) {
    Display* display = XOpenDisplay(NULL);
    if (!display) return fprintf(stderr, "window_probe: no display\n"), 1;
    int eventBase, errorBase;
    if (!XDamageQueryExtension(display, &eventBase, &errorBase))
        return fprintf(stderr, "window_probe: no DAMAGE extension\n"), 1;
    Window root = DefaultRootWindow(display), parent, *before = NULL;
    unsigned countBefore = 0;
    XQueryTree(display, root, &root, &parent, &before, &countBefore);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    double started = monotonicSeconds();
    pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        _exit(127);
    }
    Window window = 0;
    Damage damage = 0;
    double shown = -1;
    while (monotonicSeconds() - started < 20) {
        if (!window && (window = newTopWindow(display, before, countBefore))) {
            damage = XDamageCreate(display, window, XDamageReportNonEmpty);
            XSync(display, False);
        }
        if (window && anyLitPixel(display, window)) {
            shown = monotonicSeconds();
            break;
        }
        // A slow look now and then covers a change that came with no event.
        awaitEvent(display, 0.05);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (damage && event.type == eventBase + XDamageNotify)
                XDamageSubtract(display, damage, None, None);
        }
    }
    kill(child, SIGTERM);
    int status = 0;
    struct rusage usage;
    memset(&usage, 0, sizeof usage);
    wait4(child, &status, 0, &usage);
    if (shown < 0) return fprintf(stderr, "window_probe: no frame within 20 s\n"), 1;
    printf("%.2f %ld\n", (shown - started) * 1000, usage.ru_maxrss);
    if (before) XFree(before);
    XCloseDisplay(display);
    return 0;
}

static volatile sig_atomic_t stopping = 0;
static void stop(int signal) {
    (void)signal;
    stopping = 1;
}

static Window windowNamed(Display* display, Window window, const char* name) {
    char* title = NULL;
    if (XFetchName(display, window, &title) && title) {
        int same = strcmp(title, name) == 0;
        XFree(title);
        if (same) return window;
    }
    Window root, parent, *children = NULL;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count))
        for (unsigned i = 0; i < count && !found; ++i)
            found = windowNamed(display, children[i], name);
    if (children) XFree(children);
    return found;
}

static int frames(const char* name, const char* path) {
    Display* display = XOpenDisplay(NULL);
    if (!display) return fprintf(stderr, "window_probe: no display\n"), 1;
    int eventBase, errorBase;
    if (!XDamageQueryExtension(display, &eventBase, &errorBase))
        return fprintf(stderr, "window_probe: no DAMAGE extension\n"), 1;
    Window window = 0;
    for (int i = 0; i < 200 && !window; ++i, usleep(50000))
        window = windowNamed(display, DefaultRootWindow(display), name);
    if (!window) return fprintf(stderr, "window_probe: no window called %s\n", name), 1;
    FILE* out = fopen(path, "w");
    if (!out) return perror(path), 1;
    signal(SIGTERM, stop);
    signal(SIGINT, stop);
    XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
    int fd = ConnectionNumber(display);
    while (!stopping) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != eventBase + XDamageNotify) continue;
            XDamageNotifyEvent* damage = (XDamageNotifyEvent*)&event;
            fprintf(out, "%.6f %d %d %d %d\n", wallSeconds(), damage->area.x, damage->area.y,
                    damage->area.width, damage->area.height);
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        struct timeval wait = {0, 100000};
        select(fd + 1, &readable, NULL, NULL, &wait);
    }
    fclose(out);
    XCloseDisplay(display);
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 3 && strcmp(argv[1], "first-frame") == 0) return firstFrame(argv + 2);
    if (argc == 4 && strcmp(argv[1], "frames") == 0) return frames(argv[2], argv[3]);
    fprintf(stderr, "usage: window_probe first-frame CMD [ARGS…] | window_probe frames NAME OUT\n");
    return 2;
}
