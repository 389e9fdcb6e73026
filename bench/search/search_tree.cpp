/*
 * Builds the folder tree the search benchmark walks and removes it again. make_tree creates the
 * root and three folder levels, pkgA/shareB/core-B.C. Each leaf holds 20 empty files and a
 * "deeper" folder with 20 more, and leaves are added until the count derived from the requested
 * entries is reached. Every eighth top folder also gets stack/orim/core-6.A.0. TreeShape counts
 * each folder and file as it is made, so the caller can compare copies with what the search lists.
 */
#include "search_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace search_bench
{

namespace
{

constexpr int FILES_PER_FOLDER = 20;

// Counts the folder both as an entry and as a folder. On failure, mkdir's errno is left for the
// caller.
bool make_folder(const std::string &path, TreeShape *shape)
{
    if (mkdir(path.c_str(), 0755) != 0)
        return false;
    ++shape->folders;
    ++shape->entries;
    return true;
}

bool make_files(const std::string &folder, TreeShape *shape)
{
    char name[32];
    for (int i = 0; i < FILES_PER_FOLDER; ++i) {
        snprintf(name, sizeof name, "/lib%02d.so", i);
        // O_EXCL makes an existing file a failure rather than a silent reuse.
        int fd = open((folder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        close(fd);
        ++shape->entries;
    }
    return true;
}

} // namespace

bool make_tree(const std::string &root, long entries, TreeShape *shape)
{
    *shape = {};
    if (!make_folder(root, shape))
        return false;
    // Three levels of folders below the root, each leaf with a folder a level
    // deeper and files: the search stops at four levels, so the fifth is there
    // only to be skipped.
    long leaves = entries / (2 * FILES_PER_FOLDER + 2);
    // Each leaf costs 42 entries (two folders and 40 files), hence the divisor. Example: 100000
    // entries give 2380 leaves, whose cube root of about 13.35 gives a fanout of 14. Because 14³ =
    // 2744 is at least 2380, the made < leaves tests end the loops early.
    int fanout = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(leaves))));
    // With fewer than 42 entries, leaves is 0, so only the root is made despite the fanout of 2.
    if (fanout < 2)
        fanout = 2;
    char name[64];
    long made = 0;
    // Copies are added only in top folders that were actually made. With a fanout of 14, that is a
    // = 0 and a = 8, so 2 copies.
    for (int a = 0; a < fanout && made < leaves; ++a) {
        snprintf(name, sizeof name, "/pkg%03d", a);
        std::string levelA = root + name;
        if (!make_folder(levelA, shape))
            return false;
        for (int b = 0; b < fanout && made < leaves; ++b) {
            snprintf(name, sizeof name, "/share%03d", b);
            std::string levelB = levelA + name;
            if (!make_folder(levelB, shape))
                return false;
            for (int c = 0; c < fanout && made < leaves; ++c, ++made) {
                snprintf(name, sizeof name, "/core-%d.%d", b, c); // look-alikes of a copy
                std::string levelC = levelB + name;
                if (!make_folder(levelC, shape) || !make_files(levelC, shape))
                    return false;
                std::string deeper = levelC + "/deeper";
                if (!make_folder(deeper, shape) || !make_files(deeper, shape))
                    return false;
            }
        }
        // One installed copy under every eighth top folder.
        if (a % 8 == 0) {
            snprintf(name, sizeof name, "/orim/core-6.%d.0", a);
            std::string copy = levelA + "/stack" + std::to_string(a);
            if (!make_folder(copy, shape) || !make_folder(copy + "/orim", shape) ||
                !make_folder(copy + name, shape))
                return false;
            ++shape->copies;
        }
    }
    return true;
}

// The error_code overload reports a failure through error instead of throwing.
bool remove_tree(const std::string &root)
{
    std::error_code error;
    std::filesystem::remove_all(root, error);
    return !error;
}

} // namespace search_bench
