// Folder trees for the search benchmark: a given number of entries (folders
// and empty files), deeper than the search looks, with a few installed copies.
#ifndef ORIM_BENCH_SEARCH_TREE_H
#define ORIM_BENCH_SEARCH_TREE_H

#include <string>

namespace search_bench
{

struct TreeShape {
    long entries; // folders and files made, about
    long folders; // of which folders
    int copies;   // orim/core-* folders among them
};

// Makes the tree under `root` (which must not exist). False with errno set when
// a folder or file could not be made.
bool make_tree(const std::string &root, long entries, TreeShape *shape);

// Removes the tree; false when something was left.
bool remove_tree(const std::string &root);

} // namespace search_bench

#endif
