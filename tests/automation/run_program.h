/*
 * Forks a child that execs the binary with both streams sent to scratch files, polls it from the
 * parent until it ends or its time runs out, then folds the files and the wait status into one
 * result. Since the streams go to files and not pipes, a child that writes a lot does not block
 * waiting for the parent to read.
 */
#pragma once

// Runs the program under test (ORVALO_BINARY) as a user would, with a time limit, and keeps what
// it writes to its output and its error output.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct ProgramRun {
    bool finished = false; // within the time allowed
    int status = 0;        // the exit status, or -signal
    std::string out, errors;
};

inline ProgramRun runProgram(const std::vector<std::string>& arguments,
                             std::chrono::seconds limit = std::chrono::seconds(30)) {
    // mkstemp fills in the X's in place, hence a writable array, and creates the file; the child
    // reopens it by name.
    auto scratch = [] {
        char name[] = "/tmp/orvalo-run-XXXXXX";
        close(mkstemp(name));
        return std::string(name);
    };
    const std::string outPath = scratch(), errorsPath = scratch();
    pid_t child = fork();
    if (child == 0) {
        std::FILE* out = std::freopen(outPath.c_str(), "w", stdout);
        std::FILE* err = std::freopen(errorsPath.c_str(), "w", stderr);
        (void)out, (void)err;
        std::vector<char*> argv{const_cast<char*>(ORVALO_BINARY)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(ORVALO_BINARY, argv.data());
        // Reached only when execv fails; _Exit skips the exit handlers and stdio buffers copied
        // from the test process.
        std::_Exit(127);
    }
    ProgramRun run;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + limit;
    bool killed = false;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Reaps the killed child and fills in status, so a timeout reports -9.
            waitpid(child, &status, 0);
            killed = true;
            break;
        }
        usleep(5000);
    }
    run.finished = !killed;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::remove(path.c_str());
        return text.str();
    };
    run.out = read(outPath);
    run.errors = read(errorsPath);
    return run;
}
