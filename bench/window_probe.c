// Watches a program's window from the X server's side, as a viewer sees it, so that any two
// programs can be compared the same way whatever they print about themselves.
//
//   window_probe first-frame CMD ARGS…   starts CMD, prints the milliseconds from the start to
//                                        the first window pixel that is not black, then ends CMD
//                                        and prints its peak resident memory in kB
//   window_probe frames NAME OUT         records every update of the window called NAME, one
//                                        line per update ("seconds x y w h", wall clock), into
//                                        OUT until killed
//   window_probe taps ROUNDS TARGET…     taps each target in turn, ROUNDS times, through the
//                                        server's XTest extension (a press and its release sent
//                                        together), once every window has been still for a
//                                        while; a target is NAME:X,Y,W,H:PX,PY[;PX,PY…], a window,
//                                        the region watched in it and the points tapped in turn,
//                                        in window pixels. Prints a line per tap, "target round
//                                        ms updated frames changed outside": the milliseconds
//                                        from the press to the first update after which the
//                                        region's pixels differ from before the tap (-1 if none
//                                        within 2 s); the pixels of the window that the updates
//                                        after the press covered (each counted once) and their
//                                        frames; the region's pixels that differ once all is
//                                        still again; and the updated pixels outside the
//                                        rectangle that bounds those
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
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

// What one target of the taps is: its window, the region watched and the points tapped.
typedef struct {
    const char* name;
    Window window;
    int rootX, rootY, width, height;
    int x, y, w, h;
    int points[64][2];
    int pointCount;
    unsigned char* covered; // the window's pixels that updates covered since the press
} Target;

static int parseTarget(char* spec, Target* target) {
    memset(target, 0, sizeof *target);
    char* region = strchr(spec, ':');
    char* points = region ? strchr(region + 1, ':') : NULL;
    if (!points) return 0;
    *region++ = 0;
    *points++ = 0;
    target->name = spec;
    if (sscanf(region, "%d,%d,%d,%d", &target->x, &target->y, &target->w, &target->h) != 4) return 0;
    for (char* point = strtok(points, ";"); point && target->pointCount < 64; point = strtok(NULL, ";")) {
        if (sscanf(point, "%d,%d", &target->points[target->pointCount][0],
                   &target->points[target->pointCount][1]) != 2)
            return 0;
        ++target->pointCount;
    }
    return target->pointCount > 0;
}

static XImage* regionImage(Display* display, const Target* target) {
    return XGetImage(display, target->window, target->x, target->y, (unsigned)target->w, (unsigned)target->h,
                     AllPlanes, ZPixmap);
}

static int sameImage(const XImage* a, const XImage* b) {
    if (!a || !b || a->height != b->height || a->bytes_per_line != b->bytes_per_line) return 0;
    return memcmp(a->data, b->data, (size_t)a->bytes_per_line * (size_t)a->height) == 0;
}

// The pixels that differ between two pictures of one region, and the rectangle that bounds them
// (in the pictures' coordinates; empty when none differ).
static long differingPixels(XImage* a, XImage* b, int bounds[4]) {
    long count = 0;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    if (!a || !b || a->width != b->width || a->height != b->height) return -1;
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x)
            if ((XGetPixel(a, x, y) ^ XGetPixel(b, x, y)) & 0xFFFFFF) {
                ++count;
                x0 = x < x0 ? x : x0, x1 = x > x1 ? x : x1, y0 = y < y0 ? y : y0, y1 = y > y1 ? y : y1;
            }
    bounds[0] = x0, bounds[1] = y0, bounds[2] = x1 - x0 + 1, bounds[3] = y1 - y0 + 1;
    if (!count) bounds[0] = bounds[1] = bounds[2] = bounds[3] = 0;
    return count;
}

// Handles the updates that have arrived: each covers pixels of its window (when counting), and
// the last one's time is kept. Returns the target index of an update that touched the watched
// region of `watched`, or -1.
static int drainUpdates(Display* display, int damageEvent, Target* targets, int count, int watched,
                        int counting, double* lastUpdate, long* frames, double* lastFrame) {
    int touched = -1;
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != damageEvent) continue;
        XDamageNotifyEvent* damage = (XDamageNotifyEvent*)&event;
        double now = monotonicSeconds();
        *lastUpdate = now;
        for (int t = 0; t < count; ++t) {
            if (damage->drawable != targets[t].window) continue;
            XRectangle a = damage->area;
            if (counting && t == watched) {
                if (now - *lastFrame >= 0.004) ++*frames;
                *lastFrame = now;
                for (int y = a.y; y < a.y + a.height && y < targets[t].height; ++y)
                    if (y >= 0)
                        for (int x = a.x < 0 ? 0 : a.x; x < a.x + a.width && x < targets[t].width; ++x)
                            targets[t].covered[(size_t)y * targets[t].width + x] = 1;
            }
            if (t == watched && a.x < targets[t].x + targets[t].w && targets[t].x < a.x + a.width &&
                a.y < targets[t].y + targets[t].h && targets[t].y < a.y + a.height)
                touched = t;
        }
    }
    return touched;
}

