#include "platform/automation/FlowWatch.h"

#include "platform/automation/FlowSelection.h"
#include "platform/resources/ResourceDirectory.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <ostream>
#include <poll.h>
#include <set>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Changes that arrive this close together (an editor's save in several writes) make one run.
constexpr int kQuietMilliseconds = 200;

// What is watched: folders, by the descriptor inotify gave each.
class Watches {
public:
    Watches() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~Watches() {
        if (m_fd >= 0) close(m_fd);
    }
    Watches(const Watches&) = delete;
    Watches& operator=(const Watches&) = delete;

    int fd() const { return m_fd; }

    void add(const fs::path& folder) {
        int wd = inotify_add_watch(m_fd, folder.c_str(),
                                   IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_ATTRIB |
                                       IN_MOVED_FROM);
        if (wd >= 0) m_folders[wd] = folder;
    }

    // The files named by the events that have arrived.
    void read(std::set<fs::path>& changed) {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0) return;
            for (char* at = buffer; at < buffer + length;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                auto folder = m_folders.find(event->wd);
                if (folder != m_folders.end())
                    changed.insert(event->len ? folder->second / event->name : folder->second);
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

private:
    int m_fd;
    std::map<int, fs::path> m_folders;
};

// The flows of a round, each with the files it reads: its own (the flow, its sub-flows, its
// references) and those its app read in its last run.
struct Watched {
    FlowSelection selection;
    std::map<std::string, std::vector<fs::path>> dependencies;
    std::map<std::string, std::optional<std::vector<fs::path>>> reads;
};

// What the flows' last runs read: nothing for a flow whose process stopped before it said.
void recordReads(Watched& watched, const std::vector<FlowResult>& results) {
    for (const FlowResult& result : results) {
        auto& reads = watched.reads[result.file.string()];
        reads.reset();
        if (!result.report.filesRead) continue;
        reads.emplace();
        for (const fs::path& file : *result.report.filesRead)
            reads->push_back(pathKey(file));
    }
}

// Chooses the round's flows again and watches the folders of every file they read.
void watch(Watches& watches, Watched& watched, const std::vector<std::string>& named,
           const FlowFilesOptions& options, const fs::path& resources) {
    watched.selection = selectFlows(named, options.read, options.includeTags, options.excludeTags);
    watched.dependencies.clear();
    for (const std::string& file : watched.selection.files) {
        watched.dependencies[file] = flowDependencies(file, options.read);
        for (const fs::path& dependency : watched.dependencies[file])
            watches.add(dependency.parent_path());
        if (auto reads = watched.reads.find(file); reads != watched.reads.end() && reads->second)
            for (const fs::path& read : *reads->second)
                watches.add(read.parent_path());
    }
    // A flow file added to a folder that was named runs too.
    for (const std::string& name : named)
        if (std::error_code ec; fs::is_directory(name, ec)) watches.add(pathKey(name));
    std::error_code ec;
    watches.add(resources);
    for (const auto& entry : fs::recursive_directory_iterator(resources, ec))
        if (entry.is_directory(ec)) watches.add(pathKey(entry.path()));
}

// The flows a change touches, in the order the run gives them, and the changed files that touch
// them.
struct Touched {
    std::vector<std::string> files;
    std::set<fs::path> causes;
};

// A flow runs again when a file it reads changed, when it is new, and, when its last run did not
// say what its app read, when any resource file changed.
Touched touched(const Watched& watched, const std::set<fs::path>& changed, const fs::path& resources,
                const std::set<std::string>& before) {
    auto isResource = [&](const fs::path& path) {
        auto [end, _] = std::mismatch(resources.begin(), resources.end(), path.begin(), path.end());
        return end == resources.end();
    };
    Touched out;
    for (const std::string& file : watched.selection.files) {
        std::vector<fs::path> causes;
        if (!before.count(file)) causes.push_back(pathKey(file));
        const std::vector<fs::path>& own = watched.dependencies.at(file);
        auto last = watched.reads.find(file);
        const std::vector<fs::path>* reads =
            last != watched.reads.end() && last->second ? &*last->second : nullptr;
        for (const fs::path& path : changed) {
            bool read = std::count(own.begin(), own.end(), path) ||
                        (reads ? std::count(reads->begin(), reads->end(), path) > 0 : isResource(path));
            if (read) causes.push_back(path);
        }
        if (causes.empty()) continue;
        out.files.push_back(file);
        out.causes.insert(causes.begin(), causes.end());
    }
    return out;
}

// A changed file as a person reads it: from the working directory when it lies below it.
std::string shown(const fs::path& file) {
    std::error_code ec;
    fs::path here = pathKey(fs::current_path(ec));
    auto [end, _] = std::mismatch(here.begin(), here.end(), file.begin(), file.end());
    return end == here.end() ? file.lexically_relative(here).string() : file.string();
}

// A run again in one line: "rerun of 2 flows after resources/Main.storyboard changed: 2 passed,
// 0 failed".
void sayRerun(const Touched& rerun, const FlowRun& run, std::ostream& out) {
    out << "rerun of ";
    if (rerun.files.size() == 1)
        out << rerun.files.front();
    else
        out << rerun.files.size() << " flows";
    out << " after " << shown(*rerun.causes.begin());
    if (rerun.causes.size() == 2) out << " and " << shown(*std::next(rerun.causes.begin()));
    if (rerun.causes.size() > 2) out << " and " << rerun.causes.size() - 1 << " other files";
    out << " changed: " << run.outcome() << run.picturesNote() << std::endl;
}

// Waits for changes, then for a quiet moment; false when a signal came instead.
bool waitForChanges(Watches& watches, int signals, std::set<fs::path>& changed) {
    pollfd fds[2] = {{watches.fd(), POLLIN, 0}, {signals, POLLIN, 0}};
    int timeout = -1;
    for (;;) {
        int ready = poll(fds, 2, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        if (fds[1].revents & POLLIN) {
            // Taken here, so that it does not stop the process once signals are let through.
            signalfd_siginfo signal{};
            ssize_t taken = ::read(signals, &signal, sizeof signal);
            (void)taken;
            return false;
        }
        if (ready == 0) return true;
        watches.read(changed);
        timeout = kQuietMilliseconds;
    }
}

} // namespace

int watchFlows(const std::vector<std::string>& named, const std::string& delegateClassName, std::ostream& out,
               std::ostream& err, const FlowFilesOptions& options, const FlowRun& firstRun) {
    fs::path resources = pathKey(resourceDirectory());
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    Watches watches;
    int status = firstRun.status;
    int signals = signalfd(-1, &stopping, SFD_CLOEXEC);
    if (watches.fd() < 0 || signals < 0) {
        err << "orvalo: --watch: cannot watch files: " << std::strerror(errno) << "\n";
        return status;
    }
    Watched watched;
    recordReads(watched, firstRun.results);
    watch(watches, watched, named, options, resources);
    if (!options.quiet) {
        std::set<fs::path> files;
        for (const auto& [flow, dependencies] : watched.dependencies)
            files.insert(dependencies.begin(), dependencies.end());
        out << "watching " << files.size() << (files.size() == 1 ? " file" : " files")
            << " and the app's resources; Ctrl+C stops" << std::endl;
    }
    // Each run again says one line of its own; a flow's failure still shows in full on err.
    FlowFilesOptions again = options;
    again.quiet = true;
    for (;;) {
        // A signal while flows run stops the run at once; while waiting, it ends the watch here.
        sigprocmask(SIG_BLOCK, &stopping, nullptr);
        std::set<fs::path> changed;
        bool goOn = waitForChanges(watches, signals, changed);
        sigprocmask(SIG_UNBLOCK, &stopping, nullptr);
        if (!goOn) break;
        std::set<std::string> before(watched.selection.files.begin(), watched.selection.files.end());
        watch(watches, watched, named, options, resources);
        std::set<fs::path> canonicalChanged;
        for (const fs::path& path : changed)
            canonicalChanged.insert(pathKey(path));
        Touched rerun = touched(watched, canonicalChanged, resources, before);
        if (rerun.files.empty()) continue;
        FlowRun run = runFlowSelection(rerun.files, delegateClassName, out, err, again);
        recordReads(watched, run.results);
        if (!options.quiet) sayRerun(rerun, run, out);
        status = run.status;
    }
    close(signals);
    return status;
}

} // namespace platform
