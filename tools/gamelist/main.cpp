// gamelist: a command-line tool for the people who produce, check and
// ship game lists and skin packs. It runs the same code as the panel.
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "arguments.h"
#include "console.h"
#include "text_encoding.h"
#include "verbs.h"

namespace {

// One command: its word, the usage and help text that --help prints, the syntax ParseArguments
// checks its words against, and the function that runs it.
struct Verb {
  const char* name;
  const char* usage;  // after "gamelist "
  const char* help;   // what it does, one or more lines
  VerbSyntax syntax;
  int (*run)(const Arguments&);
};

// Run searches this table in order and Overview lists it in the same order; the first entry whose
// name matches the command word runs.
const Verb kVerbs[] = {
    {"pack", "pack [--utf8] IN.xml OUT",
     "Writes the XML text IN.xml as a packed game-list file OUT: a 288-byte header\n"
     "holding the text's length, then the text compressed as one zlib stream.\n"
     "  --utf8  IN.xml is UTF-8: convert it to GBK and declare gb2312.\n",
     {{"--utf8"}, {}, 2}, RunPack},
    {"unpack", "unpack [--utf8] IN OUT.xml",
     "Writes the XML text of the packed game-list file IN to OUT.xml.\n"
     "  --utf8  convert the text from GBK to UTF-8 and declare UTF-8.\n",
     {{"--utf8"}, {}, 2}, RunUnpack},
    {"show", "show [--json] IN",
     "Loads the packed game-list file IN as the panel does and prints its trees and\n"
     "sub-trees as an outline: each row's label, kind, id and online count.\n"
     "  --json  print everything the list holds as JSON: games, rooms, web URLs,\n"
     "          download and online centres, trees and sub-trees.\n",
     {{"--json"}, {}, 1}, RunShow},
    {"check", "check IN",
     "Reads the packed game-list file IN as the panel does and reports, by line,\n"
     "what the panel would drop or misread: records after a comment or text that\n"
     "ends a list, repeated game, room and web URL keys, sections and tree elements\n"
     "after the first, nodes naming no game or room, missing required attributes,\n"
     "numbers it reads otherwise than written, sub-trees that no SubTree supplies,\n"
     "and a declaration that makes it read the GBK text as UTF-8.\n"
     "Exit status 0 when clean, 1 with findings.\n",
     {{}, {}, 1}, RunCheck},
    {"theme-check", "theme-check DIR",
     "Reads the theme folder DIR as the panel does: the atlases GameList\\TreeView.xml\n"
     "and GameRoom\\TipBackground.xml and the PNG images they name (an image path\n"
     "without RelativePath is taken from the current folder, as the panel takes it\n"
     "from the lobby's). Reports, by file and line, every image name the view looks\n"
     "up that is missing, images it cannot decode (8-bit RGBA PNG only), rectangles\n"
     "outside their image and names defined again, which lose to the first.\n"
     "Exit status 0 when clean, 1 with findings.\n",
     {{}, {}, 1}, RunThemeCheck},
    {"skin-check", "skin-check LIST.xml",
     "Reads the engine resource list LIST.xml as the resource manager does, with the\n"
     "files it names in the list's folder, and reports by line: missing files,\n"
     "textures it cannot decode, animation scripts that do not read and frames\n"
     "naming textures the list does not declare, names with characters names may\n"
     "not hold, elements without file or resource name and names declared again.\n"
     "Exit status 0 when clean, 1 with findings.\n",
     {{}, {}, 1}, RunSkinCheck},
    {"archive-ls", "archive-ls PACK [--password P]",
     "Lists the entries of a zip pack: size, CRC-32 and name. Every entry is read\n"
     "and proved against its CRC-32, so a wrong password is reported.\n",
     {{}, {"--password"}, 1}, RunArchiveList},
    {"archive-cat", "archive-cat PACK NAME [--password P]",
     "Writes the bytes of the pack's entry NAME to standard output. Names match\n"
     "whatever their case and whichever slash they use.\n",
     {{}, {"--password"}, 2}, RunArchiveCat},
    {"archive-add", "archive-add PACK NAME FILE [--password P]",
     "Adds FILE to the existing pack PACK as the entry NAME, after the present\n"
     "entries, encrypted with the pack's password when it has one. A name the\n"
     "pack already holds is refused.\n",
     {{}, {"--password"}, 3}, RunArchiveAdd},
    {"archive-build", "archive-build LIST.xml PACK [--password P]",
     "Writes a new pack PACK (an existing file is replaced) holding the resource\n"
     "list LIST.xml under its bare name and every file the list names, read from\n"
     "the list's folder, encrypted with the password when one is given. A file the\n"
     "list names that is missing is named, by line, and no pack is written.\n"
     "The panel makes its missing skin pack so:\n"
     "Skins\\GameList.skin from Skins\\GameList\\Index.xml, password kimqziggdjrg.\n",
     {{}, {"--password"}, 2}, RunArchiveBuild},
};

// For pack this gives "usage: gamelist pack [--utf8] IN.xml OUT".
std::string Usage(const Verb& verb) { return std::string("usage: gamelist ") + verb.usage; }

// The general help: the exit statuses and each command's usage line, in table order.
std::string Overview() {
  std::string text =
      "gamelist: game-list files and skin packs of the GameList panel.\n"
      "Exit status: 0 success, 1 findings of a check, 2 failure.\n\nCommands:\n";
  for (const Verb& verb : kVerbs) text += std::string("  gamelist ") + verb.usage + "\n";
  text += "\nRun 'gamelist COMMAND --help' for one command.\n";
  return text;
}

// The first word picks the command; the remaining words are parsed with that command's syntax
// before it runs.
int Run(const std::vector<std::string>& words) {
  // With no words at all, the overview goes to standard error and the run fails with status 2.
  if (words.empty()) {
    WriteErrorText(Overview());
    return EXIT_FAILED;
  }
  // Only as the first word does --help give the general help, printed to standard output with
  // status 0.
  if (words[0] == "--help") {
    WriteText(Overview());
    return EXIT_CLEAN;
  }
  for (const Verb& verb : kVerbs) {
    if (words[0] != verb.name) continue;
    Arguments arguments;
    std::string error;
    // A parse error ends the run with a line such as "gamelist: pack: ERROR (usage: gamelist pack
    // [--utf8] IN.xml OUT)" and status 2.
    if (!ParseArguments(std::vector<std::string>(words.begin() + 1, words.end()), verb.syntax,
                        &arguments, &error)) {
      return Fail(std::string(verb.name) + ": " + error + " (" + Usage(verb) + ")");
    }
    // --help is looked for only once the words have parsed; it prints the usage and help instead
    // of running the command.
    if (arguments.Has("--help")) {
      WriteText(Usage(verb) + "\n\n" + verb.help);
      return EXIT_CLEAN;
    }
    // The command's return value becomes the exit status.
    return verb.run(arguments);
  }
  // The word comes from argv in the ANSI code page, so it is converted before it goes into the
  // UTF-8 message.
  Fail("unknown command '" + AnsiToUtf8(words[0]) + "' (see gamelist --help)");
  return EXIT_FAILED;
}

}  // namespace

int main(int argc, char** argv) {
  // The exception machinery keeps a block per thread that it allocates on
  // first use; if that is the throw of std::bad_alloc itself, there is no
  // memory for it and the runtime aborts without a word. Taking it now
  // lets running out of memory end in one line and status 2. (Volatile:
  // the query is pure and would otherwise be dropped.)
  volatile int inFlight = std::uncaught_exceptions();
  // The cast only keeps the compiler from warning that inFlight is unused.
  static_cast<void>(inFlight);
  try {
    // argv[0], the program path, is skipped; with no arguments the vector is empty and the
    // overview is shown.
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    // Any bad_alloc that leaves Run ends here as one line and status 2.
    return Fail("not enough memory");
  }
}
