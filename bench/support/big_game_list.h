// Game lists of any size for the benchmarks.
#pragma once

#include <string>

// A lobby's list (GBK XML text) with `nodes` tree nodes in one category
// tree: branches of 50 games, each game with a zone of two rooms, and a
// game or room record for every such node.
std::string MakeGameList(int nodes);

// Writes the bytes to a file, replacing it; false on any failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
