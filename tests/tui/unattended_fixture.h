// What the unattended suites share: orim_ui run as a plain process with no
// terminal at all (standard input from /dev/null, standard output and error into
// files), in a kit of the menus fixture, and the session log read back.
#ifndef ORIM_TESTS_UNATTENDED_FIXTURE_H
#define ORIM_TESTS_UNATTENDED_FIXTURE_H

#include "menus_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace unattended
{

struct Run {
    int status = -1; // exit status, 128 + signal, -1 when it did not end in time
    std::string out;
    std::string err;
};

// Runs `program` with `args` in `workdir` with exactly the environment of
// `options` (the pty harness's clean one, without a terminal), and waits at most
// `seconds`.
inline Run run_without_terminal(const tui::LaunchOptions &options,
                                const std::vector<std::string> &args, int seconds = 20)
{
    scratch::Folder capture;
    const std::string outPath = capture.at("out");
    const std::string errPath = capture.at("err");
    std::vector<std::string> env = {"HOME=" + capture.path(), "TERM=xterm-256color",
                                    "LANG=C.UTF-8"};
    for (const auto &[name, value] : options.env) {
        if (!value.empty())
            env.push_back(name + "=" + value);
    }
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {options.program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    Run run;
    pid_t child = fork();
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(options.workdir.c_str()) != 0)
            _exit(126);
        // No controlling terminal either: a new session has none.
        (void)setsid();
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    EXPECT_GT(child, 0);
    if (child <= 0)
        return run;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << options.program << " did not end within " << seconds << " s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.out = scratch::read_file(outPath);
    run.err = scratch::read_file(errPath);
    return run;
}

inline Run run_answers(const menus::Kit &kit, const std::vector<std::string> &args)
{
    return run_without_terminal(kit.options(), args);
}

inline std::vector<std::string> log_lines(const std::string &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines of the log without their timestamps, each checked to have one.
inline std::vector<std::string> events(const std::string &path)
{
    std::vector<std::string> out;
    for (const std::string &line : log_lines(path)) {
        bool stamped = line.size() > 21 && line[4] == '-' && line[10] == 'T' && line[19] == 'Z' &&
                       line[20] == ' ';
        EXPECT_TRUE(stamped) << line;
        out.push_back(stamped ? line.substr(21) : line);
    }
    return out;
}

// The events of `kind` ("run", "verdict", "end", ...), in order.
inline std::vector<std::string> events_of(const std::vector<std::string> &all,
                                          const std::string &kind)
{
    std::vector<std::string> out;
    for (const std::string &event : all) {
        if (event.rfind(kind, 0) == 0)
            out.push_back(event);
    }
    return out;
}

// A stand-in dpkg-query that calls every package installed, so the kit's own
// script validates dependencies as satisfied.
inline std::string all_installed_tools()
{
    static scratch::Folder tools;
    tools.write("dpkg-query", "#!/bin/sh\nprintf 'install ok installed'\n", true);
    return tools.path();
}

inline void put_first_on_path(tui::LaunchOptions &options, const std::string &folder)
{
    for (auto &[name, value] : options.env) {
        if (name == "PATH")
            value = folder + ":" + value;
    }
}

} // namespace unattended

#endif
