// Scratch folders removed at the end of their scope, files written into them,
// stand-in programs put in front of PATH, and this process's output captured.
#ifndef ORIM_TESTS_SUPPORT_SCRATCH_H
#define ORIM_TESTS_SUPPORT_SCRATCH_H

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace scratch
{

// Makes a fresh private folder under the temporary directory whose name starts
// with `prefix`. Throws when it cannot: a test must never go on writing into a
// path it does not own.
inline std::string make_folder(const std::string &prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp " + pattern + ": " + strerror(errno));
    return pattern;
}

class Folder
{
public:
    explicit Folder(const std::string &prefix = "orim-test.") : path_(make_folder(prefix)) {}
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    const std::string &path() const { return path_; }
    std::string at(const std::string &name) const { return path_ + "/" + name; }

    // Writes `content` to `name` (which may hold subfolders, made as needed) and
    // returns the file's path; throws when the file cannot be written whole.
    std::string write(const std::string &name, const std::string &content,
                      bool executable = false) const
    {
        std::filesystem::path file = std::filesystem::path(path_) / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << content;
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + file.string());
        if (executable && chmod(file.c_str(), 0755) != 0)
            throw std::runtime_error("chmod " + file.string() + ": " + strerror(errno));
        return file.string();
    }

private:
    std::string path_;
};

inline std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The shell lines of a stand-in program that records each argument it got as
// "[word]" on its own line in `record`, emptied first; a caller appends what the
// stand-in does next.
inline std::string argument_recorder(const std::string &record)
{
    return "#!/bin/sh\n"
           ": > '" +
           record +
           "'\n"
           "for word in \"$@\"; do printf '[%s]\\n' \"$word\" >> '" +
           record + "'; done\n";
}

// Puts a folder of stand-in programs in front of PATH for the test's lifetime.
class PathFront
{
public:
    explicit PathFront(const std::string &folder)
    {
        const char *old = getenv("PATH");
        saved_ = old != nullptr ? old : "/usr/bin:/bin";
        setenv("PATH", (folder + ":" + saved_).c_str(), 1);
    }
    ~PathFront() { setenv("PATH", saved_.c_str(), 1); }
    PathFront(const PathFront &) = delete;
    PathFront &operator=(const PathFront &) = delete;

private:
    std::string saved_;
};

// Points one of this process's streams at a file while alive; without a stream
// given, both standard output and standard error.
class CapturedOutput
{
public:
    explicit CapturedOutput(const std::string &path, int stream = -1)
    {
        fflush(stdout);
        fflush(stderr);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        for (int target : {STDOUT_FILENO, STDERR_FILENO}) {
            if (stream >= 0 && stream != target)
                continue;
            saved_[target] = dup(target);
            EXPECT_GE(saved_[target], 0) << "dup " << target;
            EXPECT_GE(dup2(fd, target), 0) << "dup2 " << target;
        }
        if (fd >= 0)
            close(fd);
    }
    ~CapturedOutput()
    {
        fflush(stdout);
        fflush(stderr);
        for (int target : {STDOUT_FILENO, STDERR_FILENO}) {
            if (saved_[target] < 0)
                continue;
            EXPECT_GE(dup2(saved_[target], target), 0) << "dup2 " << target;
            close(saved_[target]);
        }
    }
    CapturedOutput(const CapturedOutput &) = delete;
    CapturedOutput &operator=(const CapturedOutput &) = delete;

private:
    int saved_[3] = {-1, -1, -1};
};

} // namespace scratch

#endif
