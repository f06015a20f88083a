// check: reads a packed file the way the panel does and reports, by line,
// everything the panel would silently drop or misread.
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "console.h"
#include "files.h"
#include "gamelist/game_list_manager.h"
#include "gamelist/game_list_schema.h"
#include "list_reading.h"
#include "packed_input.h"
#include "text_encoding.h"
#include "verbs.h"

namespace {

// line is the parser's row of the node reported, or 1 for the encoding finding.
struct Finding {
  int line;
  std::string text;  // UTF-8
};

// What the readers expect of the records of one list section.
struct RecordRules {
  const char* what;                         // "game", for the messages
  std::vector<const char*> key;             // required, checked first: they hold the key
  std::vector<const char*> required;        // further required attributes
  // Checked for being plain decimals only when present; their absence is never reported.
  std::vector<const char*> optionalNumbers;
};

// Web URLs and the two centre lists need only their key attributes, while a room needs six further
// attributes and has svrid checked as a number when it is given.
const RecordRules kWebUrlRules = {"web URL", {"id", "type"}, {}, {}};
const RecordRules kDownloadCenterRules = {"download centre", {"id", "nettype"}, {}, {}};
const RecordRules kOnlineCenterRules = {"online centre", {"id", "nettype"}, {}, {}};
const RecordRules kGameRules = {"game", {"id"}, {}, {}};
const RecordRules kRoomRules = {
    "room",
    {"id"},
    {"port", "maxplayers", "tablecnt", "tablechaircnt", "tablestyle", "playtype"},
    {"svrid"}};

std::string Quoted(const char* name) { return std::string("\"") + name + "\""; }

std::string ElementName(const TiXmlElement& element) {
  return "<" + GbkToUtf8(element.Value()) + ">";
}

// What a node that ends a list is, for the messages.
std::string NodeDescription(const TiXmlNode& node) {
  switch (node.Type()) {
    case TiXmlNode::TINYXML_COMMENT: return "a comment";
    case TiXmlNode::TINYXML_TEXT: return "text";
    case TiXmlNode::TINYXML_DECLARATION: return "an XML declaration";
    default: return "a <!...> node";
  }
}

// Whether atoi reads the text as what it says: optional blanks and sign,
// then digits only, within the 32-bit range.
bool IsPlainDecimal(const char* text) {
  // Skips the same blanks as isspace in the C locale (space and tab through carriage return): "
  // -12" passes, while "12abc", "0x10", "" and "3000000000" fail.
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  if (*p == '+' || *p == '-') ++p;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  if (*p != '\0') return false;
  // errno is cleared so an ERANGE from strtoll on a long run of digits is seen and rejected.
  errno = 0;
  const long long value = std::strtoll(text, nullptr, 10);
  return errno == 0 && value >= INT32_MIN && value <= INT32_MAX;
}

// Collects findings into findings_ while walking the parsed document section by section and asking
// manager_ what the panel's own load kept; Run is meant to be called once, since findings
// accumulate.
class Checker {
 public:
  Checker(const TiXmlDocument& document, GameListManager& manager)
      : document_(document), manager_(manager) {}

  std::vector<Finding> Run(const std::string& text) {
    CheckEncoding(text);
    // Dereferenced without a check: the document must have a root element.
    const TiXmlElement& root = *document_.RootElement();
    // The sections in the order the panel reads them.
    if (const TiXmlElement* section = Section(root, "WebURL")) CheckWebUrls(*section);
    if (const TiXmlElement* section = Section(root, "DownloadCenters")) {
      CheckRecords(*section, kDownloadCenterRules);
    }
    if (const TiXmlElement* section = Section(root, "OnlineCenters")) {
      CheckRecords(*section, kOnlineCenterRules);
    }
    if (const TiXmlElement* section = Section(root, "Games")) CheckKeyedRecords(*section, kGameRules);
    if (const TiXmlElement* section = Section(root, "GameRooms")) {
      CheckKeyedRecords(*section, kRoomRules);
    }
    if (const TiXmlElement* section = Section(root, "GameTrees")) CheckTrees(*section);
    CheckSubTrees();
    // Stable, so findings on the same line keep the order in which they were found.
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return findings_;
  }

