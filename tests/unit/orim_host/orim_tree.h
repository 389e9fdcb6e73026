// Folder trees of installed copies for the discovery and status tests.
#ifndef ORIM_TESTS_ORIM_TREE_H
#define ORIM_TESTS_ORIM_TREE_H

#include "offline_config.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace orim_tree
{

// Makes each folder (and its parents) under `root`.
inline void make_folders(const std::string &root, std::initializer_list<std::string> folders)
{
    for (const std::string &folder : folders)
        std::filesystem::create_directories(root + "/" + folder);
}

// The first `count` entries of a found-path table.
inline std::vector<std::string> entries(const char (*table)[FOUND_PATH_LENGTH], int count)
{
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i)
        list.emplace_back(table[i]);
    return list;
}

// A found-path table; made zero-filled on the heap with std::make_unique, since
// 51,200 bytes are a lot for the stack of a test that also forks.
struct Table {
    char rows[FOUND_PATH_MAX][FOUND_PATH_LENGTH];
};

} // namespace orim_tree

#endif
