/*
 * Defines the fuzzer's input formats. Each Format has a mutation dictionary, seed inputs made here
 * or copied from an optional lobby folder, an optional finish step run after mutation, and a read
 * step that drives the code under test. An Input is a list of named parts. MakeInput picks a seed,
 * mutates one part and applies finish; WriteInput stores each part as a file. Most read steps
 * ignore their argument and open the files in workDir, so the parts must be written there first.
 * Some formats also write fixed support files into workDir when they are built.
 */
#include "formats.h"

#include <windows.h>

#include <tinyxml.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <minizip/unzip.h>

#include "engine/animation_script.h"
#include "engine/file_lookup.h"
#include "engine/pack_archive.h"
#include "engine/paths.h"
#include "engine/resource_manager.h"
#include "engine/textures.h"
#include "engine/xml_parser.h"
#include "gamelist/game_list_file.h"
#include "gamelist/game_list_manager.h"
#include "png_fixture.h"
#include "resource_fixtures.h"
#include "shell/area_config.h"
#include "skin/skin_image_registry.h"
#include "skin/skin_surface.h"
#include "temp_dir.h"

namespace fuzz {
namespace {

// The second password every pack is opened with, after no password.
constexpr const char* SKIN_PASSWORD = "kimqziggdjrg";

// Sub-tree expansions per game-list input: a sub-tree that names itself
// would otherwise be opened for ever (the panel opens one per click).
constexpr int MAX_EXPANSIONS = 200;
// Entries listed per pack, and bytes read per entry.
constexpr int MAX_PACK_ENTRIES = 512;
// 1 MiB cap, so a huge size claimed in a pack entry only allocates this much per read.
constexpr unsigned long MAX_ENTRY_READ = 1 << 20;

// Joins with a backslash. For example, Path("w", "a.xml") gives "w\a.xml".
std::string Path(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

// An empty lobbyDir yields an empty string without touching the disk. Callers drop empty results,
// so lobby seeds are optional.
std::string ReadLobbyFile(const std::string& lobbyDir, const std::string& name) {
  return lobbyDir.empty() ? std::string() : ReadFileBytes(Path(lobbyDir, name));
}

// If packing fails, the plain text is used unchanged.
std::string Packed(const std::string& text) {
  std::string packed;
  return PackGameList(text, &packed) ? packed : text;
}

// ---- game lists ------------------------------------------------------------

const char MADE_GAME_LIST[] =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<GameList>\n"
    "<WebURL><URL id=\"1\" type=\"1\" url=\"http://a/\" config=\"c\"/></WebURL>\n"
    "<DownloadCenters><C id=\"1\" keyword=\"k\" nettype=\"1\" dir=\"http://d/\"/></DownloadCenters>\n"
    "<OnlineCenters><C id=\"1\" nettype=\"0\" url=\"http://o/\"/></OnlineCenters>\n"
    "<Games><G id=\"100\" keyword=\"g100\" name=\"\xD3\xCE\xCF\xB7\" comroom=\"MMORPG\"/>"
    "<G id=\"101\" keyword=\"g101\" name=\"b\"/><G id=\"102\" keyword=\"g102\"/>"
    "<G id=\"103\" keyword=\"g103\"/><G id=\"104\" keyword=\"g104\"/><G id=\"105\" keyword=\"g105\"/></Games>\n"
    "<GameRooms><R id=\"7\" name=\"r\" ip=\"1.2.3.4\" port=\"80\" maxplayers=\"4\" tablecnt=\"2\" "
    "tablechaircnt=\"4\" tablestyle=\"1\" playtype=\"1\" svrid=\"3\"/></GameRooms>\n"
    "<GameTrees><T nodename=\"t\" id=\"1\" nodetypeid=\"1\">"
    "<N id=\"10\" nodetypeid=\"3\" nodename=\"b\" expand=\"1\">"
    "<N id=\"11\" nodetypeid=\"4\" contentid=\"100\"/><N id=\"12\" nodetypeid=\"4\" contentid=\"101\"/>"
    "<N id=\"13\" nodetypeid=\"4\" contentid=\"102\"/><N id=\"14\" nodetypeid=\"4\" contentid=\"103\"/>"
    "<N id=\"15\" nodetypeid=\"4\" contentid=\"104\"/><N id=\"16\" nodetypeid=\"4\" contentid=\"105\"/>"
    "<N id=\"500\" nodetypeid=\"3\" havesubtree=\"1\"/><N id=\"17\" nodetypeid=\"5\" url=\"http://w/\"/>"
    "</N></T></GameTrees>\n"
    "<SubTree id=\"500\"><N id=\"501\" nodetypeid=\"6\" contentid=\"100\">"
    "<N id=\"502\" nodetypeid=\"7\" contentid=\"7\"/><N id=\"500\" nodetypeid=\"3\" havesubtree=\"1\"/></N>"
    "</SubTree>\n<SubTree id=\"600\"/>\n</GameList>\n";

// Adds the section names, attribute fragments and the self-naming sub-tree node of MADE_GAME_LIST
// to the generic XML tokens, so mutations can recombine them.
std::vector<std::string> GameListTokens() {
  std::vector<std::string> tokens = XmlTokens();
  for (const char* name : {"WebURL", "DownloadCenters", "OnlineCenters", "Games", "GameRooms", "GameTrees",
                           "SubTree", " id=\"500\"", " nodetypeid=\"4\"", " nodetypeid=\"7\"", " nodetypeid=\"1\"",
                           " contentid=\"100\"", " contentid=\"7\"", " havesubtree=\"1\"", " expand=\"1\"",
                           " nodename=\"", " keyword=\"", " comroom=\"WebComRoom\"", " type=\"1\"", " nettype=\"",
                           " port=\"", "<SubTree id=\"500\">", "</SubTree>", "<N id=\"500\" nodetypeid=\"3\" havesubtree=\"1\"/>"}) {
    tokens.push_back(name);
  }
  return tokens;
}

// Walks depth first, parents before children, and appends to out without clearing it.
void VisitNodes(GameNode* node, std::vector<GameNode*>& out) {
  out.push_back(node);
  for (GameNode* child : node->children) VisitNodes(child, out);
}

// Opens every branch with a sub-tree the way the game tree does on a
// click: LoadTree, then the sub-tree's nodes are copied under the branch.
void ExpandSubTrees(GameListManager& manager, GameTreeRecord& tree) {
  // pending grows while it is walked: each expanded node's new children are appended. The loop
  // therefore uses an index, because iterators into a growing vector would become invalid.
  std::vector<GameNode*> pending;
  VisitNodes(tree.root, pending);
  int expansions = 0;
  // Both a node with no sub-tree and an expansion that fails stop at the cap. Every attempt
  // counts, even when LoadTree or FindSubTree fails.
  for (size_t i = 0; i < pending.size() && expansions < MAX_EXPANSIONS; ++i) {
    GameNode* node = pending[i];
    (void)node->Label();
    // subTreeLoaded stops the same node from being opened twice. Copies of a self-naming node
    // attached underneath are new nodes, though, which is why the cap is needed.
    if (!node->hasSubTree || node->subTreeLoaded) continue;
    ++expansions;
    // -1 means the node takes the area of the tree it belongs to.
    const int areaId = node->areaId == -1 ? tree.areaId : node->areaId;
    if (!manager.LoadTree(areaId, node->id)) continue;
    GameTreeRecord* subTree = manager.FindSubTree(node->id);
    if (subTree == nullptr) continue;
    subTree->AttachTo(node);
    node->subTreeLoaded = 1;
    for (GameNode* child : node->children) VisitNodes(child, pending);
  }
  // Online counts are recomputed once, after all expansions.
  tree.root->RecountOnline(NODE_GAME);
}

// Loads the file the same way the panel does, then expands every tree and builds every SubTree
// element directly, both in area 1 and in area 2.
void ReadGameList(const std::string& workDir) {
  const std::string path = Path(workDir, "gamelist_2.zip");
  auto manager = std::make_unique<GameListManager>();
  manager->LoadGameList(path.c_str(), 0);
  std::vector<GameTreeRecord*> trees;
  // The tree pointers are copied first, so any trees added while expanding are not expanded in
  // this pass.
  for (auto& entry : manager->Trees()) trees.push_back(entry.second.get());
  for (GameTreeRecord* tree : trees) ExpandSubTrees(*manager, *tree);
  // Every SubTree the file holds, from the main and the area list.
  TiXmlDocument document;
  if (ReadPackedFile(document, path.c_str()) && document.RootElement() != nullptr) {
    int built = 0;
    // built is incremented in the loop header, so elements skipped for lacking an id still count
    // toward MAX_EXPANSIONS.
    for (TiXmlElement* element = document.RootElement()->FirstChildElement("SubTree");
         element != nullptr && built < MAX_EXPANSIONS; element = element->NextSiblingElement(), ++built) {
      const char* id = element->Attribute("id");
      if (id == nullptr) continue;
      // atoi gives 0 for an id that is not a number, so id 0 is also requested.
      manager->BuildSubTree(&document, std::atoi(id));
      manager->LoadTree(1, std::atoi(id));
      manager->LoadTree(2, std::atoi(id));
    }
  }
  // Clears the manager before it is destroyed.
  manager->Clear();
}

// Seeds come in pairs, as plain text and packed, for the made list and for each lobby list that
// unpacks.
Format GameListFormat(const std::string& lobbyDir, const std::string& workDir) {
  Format format;
  format.name = "gamelist";
  format.dictionary = {GameListTokens(), true};
  // Texts are mutated and packed again; the packed files are also mutated
  // as they are, for the header and the zlib stream.
  std::vector<std::string> texts = {MADE_GAME_LIST};
  for (const char* name : {"gamelist_2.zip", "areagamelist_2.zip", "Users\\10001\\gamelist_2.zip"}) {
    std::string packed = ReadLobbyFile(lobbyDir, name);
    std::string text;
    if (!packed.empty() && UnpackGameList(packed, &text)) texts.push_back(text);
  }
  for (const std::string& text : texts) {
    format.seeds.push_back({{"gamelist.xml", text}});
    format.seeds.push_back({{"gamelist_2.zip", Packed(text)}});
  }
  // A mutated text part is packed and renamed, so input[0] is always gamelist_2.zip when read
  // runs. The area list is always a byte-for-byte copy of it.
  format.finish = [](Input& input, Rng&) {
    if (input[0].name == "gamelist.xml") input[0] = {"gamelist_2.zip", Packed(input[0].bytes)};
    input.push_back({"areagamelist_2.zip", input[0].bytes});
  };
  // The input is not used directly: the list is read back from the file WriteInput stored in
  // workDir.
  format.read = [workDir](const Input&) { ReadGameList(workDir); };
  return format;
}

// ---- Favorite.xml ------------------------------------------------------------

std::string FavoriteXml(int entries) {
  // Entries cycle their fields. For example, i = 2 gives id 102, treeid 2009 (since 2 % 3 == 2)
  // and weight 2. Zero entries give an empty Favorites element.
  std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<Favorites Version=\"1.0\">\n";
  for (int i = 0; i < entries; ++i) {
    char line[160];
    // With the fields this short, each line fits the 160-byte buffer.
    std::snprintf(line, sizeof line,
                  "    <Game date=\"2026-12-0%d\" id=\"%d\" treeid=\"%d\" weight=\"%d\" areaid=\"1\" />\n", 1 + i % 9,
                  100 + i % 7, i % 3 == 2 ? 2009 : 1, i % 4);
    xml += line;
  }
  return xml + "</Favorites>\n";
}

Format FavoriteFormat(const std::string& lobbyDir, const std::string& workDir) {
  Format format;
  format.name = "favorite";
  std::vector<std::string> tokens = XmlTokens();
  for (const char* name : {"Favorites", "Game", " id=\"100\"", " treeid=\"1\"", " treeid=\"2009\"", " weight=\"",
                           " areaid=\"", " date=\"", "<Game id=\"101\" treeid=\"1\"/>"}) {
    tokens.push_back(name);
  }
  format.dictionary = {tokens, true};
  // The seeds cover an empty list and lists of one, five and seven entries.
  for (int entries : {0, 1, 5, 7}) format.seeds.push_back({{"Favorite.xml", FavoriteXml(entries)}});
  std::string lobbyFavorite = ReadLobbyFile(lobbyDir, "Users\\10001\\Favorite.xml");
  if (!lobbyFavorite.empty()) format.seeds.push_back({{"Favorite.xml", lobbyFavorite}});
  // The list the recent games are looked up in, written once.
  const std::string listPath = Path(workDir, "favorite_list_2.zip");
  const std::string favoritePath = Path(workDir, "Favorite.xml");
  // The game list is written when the format is built, not per input, so every read finds the same
  // list.
  WriteInput({{"favorite_list_2.zip", Packed(MADE_GAME_LIST)}}, workDir);
  format.read = [listPath, favoritePath](const Input& input) {
    auto manager = std::make_unique<GameListManager>();
    manager->LoadGameList(listPath.c_str(), 0);
    manager->LoadFavorites(favoritePath.c_str(), 0);
    // Starts from the main tree, from the recent tree itself, from an
    // unknown tree, of an unknown game; the list fills and evicts.
    const int treeIds[] = {1, 1, 2009, 1, 999, 1, 1, 1};
    // Derived from the input size, so different inputs add games in different orders. For example,
    // salt 5 gives ids 105, 106, 107, 100, and so on. Ids 106 and 107 are not in MADE_GAME_LIST.
    const size_t salt = input[0].bytes.size();
    for (int i = 0; i < 8; ++i) manager->AddRecentGame(100 + static_cast<int>((salt + i) % 8), treeIds[i]);
    manager->Clear();  // saves
    // Reads back the file that Clear just saved over the input, so the saved form is parsed as
    // well.
    manager->LoadFavorites(favoritePath.c_str(), 0);
    manager->Clear();
  };
  return format;
}

// ---- PNG images and atlases ---------------------------------------------------

// Sets each chunk's CRC to match its bytes, so that libpng looks further
// than the first changed chunk.
void FixPngChecksums(std::string& png) {
  // Starts after the 8-byte PNG signature. Each chunk is a 4-byte big-endian length, a 4-byte
  // type, the data and a 4-byte CRC, 12 bytes plus the data.
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(png.data() + at);
    const size_t length = (size_t{p[0]} << 24) | (size_t{p[1]} << 16) | (size_t{p[2]} << 8) | p[3];
    // Stops at the first chunk whose length runs past the end. Chunks after it keep their bytes.
    if (length > png.size() - at - 12) return;
    // The CRC covers the type and the data, which are length + 4 bytes starting at at + 4.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), static_cast<uInt>(length + 4));
    // The CRC is stored big-endian right after the data. For an empty chunk it lands at at + 8,
    // and at then advances by 12.
    for (int i = 0; i < 4; ++i) png[at + 8 + length + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
    at += length + 12;
  }
}

// PNG chunk names and byte runs for the mutator to splice in.
std::vector<std::string> PngTokens() {
  return {"IHDR", "IDAT", "IEND", "PLTE", "tRNS", "gAMA", "iCCP", "zTXt", "iTXt", "acTL", "\x89PNG\r\n\x1a\n",
          std::string("\0\0\0\0", 4), "\xFF\xFF\xFF\xFF", std::string("\x7F\xFF\xFF\xFF", 4),
          std::string("\0\0\0\x0DIHDR", 8), std::string("\x78\x9C", 2), std::string("\x08\x06\0\0\0", 5),
          std::string("\x10\x04\0\0\0", 5), std::string("\x08\x03\0\0\0", 5)};
}

// Small images of every colour type: the RGBA one the panel accepts and
// the kinds it refuses.
std::vector<std::string> MadePngs() {
  // The grey image uses 16-bit grey plus alpha: 4 bytes per pixel, so 3 * 2 * 4 = 24 sample bytes.
  std::vector<std::string> pngs = {PngRgba(SamplePicture())};
  PngImage grey;
  grey.width = 3;
  grey.height = 2;
  grey.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
  grey.bitDepth = 16;
  grey.samples.assign(3 * 2 * 4, 0x80);
  pngs.push_back(EncodePng(grey));
  PngImage palette;
  palette.width = 4;
  palette.height = 1;
  palette.colorType = PNG_COLOR_TYPE_PALETTE;
  palette.samples = {0, 1, 2, 1};
  palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // Alpha values are given for the first two palette entries only.
  palette.transparency = {0, 128};
  pngs.push_back(EncodePng(palette));
  // Removes any empty encoding, so no format gets an empty seed.
  pngs.erase(std::remove(pngs.begin(), pngs.end(), std::string()), pngs.end());
  return pngs;
}

std::vector<std::string> LobbyPngs(const std::string& lobbyDir) {
  std::vector<std::string> pngs;
  for (const char* name : {"Skins\\theme\\GameList\\TreeView.png", "Skins\\theme\\GameRoom\\TipBackground.png"}) {
    std::string png = ReadLobbyFile(lobbyDir, name);
    if (!png.empty()) pngs.push_back(png);
  }
  return pngs;
}

// Parts whose names end in ".png" have their checksums fixed, unless OneIn(4) holds. Those inputs
// keep stale CRCs, so checksum failures are exercised as well.
void FinishPng(Input& input, Rng& rng) {
  for (Part& part : input) {
    if (part.name.size() > 4 && part.name.compare(part.name.size() - 4, 4, ".png") == 0 && !rng.OneIn(4)) {
      FixPngChecksums(part.bytes);
    }
  }
}

Format PngFormat(const std::string& lobbyDir, const std::string& workDir) {
  Format format;
  format.name = "png";
  format.dictionary = {PngTokens(), false};
  for (const std::string& png : MadePngs()) format.seeds.push_back({{"image.png", png}});
  for (const std::string& png : LobbyPngs(lobbyDir)) format.seeds.push_back({{"image.png", png}});
  format.finish = FinishPng;
  const std::string path = Path(workDir, "image.png");
  // The decoded image is deleted immediately; only the decoding is under test.
  format.read = [path](const Input&) { delete LoadPng(path.c_str()); };
  return format;
}

// The atlas image lies in a sub-folder with RelativePath set. It has a comment between images and
// a last image with no Name and with negative and oversized rectangle values.
const char MADE_ATLAS[] =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"
    "<ImageSet Name=\"TreeView\" Imagefile=\"sub\\atlas.png\" RelativePath=\"1\">\n"
    "  <Image Name=\"BgHover\" XPos=\"0\" YPos=\"0\" Width=\"3\" Height=\"1\"/>\n"
    "  <!-- a comment among the images -->\n"
    "  <Image Name=\"BgSelect\" XPos=\"1\" YPos=\"1\" Width=\"2\" Height=\"1\"/>\n"
    "  <Image XPos=\"-5\" YPos=\"9\" Width=\"99\" Height=\"-1\"/>\n"
    "</ImageSet>\n";

Format AtlasFormat(const std::string& lobbyDir, const std::string& workDir) {
  Format format;
  format.name = "atlas";
  std::vector<std::string> tokens = XmlTokens();
  std::vector<std::string> pngTokens = PngTokens();
  tokens.insert(tokens.end(), pngTokens.begin(), pngTokens.end());
  for (const char* name : {" Name=\"", " Imagefile=\"", " RelativePath=\"1\"", " RelativePath=\"0\"", " XPos=\"",
                           " YPos=\"", " Width=\"", " Height=\"", "atlas.png", "sub/atlas.png", "<Image Name=\"x\"/>"}) {
    tokens.push_back(name);
  }
  format.dictionary = {tokens, true};
  const std::string png = PngRgba(SamplePicture());
  format.seeds.push_back({{"atlas.xml", MADE_ATLAS}, {"atlas.png", png}});
  // Each lobby atlas pairs with its image, named after the last path component. For example,
  // "GameList\TreeView" gives "TreeView.png".
  for (const char* name : {"GameList\\TreeView", "GameRoom\\TipBackground"}) {
    std::string xml = ReadLobbyFile(lobbyDir, std::string("Skins\\theme\\") + name + ".xml");
    std::string image = ReadLobbyFile(lobbyDir, std::string("Skins\\theme\\") + name + ".png");
    const char* file = std::strrchr(name, '\\') + 1;
    if (!xml.empty() && !image.empty()) format.seeds.push_back({{"atlas.xml", xml}, {std::string(file) + ".png", image}});
  }
  format.finish = FinishPng;
  const std::string path = Path(workDir, "atlas.xml");
  // A local registry is used, so the process-wide instance that the tree tests load stays
  // untouched.
  format.read = [path](const Input&) {
    SkinImageRegistry registry;
    registry.LoadAtlas(path.c_str());
    // Surface() is requested so each image found is actually cut from the decoded atlas.
    // "TreeView." looks up an empty image name.
    for (const char* name : {"TreeView.BgHover", "TreeView.BgSelect", "TreeView.", "TipBackground.TopLeft"}) {
      const SkinImage* image = registry.FindImage(name);
      if (image != nullptr) (void)image->Surface();
    }
    // Clears the local registry before it goes out of scope.
    registry.ClearAll();
  };
  return format;
}

// ---- pack archives ----------------------------------------------------------

std::string MadePack(const std::string& workDir, const char* password) {
  // A real pack with one index, one PNG and one entry whose name has non-ASCII bytes and a
  // backslash.
  const std::string path = Path(workDir, "made.pak");
  {
    // The inner scope releases the pack before its file is read, so the bytes are complete.
    VRN::PackArchivePtr pack(VRN::CreatePackArchive());
    pack->Open(path.c_str(), password, VRN::PACK_CREATE);
    pack->AddData("Index.xml", "<resources/>", 12);
    const std::string png = PngRgba(SamplePicture());
    pack->AddData("Skins/a.png", png.data(), static_cast<unsigned long>(png.size()));
    pack->AddData("\xD6\xD0\\b.txt", "x", 1);
    pack->Close();
  }
  // Reads the bytes back and deletes the file, so only the returned bytes remain as a seed.
  std::string bytes = ReadFileBytes(path);
  DeleteFileA(path.c_str());
  return bytes;
}

// The entry names of a pack as minizip lists them.
std::vector<std::string> ListEntries(const std::string& path) {
  // Names are listed with minizip directly, so entries are found even when the pack API cannot
  // open the archive.
  std::vector<std::string> names;
  unzFile reader = VRN::OpenPackFile(path.c_str());
  if (reader == nullptr) return names;
  // Stops at the end, at the first error, or at MAX_PACK_ENTRIES names.
  for (int status = unzGoToFirstFile(reader); status == UNZ_OK && names.size() < MAX_PACK_ENTRIES;
       status = unzGoToNextFile(reader)) {
    char name[MAX_PATH];
    unz_file_info info;
    // The name is read into a MAX_PATH buffer, so longer names come back truncated.
    if (unzGetCurrentFileInfo(reader, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    names.push_back(name);
  }
  unzClose(reader);
  return names;
}

// Every result is ignored; each call is made only to exercise the pack API.
void ReadEntries(VRN::PackArchive& pack, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    pack.Exists(name.c_str());
    pack.GetCrc(name.c_str());
    const unsigned long size = std::min(pack.GetSize(name.c_str()), MAX_ENTRY_READ);
    // One spare byte keeps the buffer non-empty even for a size of 0.
    std::vector<char> buffer(size + 1);
    pack.Read(name.c_str(), buffer.data(), size);
  }
}

void ReadPack(const std::string& path, const std::string& bytes) {
  const std::vector<std::string> names = ListEntries(path);
  // Each pack is opened without a password and with the skin password, by each of the routes
  // below.
  for (const char* password : {static_cast<const char*>(nullptr), SKIN_PASSWORD}) {
    VRN::PackArchivePtr pack(VRN::CreatePackArchive());
    if (pack->Open(path.c_str(), password, VRN::PACK_READ)) ReadEntries(*pack, names);
    // The same bytes are also opened from memory, so file and memory readers see identical input.
    if (!bytes.empty() && pack->OpenMemory(bytes.data(), static_cast<unsigned long>(bytes.size()), password)) {
      ReadEntries(*pack, names);
    }
    pack->Close();
    // Attaches the pack globally, once not on demand and once on demand. Every listed entry is
    // loaded and freed, then the pack is detached so the next input starts with none attached.
    for (int onDemand = 0; onDemand < 2; ++onDemand) {
      if (!VRN::AttachPack(path.c_str(), password, onDemand)) continue;
      for (const std::string& name : names) {
        unsigned long size = 0;
        VRN::FreeFileData(VRN::LoadFromPacks(name.c_str(), &size));
      }
      VRN::DetachAllPacks();
    }
  }
}

// Zip record signatures, small field values, an all-ones value, a path that climbs out of its
// folder, and a 300-character name, longer than MAX_PATH.
std::vector<std::string> PackTokens() {
  return {std::string("PK\x03\x04", 4), std::string("PK\x01\x02", 4), std::string("PK\x05\x06", 4),
          std::string("PK\x06\x06", 4), std::string("PK\x06\x07", 4), std::string("\x08\0", 2),
          std::string("\0\0", 2), std::string("\x01\0", 2), "\xFF\xFF\xFF\xFF", "Index.xml", "..\\..\\x",
          std::string(300, 'n')};
}

Format PackFormat(const std::string& lobbyDir, const std::string& workDir) {
  Format format;
  format.name = "pack";
  format.dictionary = {PackTokens(), false};
  // One made pack has no password and one uses the skin password, matching the two passwords
  // ReadPack tries.
  format.seeds.push_back({{"pack.skin", MadePack(workDir, nullptr)}});
  format.seeds.push_back({{"pack.skin", MadePack(workDir, SKIN_PASSWORD)}});
  std::string skin = ReadLobbyFile(lobbyDir, "Skins\\GameList.skin");
  if (!skin.empty()) format.seeds.push_back({{"pack.skin", skin}});
  const std::string path = Path(workDir, "pack.skin");
  // The file in workDir and the raw input bytes are the same data; they are read as a file and
  // from memory.
  format.read = [path](const Input& input) { ReadPack(path, input[0].bytes); };
  return format;
}

// ---- resource lists, animation scripts, textures ------------------------------

const char MADE_RESOURCE_LIST[] =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"
    "<resources name=\"Default\">\n"
    "  <texture filename=\"tex.png\" resname=\"Image\"/>\n"
    "  <packet filename=\"extra.pak\" resname=\"p\"/>\n"
    "  <animation filename=\"anim.xml\" resname=\"Style\"/>\n"
    "  <resource filename=\"tex.tga\" resname=\"Raw\"/>\n"
    "  <texture filename=\"tex.tga\" resname=\"Tga\"/>\n"
    "  <texture filename=\"Skins/a.png\" resname=\"Packed\"/>\n"
    "  <effect filename=\"none.wav\" resname=\"Click\"/>\n"
    "  <stream filename=\"none.ogg\" resname=\"Music\"/>\n"
    "</resources>\n<resources><texture filename=\"tex.png\" resname=\"Image\"/></resources>\n";

// Frames cover both the texture-and-rectangle form and the texresname-and-texrange form. Alpha
// values go above 255 and below zero.
const char MADE_ANIMATION[] =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"
    "<animation size=\"64, 32\" clip=\"1\">\n"
    "  <aniframe keyword=\"a\" texture=\"Default.Image\" rectangle=\"0, 0, 3, 2\" alpha=\"300\" delaytime=\"100\""
    " offset=\"1,2\" method=\"2\" effect=\"Click\"/>\n"
    "  <aniframe texresname=\"Image\" texrange=\"1,1,1,1\" waittime=\"5\" alpha=\"-5\"/>\n"
    "</animation>\n";

// Appends format-specific words to the shared XML tokens.
std::vector<std::string> EngineXmlTokens(std::initializer_list<const char*> names) {
  std::vector<std::string> tokens = XmlTokens();
  for (const char* name : names) tokens.push_back(name);
  return tokens;
}

Format ResourceListFormat(const std::string& lobbyDir, const std::string& workDir) {
  Format format;
  format.name = "reslist";
  format.dictionary = {EngineXmlTokens({"resources", "packet", "resource", "texture", "animation", "effect",
                                        "stream", " filename=\"", " resname=\"", " name=\"", "_GLOBAL", "tex.png",
                                        "anim.xml", "extra.pak", "pack.skin", "a.b.c", ".b"}),
                       true};
  format.seeds.push_back({{"Index.xml", MADE_RESOURCE_LIST}});
  std::string index = ReadLobbyFile(lobbyDir, "Skins\\GameList\\Index.xml");
  if (!index.empty()) format.seeds.push_back({{"Index.xml", index}});
  // The files the lists name, in the working directory and in a pack.
  const RgbaPicture picture = SamplePicture();
  // The files the list names are written once when the format is built. extra.pak uses the skin
  // password, the same one passed to LoadResourceList.
  WriteInput({{"tex.png", PngRgba(picture)}, {"tex.tga", Tga(picture, 32, true)}, {"anim.xml", MADE_ANIMATION},
              {"extra.pak", MadePack(workDir, SKIN_PASSWORD)}},
             workDir);
  // Lobby skin files are copied in under their own names when present, for lists copied from the
  // lobby.
  for (const char* name : {"TreeStyle.tga", "TreeStyle.xml"}) {
    std::string bytes = ReadLobbyFile(lobbyDir, std::string("Skins\\GameList\\") + name);
    if (!bytes.empty()) WriteInput({{name, bytes}}, workDir);
  }
  format.read = [](const Input& input) {
    const std::string& list = input[0].bytes;
    std::unique_ptr<VRN::ResourceManager> manager = VRN::ResourceManager::Create();
    // The low bit of the list's size chooses lazy loading. For example, a 301-byte list loads
    // lazily, and a 300-byte list does not.
    const int lazy = static_cast<int>(list.size() & 1);
    manager->LoadResourceList(list.data(), static_cast<unsigned long>(list.size()), SKIN_PASSWORD, lazy);
    manager->LoadResourcesData();
    // Every resource type is asked for every name, so lookups of the wrong type are covered too.
    for (int type = VRN::RES_UNKNOWN; type < VRN::RES_TYPE_COUNT; ++type) {
      for (const char* name : {"Default.Image", "Default.Style", "Default.Raw", "Default.Tga", "Default.Packed",
                               "Image", "Default.TreeStyle", "Default.TreeStyleImage"}) {
        manager->GetResource(type, name);
      }
    }
    // The manager is released first, and then every attached pack is detached so the next input
    // starts clean.
    manager.reset();
    VRN::DetachAllPacks();
  };
  return format;
}

Format AnimationFormat(const std::string& lobbyDir) {
  Format format;
  format.name = "animation";
  format.dictionary = {EngineXmlTokens({"animation", "aniframe", " size=\"", " clip=\"", " keyword=\"",
                                        " delaytime=\"", " waittime=\"", " method=\"", " offset=\"", " texture=\"",
                                        " texresname=\"", " alpha=\"", " rectangle=\"", " texrange=\"", " effect=\"",
                                        ",", ", ", "\x89\x41\x4E\x49"}),
                       true};
  format.seeds.push_back({{"anim.xml", MADE_ANIMATION}});
  std::string lobbyScript = ReadLobbyFile(lobbyDir, "Skins\\GameList\\TreeStyle.xml");
  if (!lobbyScript.empty()) format.seeds.push_back({{"anim.xml", lobbyScript}});
  format.read = [](const Input& input) {
    const std::string& script = input[0].bytes;
    if (script.empty()) return;  // size 0 would name a file
    VRN::XmlParser parser;
    VRN::LoadAnimationScript(&parser, "fuzz", script.data(), static_cast<unsigned long>(script.size()));
  };
  return format;
}

// The input is decoded once on its own and once through texture creation. The texture is released
// at once.
void ReadTexture(const Input& input) {
  const std::string& bytes = input[0].bytes;
  const unsigned long size = static_cast<unsigned long>(bytes.size());
  VRN::DecodeTexture(bytes.data(), size);
  VRN::ReleaseTexture(VRN::CreateTexture(bytes.data(), size));
}

Format TextureFormat(const std::string& name, std::vector<std::string> seeds, std::vector<std::string> tokens) {
  Format format;
  format.name = name;
  format.dictionary = {std::move(tokens), false};
  for (std::string& seed : seeds) {
    // Empty seeds are skipped, so a failed encoding adds nothing.
    if (!seed.empty()) format.seeds.push_back({{"texture", std::move(seed)}});
  }
  // Only the PNG texture format fixes checksums, three times in four as FinishPng does.
  if (name == "texture-png") format.finish = [](Input& input, Rng& rng) {
    if (!rng.OneIn(4)) FixPngChecksums(input[0].bytes);
  };
  format.read = ReadTexture;
  return format;
}

std::vector<Format> TextureFormats(const std::string& lobbyDir) {
  const RgbaPicture picture = SamplePicture();
  std::vector<Format> formats;
  std::vector<std::string> pngs = MadePngs();
  // PNG textures start from the same made and lobby images as the png format.
  for (std::string& png : LobbyPngs(lobbyDir)) pngs.push_back(png);
  formats.push_back(TextureFormat("texture-png", pngs, PngTokens()));
  formats.push_back(TextureFormat(
      "texture-jpeg", {Jpeg(picture), Jpeg(picture, true)},
      {"\xFF\xD8", "\xFF\xD9", "\xFF\xC0", "\xFF\xC2", "\xFF\xC4", "\xFF\xDA", "\xFF\xDB", "\xFF\xDD", "\xFF\xE0",
       "\xFF\xFE", std::string("\xFF\0", 2), "\xFF\xFF\xFF\xFF", "JFIF"}));
  formats.push_back(TextureFormat(
      "texture-bmp",
      {Bmp(picture, 24, false), Bmp(picture, 32, false), Bmp(picture, 24, true), Bmp(picture, 32, true)},
      {"BM", std::string("\x28\0\0\0", 4), std::string("\x18\0", 2), std::string("\x20\0", 2),
       std::string("\x08\0", 2), std::string("\x03\0\0\0", 4), "\xFF\xFF\xFF\xFF", std::string("\0\0\0\x80", 4)}));
  // Three made TGAs, plus the lobby's TreeStyle.tga when present.
  std::vector<std::string> tgas = {Tga(picture, 24, false), Tga(picture, 32, false), Tga(picture, 32, true)};
  std::string lobbyTga = ReadLobbyFile(lobbyDir, "Skins\\GameList\\TreeStyle.tga");
  if (!lobbyTga.empty()) tgas.push_back(lobbyTga);
  formats.push_back(TextureFormat("texture-tga", tgas,
                                  {std::string("\0\0\x02\0", 4), std::string("\x18", 1), std::string("\x20", 1),
                                   std::string("\x28", 1), "\xFF\xFF", std::string("\0\0", 2)}));
  return formats;
}

// ---- AppConfig.xml -------------------------------------------------------------

Format AppConfigFormat(const std::string& lobbyDir, const std::string& workDir) {
  Format format;
  format.name = "appconfig";
  format.dictionary = {EngineXmlTokens({" areaid=\"", " area=\"", "AppConfig", " areaid=\"12\" area=\"7\""}), true};
  // The first seed has the AppConfig root and both attributes. The second uses a different root
  // with areaid on a child element.
  format.seeds.push_back({{"AppConfig.xml", "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"
                                            "<AppConfig areaid=\"12\" area=\"7\" name=\"\xB4\xF3\xCC\xFC\"/>\n"}});
  format.seeds.push_back({{"AppConfig.xml", "<Config area=\"3\"><Child areaid=\"9\"/></Config>"}});
  std::string lobbyConfig = ReadLobbyFile(lobbyDir, "AppConfig.xml");
  if (!lobbyConfig.empty()) format.seeds.push_back({{"AppConfig.xml", lobbyConfig}});
  const std::string path = Path(workDir, "AppConfig.xml");
  // Loads the file and resolves one relative path against it. The result is discarded.
  format.read = [path](const Input&) {
    AreaConfig config;
    config.Load(path.c_str());
    (void)config.AreaFilePath("Icon\\1.bmp");
  };
  return format;
}

// ---- the fuzzer's own check -----------------------------------------------------

volatile bool g_recurseForever = true;

// The flag is volatile and never cleared, so the recursion does not end until the stack runs out.
int Recurse(int depth) {
  if (!g_recurseForever) return depth;
  // Each level reserves 256 bytes of stack.
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  // frame[0] is used after the call returns, so every frame stays alive during the recursion.
  return Recurse(depth + 1) + frame[0];
}

// Each input triggers one deliberate failure: a null write, stack exhaustion, an endless loop or
// an exception. The fuzzer can check that it reports each one.
Format SelfCheckFormat() {
  Format format;
  format.name = "selfcheck";
  format.onRequest = true;
  const char* const faults[] = {"access", "overflow", "hang", "throw"};
  for (const char* fault : faults) format.seeds.push_back({{"selfcheck", fault}});
  // The fault is told by the seed, whatever the mutations did to it.
  format.finish = [faults](Input& input, Rng& rng) { input[0].bytes = faults[rng.Below(4)]; };
  // Any bytes other than the first three names fall through to the throw, and so does "throw"
  // itself.
  format.read = [](const Input& input) {
    const std::string& fault = input[0].bytes;
    if (fault == "access") *static_cast<volatile int*>(nullptr) = 1;
    if (fault == "overflow") Recurse(0);
    if (fault == "hang") for (;;) Sleep(1);
    throw std::runtime_error("escaped");
  };
  return format;
}

}  // namespace

// The list order is fixed: game list, favorites, atlas, png, pack, resource list, animation, the
// four texture formats, app config, then the self-check.
std::vector<Format> MakeFormats(const std::string& lobbyDir, const std::string& workDir) {
  std::vector<Format> formats;
  formats.push_back(GameListFormat(lobbyDir, workDir));
  formats.push_back(FavoriteFormat(lobbyDir, workDir));
  formats.push_back(AtlasFormat(lobbyDir, workDir));
  formats.push_back(PngFormat(lobbyDir, workDir));
  formats.push_back(PackFormat(lobbyDir, workDir));
  formats.push_back(ResourceListFormat(lobbyDir, workDir));
  formats.push_back(AnimationFormat(lobbyDir));
  // TextureFormats yields four formats, which are moved in one by one.
  for (Format& format : TextureFormats(lobbyDir)) formats.push_back(std::move(format));
  formats.push_back(AppConfigFormat(lobbyDir, workDir));
  formats.push_back(SelfCheckFormat());
  return formats;
}

// format.seeds must not be empty, since a seed is picked by index.
Input MakeInput(const Format& format, uint64_t runSeed, uint64_t index) {
  Rng rng = InputRng(runSeed, format.name, index);
  // The Rng is derived from the run seed, the format name and the index, and it drives every
  // random choice below.
  Input input = format.seeds[rng.Below(format.seeds.size())];
  // Only one part of a multi-part seed is mutated per input.
  Mutate(input[rng.Below(input.size())].bytes, format.dictionary, rng);
  // finish runs after mutation, so it can repair or rename what mutation produced.
  if (format.finish) format.finish(input, rng);
  return input;
}

// Writes each part to folder under prefix plus its name.
bool WriteInput(const Input& input, const std::string& folder, const std::string& prefix) {
  bool written = true;
  for (const Part& part : input) {
    const std::string path = Path(folder, prefix + part.name);
    FILE* file = std::fopen(path.c_str(), "wb");
    // A part that cannot be opened marks the result failed. The remaining parts are still written.
    if (file == nullptr) {
      written = false;
      continue;
    }
    // fwrite runs before written is tested, so one failure does not skip the writes of later
    // parts.
    written = std::fwrite(part.bytes.data(), 1, part.bytes.size(), file) == part.bytes.size() && written;
    // fclose is always called, and its failure also marks the result failed.
    written = std::fclose(file) == 0 && written;
  }
  return written;
}

}  // namespace fuzz