 private:
  void Report(const TiXmlNode& at, std::string text) {
    findings_.push_back({at.Row(), std::move(text)});
  }

  void CheckEncoding(const std::string& text) {
    const std::string cause = Utf8ReadingCause(text);
    if (!cause.empty()) findings_.push_back({1, cause + ": the panel reads the GBK text as UTF-8"});
  }

  // The section the panel reads: the first of its name; later ones are
  // reported.
  const TiXmlElement* Section(const TiXmlElement& root, const char* name) {
    const TiXmlElement* first = root.FirstChildElement(name);
    if (first == nullptr) return nullptr;
    for (const TiXmlElement* other = first->NextSiblingElement(name); other != nullptr;
         other = other->NextSiblingElement(name)) {
      Report(*other, "a second " + ElementName(*other) + " section is ignored: the panel reads "
                     "only the first (line " + std::to_string(first->Row()) + ")");
    }
    return first;
  }

  // The elements of a list up to the first other node; reports that node
  // when elements follow it.
  std::vector<const TiXmlElement*> ListElements(const TiXmlElement& list, const char* items) {
    // Stops at the first child that is not an element. Example: children A, B, a comment, C, D
    // give A and B, and the comment is reported as ending the list, naming the 2 elements from C's
    // line on.
    std::vector<const TiXmlElement*> elements;
    for (const TiXmlNode* child = list.FirstChild(); child != nullptr;
         child = child->NextSibling()) {
      if (const TiXmlElement* element = child->ToElement()) {
        elements.push_back(element);
        continue;
      }
      int dropped = 0;
      const TiXmlElement* firstDropped = nullptr;
      for (const TiXmlNode* after = child->NextSibling(); after != nullptr;
           after = after->NextSibling()) {
        if (after->ToElement() == nullptr) continue;
        if (firstDropped == nullptr) firstDropped = after->ToElement();
        ++dropped;
      }
      if (dropped > 0) {
        const std::string line = std::to_string(firstDropped->Row());
        Report(*child, NodeDescription(*child) + " ends the " + items + " of " +
                           ElementName(list) + ": the panel ignores " +
                           (dropped == 1 ? "the element after it (line " + line + ")"
                                         : "the " + std::to_string(dropped) +
                                               " elements after it (from line " + line + ")"));
      }
      // The walk ends here even when nothing follows, so trailing text or comments cost nothing
      // and are not reported.
      break;
    }
    return elements;
  }

  // Reports the missing ones among `names`; true when all are present.
  bool HasRequired(const TiXmlElement& element, const std::vector<const char*>& names,
                   const std::string& what, const char* dropped) {
    // All missing names go into one finding, for example `web URL record without "id", "type":
    // ignored`.
    std::string missing;
    for (const char* name : names) {
      if (element.Attribute(name) != nullptr) continue;
      missing += (missing.empty() ? "" : ", ") + Quoted(name);
    }
    if (missing.empty()) return true;
    Report(element, what + " without " + missing + ": ignored" + dropped);
    return false;
  }

  void CheckNumbers(const TiXmlElement& element, const std::vector<const char*>& names) {
    for (const char* name : names) {
      const char* value = element.Attribute(name);
      // Absent attributes are skipped; for a bad value the message shows what ReadDecimal turns it
      // into.
      if (value == nullptr || IsPlainDecimal(value)) continue;
      Report(element, Quoted(name) + " is \"" + GbkToUtf8(value) + "\": the panel reads it as " +
                          std::to_string(ReadDecimal(value)));
    }
  }

