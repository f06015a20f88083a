// Times loading a packed game list of 1,000, 10,000 and 100,000 tree nodes:
// (a) inflating the body alone, (b) inflating and parsing it with TinyXML
// alone (freeing the document included, as the loader frees its own),
// (c) LoadGameList on the file, which adds reading the file, the section
// readers and the default icons. (a) and (b) start from the packed bytes in
// memory. Each figure is the best of several runs: the machine is shared.
#include <windows.h>

#include <tinyxml.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench_timing.h"
#include "big_game_list.h"
#include "engine/paths.h"
#include "gamelist/game_list_file.h"
#include "gamelist/game_list_manager.h"

namespace {

// The body inflated into a buffer of the header's length, as the loader
// does, followed by a terminating zero.
bool Inflate(const std::string& packed, std::unique_ptr<char[]>* text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(packed.data());
  uLongf length = PackedTextLength(bytes);
  text->reset(new char[length + 1]);
  if (uncompress(reinterpret_cast<Bytef*>(text->get()), &length, bytes + PACKED_HEADER_SIZE,
                 static_cast<uLong>(packed.size() - PACKED_HEADER_SIZE)) != Z_OK) {
    return false;
  }
  (*text)[length] = '\0';
  return true;
}

}  // namespace

int main() {
  char temp[MAX_PATH] = "";
  GetTempPathA(sizeof temp, temp);
  const std::string path = std::string(temp) + "gamelist_load_bench.zip";
  // The default icon files are looked for below the working directory.
  VRN::SetWorkDir(nullptr);

  struct Size {
    int nodes;
    int runs;
  };
  const Size sizes[] = {{1000, 30}, {10000, 15}, {100000, 9}};
  double perNode10000 = 0;
  double ratio = 0;
  for (const Size& size : sizes) {
    std::string packed;
    if (!PackGameList(MakeGameList(size.nodes), &packed) || !WriteFileBytes(path, packed)) return 1;

    // The three figures are taken in turns, so that they meet the same
    // load of the machine; each keeps its best run.
    double inflate = -1;
    double parse = -1;
    double load = -1;
    for (int run = 0; run < size.runs; ++run) {
      auto manager = std::make_unique<GameListManager>();
      const bool done =
          KeepBest(&inflate, Time([&] {
                     std::unique_ptr<char[]> text;
                     return Inflate(packed, &text);
                   })) &&
          KeepBest(&parse, Time([&] {
                     std::unique_ptr<char[]> text;
                     if (!Inflate(packed, &text)) return false;
                     TiXmlDocument document;
                     document.Parse(text.get());
                     return !document.Error();
                   })) &&
          KeepBest(&load, Time([&] { return manager->LoadGameList(path.c_str(), 0) == 1; }));
      if (!done) return 1;
    }

    const double perNode = load * 1000.0 / size.nodes;
    std::printf("%d nodes: inflate %.2f ms, inflate+parse %.2f ms, LoadGameList %.2f ms"
                " (%.3f us per node)\n",
                size.nodes, inflate, parse, load, perNode);
    if (size.nodes == 10000) perNode10000 = perNode;
    if (size.nodes == 100000) {
      std::printf("per-node time of LoadGameList 100000/10000: %.2f\n", perNode / perNode10000);
      ratio = load / parse;
    }
  }
  DeleteFileA(path.c_str());
  std::printf("load/parse ratio at 100000 nodes: %.2f\n", ratio);
  return 0;
}
