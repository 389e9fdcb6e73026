// Scratch folders, stand-in programs and a PATH override for the utility tests.
#ifndef ORIM_TESTS_INSTALLER_UTILS_SCRATCH_H
#define ORIM_TESTS_INSTALLER_UTILS_SCRATCH_H

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace scratch
{

// Owns a uniquely named folder under the system temporary folder for one object's lifetime. The
// destructor deletes the folder and everything in it, and copying is deleted so that exactly one
// object deletes it.
class Folder
{
public:
    Folder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orim-utils-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why the path is built in a
        // mutable string. If it fails, the test is marked failed and construction still completes.
        if (mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~Folder()
    {
        // The error_code overload keeps the destructor from throwing, and any error during removal
        // is ignored.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    const std::string &path() const { return path_; }
    std::string at(const std::string &name) const { return path_ + "/" + name; }

    // Truncates or creates the file at path_/name but makes no parent folders, so the name's
    // folders must already exist. Only executable files are set to mode 0755. Returns the full
    // path for use in assertions.
    std::string write(const std::string &name, const std::string &content,
                      bool executable = false) const
    {
        std::string file = at(name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
        if (executable && chmod(file.c_str(), 0755) != 0)
            ADD_FAILURE() << "chmod " << file;
        return file;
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
    // stat follows symbolic links, so a link whose target is gone counts as absent.
    return stat(path.c_str(), &info) == 0;
}

// Puts a folder of stand-in programs in front of PATH for the test's lifetime.
class PathFront
{
public:
    explicit PathFront(const std::string &folder)
    {
        const char *old = getenv("PATH");
        // When PATH is unset, the fallback is saved instead, and the destructor then sets PATH to
        // that fallback rather than unsetting it.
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
        // Flushing before the redirect keeps text that stdio has already buffered out of the
        // capture file.
        fflush(stdout);
        fflush(stderr);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        for (int target : {STDOUT_FILENO, STDERR_FILENO}) {
            if (stream >= 0 && stream != target)
                continue;
            // The duplicate of the original descriptor is what the destructor restores; entries
            // left at -1 mark a stream that was never redirected.
            saved_[target] = dup(target);
            dup2(fd, target);
        }
        // dup2 has already copied the descriptor onto each target, so the file stays open through
        // those targets after this close.
        close(fd);
    }
    ~CapturedOutput()
    {
        // Flushing before restoring sends text buffered during the capture to the file, not to the
        // restored stream.
        fflush(stdout);
        fflush(stderr);
        for (int target : {STDOUT_FILENO, STDERR_FILENO}) {
            if (saved_[target] < 0)
                continue;
            dup2(saved_[target], target);
            close(saved_[target]);
        }
    }
    CapturedOutput(const CapturedOutput &) = delete;
    CapturedOutput &operator=(const CapturedOutput &) = delete;

private:
    // Indexed by descriptor number, so slots 1 and 2 hold the saved stdout and stderr; slot 0 is
    // never used.
    int saved_[3] = {-1, -1, -1};
};

} // namespace scratch

#endif
