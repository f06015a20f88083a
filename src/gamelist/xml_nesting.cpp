#include "gamelist/xml_nesting.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Byte = unsigned char;

// The classes of bytes TinyXML tells apart, taken from the same C library
// calls so that both agree in any locale, once per check.
struct ByteClasses {
  ByteClasses() {
    for (int c = 1; c < 256; ++c) {
      space[c] = std::isspace(c) || c == '\n' || c == '\r';
      nameStart[c] = c >= 127 || std::isalpha(c) || c == '_';
      nameChar[c] = c >= 127 || std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':';
    }
  }
  bool space[256] = {};
  bool nameStart[256] = {};
  bool nameChar[256] = {};
};

bool IsHexDigit(Byte c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The text at p begins with tag; the end of the text stops the comparison.
// Comparisons are written out: the walk makes one or more for every byte.
bool StartsWith(const Byte* p, const char* tag) {
  for (; *tag != '\0'; ++p, ++tag) {
    if (*p != static_cast<Byte>(*tag)) return false;
  }
  return true;
}

size_t Length(const char* tag) {
  size_t length = 0;
  while (tag[length] != '\0') ++length;
  return length;
}

Byte AsciiLower(Byte c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Case-blind for ASCII letters, as TinyXML's comparison is for the ASCII
// tags it looks for.
bool StartsWithNoCase(const Byte* p, const char* tag) {
  for (; *tag != '\0'; ++p, ++tag) {
    if (AsciiLower(*p) != AsciiLower(static_cast<Byte>(*tag))) return false;
  }
  return true;
}

// EF BB BF and the two non-characters EF BF BE, EF BF BF: skipped as white
// space in UTF-8 texts.
bool IsSkippedMark(const Byte* p) {
  return p[0] == 0xEF &&
         ((p[1] == 0xBB && p[2] == 0xBF) || (p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)));
}

// Bytes of the UTF-8 sequence a lead byte starts, as TinyXML counts them
// (1 for anything that cannot lead a sequence).
int SequenceLength(Byte lead) {
  if (lead >= 0xF5 || lead < 0xC2) return 1;
  if (lead >= 0xF0) return 4;
  return lead >= 0xE0 ? 3 : 2;
}

// Walks a text as TinyXML parses it. Each step returns the position after
// the construct, or null where TinyXML stops (an error or the end).
class NestingWalk {
 public:
  NestingWalk(const Byte* text, size_t maxDepth, const ByteClasses& classes)
      : p_(text), maxDepth_(maxDepth), classes_(&classes) {}

  // True when the walk ends without entering an element deeper than
  // maxDepth.
  bool Run() {
    if (p_[0] == 0xEF && p_[1] == 0xBB && p_[2] == 0xBF) {
      utf8_ = true;
      encodingKnown_ = true;
    }
    return Continue();
  }

 private:
  enum class Kind { DECLARATION, COMMENT, CDATA, UNKNOWN, ELEMENT };

  bool Within() const { return deepest_ <= maxDepth_; }

  // From p_, at document level or inside elements, to the end.
  bool Continue() {
    for (;;) {
      const Byte* withWhiteSpace = p_;
      p_ = SkipWhiteSpace(p_);
      if (*p_ == 0) return Within();
      if (open_.empty()) {
        if (*p_ != '<') return Within();  // text outside the root ends the document
        const Kind kind = Identify(p_);
        p_ = Node(p_);
        if (p_ != nullptr && kind == Kind::DECLARATION && !encodingKnown_) {
          if (!TakeEncoding()) return Within() && RunBothEncodings();
        }
      } else if (*p_ != '<') {
        p_ = Text(TiXmlBase::IsWhiteSpaceCondensed() ? p_ : withWhiteSpace);
      } else if (p_[1] == '/') {
        p_ = EndTag(p_);
      } else {
        p_ = Node(p_);
      }
      if (p_ == nullptr || !Within()) return Within();
    }
  }

  // TinyXML takes the encoding of the first declaration at document level:
  // UTF-8 when it is empty or starts with "UTF-8" or "UTF8". False when
  // the encoding text holds a reference, which TinyXML decodes first.
  bool TakeEncoding() {
    encodingKnown_ = true;
    if (encoding_.find('&') != std::string::npos) return false;
    const Byte* text = reinterpret_cast<const Byte*>(encoding_.c_str());
    utf8_ = *text == 0 || StartsWithNoCase(text, "UTF-8") || StartsWithNoCase(text, "UTF8");
    return true;
  }

  // The rest of the text walked as both encodings.
  bool RunBothEncodings() {
    NestingWalk legacy = *this;
    legacy.utf8_ = false;
    NestingWalk unicode = *this;
    unicode.utf8_ = true;
    return legacy.Continue() && unicode.Continue();
  }

  Kind Identify(const Byte* p) const {
    if (StartsWithNoCase(p, "<?xml")) return Kind::DECLARATION;
    if (StartsWith(p, "<!--")) return Kind::COMMENT;
    if (StartsWith(p, "<![CDATA[")) return Kind::CDATA;
    if (StartsWith(p, "<!")) return Kind::UNKNOWN;
    return classes_->nameStart[p[1]] ? Kind::ELEMENT : Kind::UNKNOWN;
  }

  // A node starting at '<'. An element is open from its name on, and
  // closed again by an empty-element tag or its end tag.
  const Byte* Node(const Byte* p) {
    switch (Identify(p)) {
      case Kind::DECLARATION:
        return Declaration(p + 5);
      case Kind::COMMENT:
        return Until(p + 4, "-->");
      case Kind::CDATA:
        return ReadText(SkipTo(p + 9, "]]>"), false, "]]>");
      case Kind::UNKNOWN:
        return Until(p + 1, ">");
      case Kind::ELEMENT:
        return StartTag(p);
    }
    return nullptr;
  }

  // The position of `tag`, or the end of the text when it never comes.
  static const Byte* SkipTo(const Byte* p, const char* tag) {
    while (*p != 0 && !StartsWith(p, tag)) ++p;
    return p;
  }

  // Just past `tag`, or the end of the text when it never comes.
  static const Byte* Until(const Byte* p, const char* tag) {
    p = SkipTo(p, tag);
    return *p != 0 ? p + Length(tag) : p;
  }

  // Entering the element counts, even when its name then fails.
  const Byte* StartTag(const Byte* p) {
    if (open_.size() + 1 > deepest_) deepest_ = open_.size() + 1;
    const Byte* name = SkipWhiteSpace(p + 1);
    p = Name(name);
    if (p == nullptr || *p == 0) return nullptr;
    open_.push_back(std::string_view(reinterpret_cast<const char*>(name), p - name));
    for (;;) {
      p = SkipWhiteSpace(p);
      if (*p == 0) return nullptr;
      if (*p == '/') {
        if (p[1] != '>') return nullptr;
        open_.pop_back();
        return p + 2;
      }
      if (*p == '>') return p + 1;
      p = Attribute(p, nullptr);
      if (p == nullptr || *p == 0) return nullptr;
    }
  }

  // "</", the name of the innermost open element, white space, '>'.
  const Byte* EndTag(const Byte* p) {
    const std::string_view name = open_.back();
    p += 2;
    for (const char c : name) {
      if (*p++ != static_cast<Byte>(c)) return nullptr;
    }
    p = SkipWhiteSpace(p);
    if (*p != '>') return nullptr;
    open_.pop_back();
    return p + 1;
  }

  // Attributes of the declaration are looked for by prefix; only the
  // encoding is kept (the last one read wins).
  const Byte* Declaration(const Byte* p) {
    encoding_.clear();
    while (p != nullptr && *p != 0) {
      if (*p == '>') return p + 1;
      p = SkipWhiteSpace(p);
      if (*p == 0) break;
      if (StartsWithNoCase(p, "version")) {
        p = Attribute(p, nullptr);
      } else if (StartsWithNoCase(p, "encoding")) {
        p = Attribute(p, &encoding_);
      } else if (StartsWithNoCase(p, "standalone")) {
        p = Attribute(p, nullptr);
      } else {
        while (*p != 0 && *p != '>' && !classes_->space[*p]) ++p;
      }
    }
    return nullptr;
  }

  const Byte* Name(const Byte* p) const {
    if (!classes_->nameStart[*p]) return nullptr;
    while (classes_->nameChar[*p]) ++p;
    return p;
  }

  // name = value, the value quoted or running to white space, '/' or '>'.
  const Byte* Attribute(const Byte* p, std::string* value) {
    p = Name(SkipWhiteSpace(p));
    if (p == nullptr || *p == 0) return nullptr;
    p = SkipWhiteSpace(p);
    if (*p != '=') return nullptr;
    p = SkipWhiteSpace(p + 1);
    if (*p == 0) return nullptr;
    const Byte* start = p;
    if (*p == '\'' || *p == '"') {
      const char quote[2] = {static_cast<char>(*p), '\0'};
      ++start;
      p = ReadText(start, false, quote);
      if (p != nullptr && value != nullptr) value->assign(start, p - 1);
      return p;
    }
    while (*p != 0 && !classes_->space[*p] && *p != '/' && *p != '>') {
      if (*p == '\'' || *p == '"') return nullptr;
      ++p;
    }
    if (value != nullptr) value->assign(start, p);
    return p;
  }

  // Character data up to the next '<'; returns the position of the '<'.
  const Byte* Text(const Byte* p) {
    p = ReadText(p, true, "<");
    return p != nullptr ? p - 1 : nullptr;
  }

  // Reads characters up to endTag and returns the position after it;
  // null when the text ends first or right after it. Characters are single
  // bytes, entities, and in UTF-8 texts whole sequences (except white
  // space that is being trimmed).
  const Byte* ReadText(const Byte* p, bool trimWhiteSpace, const char* endTag) const {
    if (p == nullptr) return nullptr;
    const bool keepWhiteSpace = !trimWhiteSpace || !TiXmlBase::IsWhiteSpaceCondensed();
    if (!keepWhiteSpace) p = SkipWhiteSpace(p);
    const Byte end = static_cast<Byte>(endTag[0]);
    const unsigned firstLead = utf8_ ? 0xC2 : 0x100;
    while (*p != 0 && !StartsWith(p, endTag)) {
      // Single bytes first, in a loop of their own: most of a list.
      while (*p != end && *p != '&' && *p != 0 && *p < firstLead) ++p;
      if (*p == 0 || StartsWith(p, endTag)) break;
      if (*p == '&') {
        p = Entity(p);
        if (p == nullptr) return nullptr;
      } else if (!utf8_ || *p < 0xC2 || (!keepWhiteSpace && classes_->space[*p])) {
        ++p;
      } else {
        p = Sequence(p);
        if (p == nullptr) return nullptr;
      }
    }
    if (*p == 0) return nullptr;
    p += Length(endTag);
    return *p != 0 ? p : nullptr;
  }

  // A UTF-8 sequence, whatever its bytes; null when the text ends in it.
  static const Byte* Sequence(const Byte* p) {
    const int length = SequenceLength(*p);
    for (int i = 1; i < length; ++i) {
      if (p[i] == 0) return nullptr;
    }
    return p + length;
  }

  // A numeric reference runs to the next ';' and is checked backwards only
  // as far as the nearest 'x' or '#', so it can step over markup.
  static const Byte* Entity(const Byte* p) {
    static const char* const NAMED[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    if (p[1] == '#' && p[2] != 0) {
      const bool hex = p[2] == 'x';
      if (hex && p[3] == 0) return nullptr;
      const Byte* end = reinterpret_cast<const Byte*>(
          std::strchr(reinterpret_cast<const char*>(p + (hex ? 3 : 2)), ';'));
      if (end == nullptr) return nullptr;
      for (const Byte* q = end - 1; *q != (hex ? 'x' : '#'); --q) {
        if (!(hex ? IsHexDigit(*q) : (*q >= '0' && *q <= '9'))) return nullptr;
      }
      return end + 1;
    }
    for (const char* named : NAMED) {
      if (StartsWith(p, named)) return p + Length(named);
    }
    return p + 1;
  }

  const Byte* SkipWhiteSpace(const Byte* p) const {
    for (;;) {
      if (utf8_ && IsSkippedMark(p)) {
        p += 3;
      } else if (classes_->space[*p]) {
        ++p;
      } else {
        return p;
      }
    }
  }

  const Byte* p_;
  size_t maxDepth_;
  const ByteClasses* classes_;
  std::vector<std::string_view> open_;  // names of the elements entered and not yet left
  size_t deepest_ = 0;                  // the most elements open at once
  bool utf8_ = false;
  bool encodingKnown_ = false;
  std::string encoding_;  // of the declaration read last
};

}  // namespace

bool XmlNestingWithin(const char* text, int maxDepth) {
  if (maxDepth < 0) return false;
  const ByteClasses classes;
  return NestingWalk(reinterpret_cast<const Byte*>(text), static_cast<size_t>(maxDepth), classes)
      .Run();
}
