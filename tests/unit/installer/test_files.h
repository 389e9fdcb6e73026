// Scratch files for installer unit tests: a private folder removed at the end.
#ifndef ORIM_TESTS_INSTALLER_TEST_FILES_H
#define ORIM_TESTS_INSTALLER_TEST_FILES_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Creates a unique folder under the system temp directory and removes it, with everything inside,
// when the object is destroyed.
class ScratchDir
{
public:
    ScratchDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orim-unit.XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern ends up holding the real path; a
        // failure ends the process.
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    ~ScratchDir()
    {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Copies are not allowed, since each copy would remove the same folder.
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    std::string write(const std::string &name, const std::string &content) const
    {
        std::filesystem::path file = std::filesystem::path(path_) / name;
        // Parent folders are created, so a name may contain subfolders.
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream writes the bytes unchanged and closes at the end of the statement;
        // write errors are not reported.
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

#endif