// Waits until no window has been updated for `quiet` seconds (at most `limit` seconds).
static void awaitStillness(Display* display, int damageEvent, Target* targets, int count, double quiet,
                           double limit) {
    double started = monotonicSeconds(), last = started, lastFrame = 0;
    long frames = 0;
    while (monotonicSeconds() - last < quiet && monotonicSeconds() - started < limit) {
        awaitEvent(display, 0.01);
        drainUpdates(display, damageEvent, targets, count, -1, 0, &last, &frames, &lastFrame);
    }
}

static int taps(int rounds, char** specs, int count) {
    Display* display = XOpenDisplay(NULL);
    if (!display) return fprintf(stderr, "window_probe: no display\n"), 1;
    int damageEvent, errorBase, major, minor, xtestEvent;
    if (!XDamageQueryExtension(display, &damageEvent, &errorBase))
        return fprintf(stderr, "window_probe: no DAMAGE extension\n"), 1;
    if (!XTestQueryExtension(display, &xtestEvent, &errorBase, &major, &minor))
        return fprintf(stderr, "window_probe: no XTEST extension\n"), 1;
    damageEvent += XDamageNotify;
    Target targets[8];
    if (count > 8) return fprintf(stderr, "window_probe: at most 8 targets\n"), 2;
    for (int t = 0; t < count; ++t) {
        if (!parseTarget(specs[t], &targets[t]))
            return fprintf(stderr, "window_probe: bad target %s\n", specs[t]), 2;
        for (int i = 0; i < 200 && !targets[t].window; ++i, usleep(50000))
            targets[t].window = windowNamed(display, DefaultRootWindow(display), targets[t].name);
        if (!targets[t].window)
            return fprintf(stderr, "window_probe: no window called %s\n", targets[t].name), 1;
        XWindowAttributes attributes;
        XGetWindowAttributes(display, targets[t].window, &attributes);
        Window child;
        XTranslateCoordinates(display, targets[t].window, DefaultRootWindow(display), 0, 0, &targets[t].rootX,
                              &targets[t].rootY, &child);
        targets[t].width = attributes.width;
        targets[t].height = attributes.height;
        targets[t].covered = calloc((size_t)attributes.width * (size_t)attributes.height, 1);
        XDamageCreate(display, targets[t].window, XDamageReportRawRectangles);
    }
    XSync(display, False);
    for (int round = 0; round < rounds; ++round)
        for (int t = 0; t < count; ++t) {
            Target* target = &targets[t];
            const int* point = target->points[round % target->pointCount];
            XTestFakeMotionEvent(display, -1, target->rootX + point[0], target->rootY + point[1],
                                 CurrentTime);
            XSync(display, False);
            awaitStillness(display, damageEvent, targets, count, 0.15, 3);
            XImage* before = regionImage(display, target);
            memset(target->covered, 0, (size_t)target->width * (size_t)target->height);
            double pressed = monotonicSeconds(), last = pressed, lastFrame = 0, changed = -1;
            long frames = 0;
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            XFlush(display);
            // Until the region has changed and the window has been still for a while after it.
            while (monotonicSeconds() - pressed < 3 &&
                   (changed < 0 ? monotonicSeconds() - pressed < 2 : monotonicSeconds() - last < 0.15)) {
                awaitEvent(display, 0.01);
                if (drainUpdates(display, damageEvent, targets, count, t, 1, &last, &frames, &lastFrame) ==
                        t &&
                    changed < 0) {
                    XImage* after = regionImage(display, target);
                    if (!sameImage(before, after)) changed = last;
                    if (after) XDestroyImage(after);
                }
            }
            XImage* after = regionImage(display, target);
            int bounds[4] = {0, 0, 0, 0};
            long differing = differingPixels(before, after, bounds);
            if (before) XDestroyImage(before);
            if (after) XDestroyImage(after);
            bounds[0] += target->x, bounds[1] += target->y;
            long pixels = 0, outside = 0;
            for (int y = 0; y < target->height; ++y)
                for (int x = 0; x < target->width; ++x)
                    if (target->covered[(size_t)y * target->width + x]) {
                        ++pixels;
                        outside += x < bounds[0] || x >= bounds[0] + bounds[2] || y < bounds[1] ||
                                   y >= bounds[1] + bounds[3];
                    }
            printf("%d %d %.3f %ld %ld %ld %ld\n", t, round, changed < 0 ? -1.0 : (changed - pressed) * 1000,
                   pixels, frames, differing, outside);
            fflush(stdout);
        }
    for (int t = 0; t < count; ++t)
        free(targets[t].covered);
    XCloseDisplay(display);
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 3 && strcmp(argv[1], "first-frame") == 0) return firstFrame(argv + 2);
    if (argc == 4 && strcmp(argv[1], "frames") == 0) return frames(argv[2], argv[3]);
    if (argc >= 4 && strcmp(argv[1], "taps") == 0) return taps(atoi(argv[2]), argv + 3, argc - 3);
    fprintf(stderr, "usage: window_probe first-frame CMD [ARGS…] | window_probe frames NAME OUT | "
                    "window_probe taps ROUNDS NAME:X,Y,W,H:PX,PY[;PX,PY…]…\n");
    return 2;
}
