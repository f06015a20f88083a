#include "gamelist/xml_nesting.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <ostream>
#include <string>

namespace {

// Depth of the deepest element TinyXML made from the text: it links every
// element it enters, even one it stops in, so this is how deep it went.
int ElementDepth(const TiXmlNode& node) {
  int deepest = 0;
  for (const TiXmlNode* child = node.FirstChild(); child != nullptr; child = child->NextSibling()) {
    deepest = std::max(deepest, ElementDepth(*child));
  }
  return node.ToElement() != nullptr ? deepest + 1 : deepest;
}

struct Parsed {
  int depth;
  bool error;
};

// Parsed with zero bytes after the text: a UTF-8 sequence cut short by the
// terminator makes TinyXML step past it.
Parsed ParseWithTinyXml(const std::string& text) {
  const std::string padded = text + std::string(4, '\0');
  TiXmlDocument document;
  document.Parse(padded.c_str());
  return {ElementDepth(document), document.Error()};
}

struct NestingCase {
  const char* name;
  std::string text;
  int depth;  // how deep TinyXML nests it
};

void PrintTo(const NestingCase& c, std::ostream* os) { *os << c.name; }

// Markup in places where TinyXML does not read markup, and places where it
// steps over markup that a plain reading would see.
const NestingCase NESTING_CASES[] = {
    {"plain", "<a><b><c/></b></a>", 3},
    {"empty element counts", "<a><b/></a>", 2},
    {"declaration and text", "<?xml version=\"1.0\"?>\n<a> x <b>y</b> </a>", 2},
    {"markup in quoted values", "<a x=\"<b><c><d>\" y='/>'><b/></a>", 2},
    {"slash in unquoted value", "<a x=1/><b/>", 1},
    {"markup in a comment", "<a><!-- <b><c><d> --><b/></a>", 2},
    {"markup in CDATA", "<a><![CDATA[<b><c><d>]]><b/></a>", 2},
    {"document type", "<!DOCTYPE a><a><b/></a>", 2},
    {"processing instruction ends at the first >", "<a><?pi <b/>?><b/></a>", 2},
    {"declaration inside an element", "<a><?xml version=\"1.0\"?><b/></a>", 2},
    {"hex reference steps over markup", "<a>&#x<b><c><d>x;<b/></a>", 2},
    {"decimal reference steps over markup", "<a>&#<b><c>#;<b/></a>", 2},
    {"broken reference stops", "<a>&#x<b>;<b><c/></b></a>", 1},
    {"name of high bytes", "<\xD3\xCE><x/></\xD3\xCE>", 2},
    {"text after the root ends the document", "<a/> x <b><c/></b>", 1},
    {"second root element", "<a/><b><c/></b>", 2},
    {"mismatched end tag stops", "<a><b></a><c><d/></c></b>", 2},
    // In a UTF-8 text a lead byte takes the next bytes with it, quote or '<'.
    {"UTF-8 sequence takes a quote",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"\xE4\" \"><x><x><x/></x></x></r>", 4},
    {"UTF-8 sequence takes a '<'",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\xE4<a><x><x/></x></r>", 3},
    {"byte-order mark means UTF-8", "\xEF\xBB\xBF<r a=\"\xE4\" \"><x><x><x/></x></x></r>", 4},
    {"gb2312 reads bytes one by one",
     "<?xml version=\"1.0\" encoding=\"gb2312\"?><r a=\"\xE4\" \"><x><x><x/></x></x></r>", 1},
    {"encoding given by a reference",
     "<?xml version=\"1.0\" encoding=\"UTF&#45;8\"?><r a=\"\xE4\" \"><x><x><x/></x></x></r>", 4},
};

class NestingTest : public ::testing::TestWithParam<NestingCase> {};

TEST_P(NestingTest, CountsWhatTinyXmlEnters) {
  const NestingCase& c = GetParam();
  ASSERT_EQ(c.depth, ParseWithTinyXml(c.text).depth) << "the case itself is wrong";
  EXPECT_TRUE(XmlNestingWithin(c.text.c_str(), c.depth));
  EXPECT_FALSE(XmlNestingWithin(c.text.c_str(), c.depth - 1));
}

INSTANTIATE_TEST_SUITE_P(Texts, NestingTest, ::testing::ValuesIn(NESTING_CASES),
                         [](const ::testing::TestParamInfo<NestingCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// A reference in the encoding could make either encoding: the check takes
// the deeper reading, and refuses a text only TinyXML's UTF-8 reading
// nests deeply.
TEST(Nesting, EncodingByReferenceIsReadBothWays) {
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"gb&#50;312\"?><r a=\"\xE4\" \"><x><x><x/></x></x></r>";
  ASSERT_EQ(1, ParseWithTinyXml(text).depth);
  EXPECT_FALSE(XmlNestingWithin(text.c_str(), 3));
  EXPECT_TRUE(XmlNestingWithin(text.c_str(), 4));
}

TEST(Nesting, EmptyText) { EXPECT_TRUE(XmlNestingWithin("", 0)); }

// Texts made of pieces that open and close markup of every kind, mixed at
// random: the check never allows a text that TinyXML nests deeper than the
// limit, and allows every text TinyXML parses without error at its depth.
TEST(Nesting, AgreesWithTinyXmlOnMixedMarkup) {
  static const char* const PIECES[] = {
      "<a>", "</a>", "<b x='1'>", "</b>", "<c/>", "<!--", "-->", "<![CDATA[", "]]>", "\"",
      "'", " y=", " ", "&#x", "x;", "&#", "#;", "&amp;", "\xE4", "\xC3", "<!", "<?", "?>", ">",
      "/>", "t", "<?xml version='1.0' encoding='UTF-8'?>",
      "<?xml version='1.0' encoding='gb2312'?>", "\xEF\xBB\xBF"};
  std::mt19937 random(20240601);
  std::uniform_int_distribution<size_t> piece(0, std::size(PIECES) - 1);
  std::uniform_int_distribution<int> length(1, 40);
  int parsedCleanly = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int pieces = length(random);
    for (int j = 0; j < pieces; ++j) text += PIECES[piece(random)];
    const Parsed parsed = ParseWithTinyXml(text);
    ASSERT_FALSE(XmlNestingWithin(text.c_str(), parsed.depth - 1)) << text;
    if (!parsed.error) {
      ++parsedCleanly;
      ASSERT_TRUE(XmlNestingWithin(text.c_str(), parsed.depth)) << text;
    }
  }
  // The mix must give the second assertion something to check.
  EXPECT_GT(parsedCleanly, 100);
}

}  // namespace