  // Checks the records of a list; returns those the reader takes in.
  std::vector<const TiXmlElement*> CheckRecords(const TiXmlElement& list,
                                                const RecordRules& rules) {
    std::vector<const TiXmlElement*> kept;
    for (const TiXmlElement* record : ListElements(list, "records")) {
      // Numbers are checked before the key, so a record dropped for a missing key still gets its
      // bad-number findings.
      CheckNumbers(*record, rules.key);
      CheckNumbers(*record, rules.required);
      CheckNumbers(*record, rules.optionalNumbers);
      if (!HasRequired(*record, rules.key, std::string(rules.what) + " record", "")) continue;
      kept.push_back(record);
    }
    return kept;
  }

  void CheckWebUrls(const TiXmlElement& list) {
    std::map<int, const TiXmlElement*> byType;
    for (const TiXmlElement* record : CheckRecords(list, kWebUrlRules)) {
      const int type = ReadDecimal(record->Attribute("type"));
      auto seen = byType.find(type);
      if (seen != byType.end()) {
        Report(*record, "web URL type " + std::to_string(type) + " again: replaces the record on "
                        "line " + std::to_string(seen->second->Row()));
      }
      byType[type] = record;
    }
  }

  // Games and rooms: stored by id, the first record of an id stays.
  void CheckKeyedRecords(const TiXmlElement& list, const RecordRules& rules) {
    std::map<int, const TiXmlElement*> byId;
    for (const TiXmlElement* record : CheckRecords(list, rules)) {
      const int id = ReadDecimal(record->Attribute("id"));
      auto seen = byId.find(id);
      // The duplicate test comes before the required attributes, so a repeated id is reported even
      // when the record also lacks them.
      if (seen != byId.end()) {
        Report(*record, std::string(rules.what) + " " + std::to_string(id) +
                            " again: ignored, the record on line " +
                            std::to_string(seen->second->Row()) + " stays");
        continue;
      }
      // A record without its required attributes is not stored, so a later record with the same id
      // is then taken as the first.
      if (!HasRequired(*record, rules.required, std::string(rules.what) + " record", "")) continue;
      byId.emplace(id, record);
    }
  }

  void CheckTrees(const TiXmlElement& section) {
    // Every child element counts, whatever its name; a tree without "id" and "nodetypeid" does not
    // take the shown place, so a later valid one can.
    const TiXmlElement* shown = nullptr;
    for (const TiXmlElement* tree = section.FirstChildElement(); tree != nullptr;
         tree = tree->NextSiblingElement()) {
      CheckNumbers(*tree, {"id", "nodetypeid", "contentid"});
      if (!HasRequired(*tree, {"id", "nodetypeid"}, "tree element", " with its nodes")) continue;
      if (shown != nullptr) {
        Report(*tree, "a second tree element: the panel keeps only the first (line " +
                          std::to_string(shown->Row()) + ") and ignores this one with its nodes");
        continue;
      }
      shown = tree;
      CheckNodes(*tree, 1);
    }
  }

  // Checks the node elements below parent, which are at `depth` (1 right
  // below a tree element or a SubTree).
  void CheckNodes(const TiXmlElement& parent, int depth) {
    // The loop below checks nodes up to depth MAX_NODE_DEPTH; below that only the first child
    // element is reported, once, for the whole dropped subtree.
    if (depth > MAX_NODE_DEPTH) {
      if (const TiXmlElement* node = parent.FirstChildElement()) {
        Report(*node, "nodes nested deeper than " + std::to_string(MAX_NODE_DEPTH) +
                          " levels: ignored with everything below them");
      }
      return;
    }
    // A node with a missing required attribute is skipped with its children, so nothing beneath it
    // is checked or reported.
    for (const TiXmlElement* node : ListElements(parent, "nodes")) {
      CheckNumbers(*node, {"id", "nodetypeid", "contentid", "expand", "havesubtree"});
      if (!HasRequired(*node, {"id", "nodetypeid"}, "node", " with everything below it")) continue;
      CheckNode(*node);
      CheckNodes(*node, depth + 1);
    }
  }

