// The verbs of the gamelist tool. Each takes its parsed arguments and
// returns the exit status: EXIT_CLEAN, EXIT_FINDINGS (check only) or
// EXIT_FAILED after a one-line error on standard error.
#pragma once

#include "arguments.h"

// pack [--utf8] IN.xml OUT: the XML text as a packed game-list file.
int RunPack(const Arguments& arguments);
// unpack [--utf8] IN OUT.xml: the XML text of a packed file.
int RunUnpack(const Arguments& arguments);
// show [--json] IN: the trees of a packed file, as an outline or as JSON.
int RunShow(const Arguments& arguments);
// check IN: what the panel would drop or misread, by line.
int RunCheck(const Arguments& arguments);
// archive-ls PACK [--password P]: name, size and CRC-32 of each entry.
int RunArchiveList(const Arguments& arguments);
// archive-cat PACK NAME [--password P]: an entry's bytes to standard output.
int RunArchiveCat(const Arguments& arguments);
// archive-add PACK NAME FILE [--password P]: adds a file to an existing pack.
int RunArchiveAdd(const Arguments& arguments);
// archive-build LIST.xml PACK [--password P]: a pack of a resource list and
// every file it names.
int RunArchiveBuild(const Arguments& arguments);
// theme-check DIR: what of a theme folder's atlases the view would miss.
int RunThemeCheck(const Arguments& arguments);
// skin-check LIST.xml: what of an engine resource list the skin would lose.
int RunSkinCheck(const Arguments& arguments);