  void CheckNode(const TiXmlElement& node) {
    const int id = ReadDecimal(node.Attribute("id"));
    const int kind = ReadDecimal(node.Attribute("nodetypeid"));
    const char* contentText = node.Attribute("contentid");
    // A missing contentid is taken as 0 and then looked up like any other id.
    const int contentId = contentText != nullptr ? ReadDecimal(contentText) : 0;
    if ((kind == NODE_GAME || kind == NODE_ROOM) &&
        manager_.FindContent(kind, contentId) == nullptr) {
      const char* what = kind == NODE_GAME ? "game" : "room";
      Report(node, std::string(what) + " node " + std::to_string(id) + " names " + what + " " +
                       std::to_string(contentId) + ", which the list does not hold");
    }
    const char* hasSubTree = node.Attribute("havesubtree");
    // The value counts as set when ReadDecimal gives non-zero, and the sub-tree is looked up by
    // the node's own id.
    if (hasSubTree != nullptr && ReadDecimal(hasSubTree) != 0 &&
        manager_.FindSubTree(id) == nullptr) {
      Report(node, "node " + std::to_string(id) + " has a sub-tree, but no SubTree element has id " +
                       std::to_string(id));
    }
  }

  // BuildSubTree takes the first element with the wanted id from the
  // first SubTree on, whatever the element's name.
  void CheckSubTrees() {
    std::map<int, const TiXmlElement*> byId;
    // The candidates may include elements not named SubTree: these take up their id, so a later
    // SubTree with that id is reported as shadowed by them, but they are never reported or checked
    // themselves.
    for (const TiXmlElement* element : SubTreeCandidates(document_)) {
      const bool named = std::string(element->Value()) == "SubTree";
      const char* idText = element->Attribute("id");
      if (idText == nullptr) {
        if (named) Report(*element, "SubTree without \"id\": the panel never finds it");
        continue;
      }
      if (named) CheckNumbers(*element, {"id"});
      const int id = ReadDecimal(idText);
      auto seen = byId.find(id);
      if (seen == byId.end()) {
        byId.emplace(id, element);
        // Only the first element of each id has its nodes checked, matching the one the panel
        // uses.
        if (named) CheckNodes(*element, 1);
      } else if (named) {
        Report(*element, "a second SubTree with id " + std::to_string(id) +
                             ": the panel uses the " + ElementName(*seen->second) +
                             " element on line " + std::to_string(seen->second->Row()));
      }
    }
  }

  const TiXmlDocument& document_;
  GameListManager& manager_;
  std::vector<Finding> findings_;
};

}  // namespace

// The same file is read three times: as text for the encoding check, as a document for line
// numbers, and by the panel's own loader; BuildAllSubTrees then fills the manager so FindSubTree
// answers as in the panel.
int RunCheck(const Arguments& arguments) {
  const std::string& in = arguments.positionals[0];
  std::string text;
  std::string error;
  if (!ReadPackedText(in, &text, &error)) return Fail(error);
  TiXmlDocument document;
  if (!ReadPackedDocument(in, &document, &error)) return Fail(error);
  GameListManager manager;
  // The text was read and parsed above, so the panel's load can only fail
  // for want of memory (it returns 0 rather than throw).
  if (!manager.LoadGameList(in.c_str(), 0)) return Fail(FileLabel(in) + "not enough memory to load the list");
  BuildAllSubTrees(document, manager);

  const std::vector<Finding> findings = Checker(document, manager).Run(text);
  std::string out;
  const std::string label = AnsiToUtf8(in);
  for (const Finding& finding : findings) {
    // Each finding is printed as "FILE:LINE: text"; any finding makes the exit EXIT_FINDINGS.
    out += label + ":" + std::to_string(finding.line) + ": " + finding.text + "\n";
  }
  WriteText(out);
  return findings.empty() ? EXIT_CLEAN : EXIT_FINDINGS;
}
