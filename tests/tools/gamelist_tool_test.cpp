// The gamelist tool's game-list verbs, run as a program: pack, unpack,
// show and check, on files written by the tests.
#include <windows.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gamelist/game_list_file.h"
#include "temp_dir.h"
#include "tool_runner.h"

namespace {

// A GBK game list (the literals are compiled to GBK) with its declaration.
std::string GbkList(const std::string& body) {
  // Prepends the declaration naming gb2312; the body bytes stay as compiled.
  return "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n" + body;
}

// Packs inside the test process through PackGameList, so inputs for unpack, show and check need no
// tool run. A failed pack is reported, but the test goes on.
std::string Packed(const std::string& text) {
  std::string packed;
  EXPECT_TRUE(PackGameList(text, &packed));
  return packed;
}

// Each line ends in "\n", the last one too, so element k of the vector is on line k + 1 of the
// text.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The text length sits in header bytes 20 to 23, least significant first: 05 00 00 00 reads as 5,
// and FF FF FF FF reads as 4294967295.
uint32_t LengthField(const std::string& packed) {
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i) {
    length |= static_cast<uint32_t>(static_cast<unsigned char>(packed[20 + i])) << (8 * i);
  }
  return length;
}

class GamelistToolTest : public ::testing::Test {
 protected:
  // Helpers whose names resolve inside the test's own temporary folder.
  ToolRun Run(const std::vector<std::string>& arguments) { return RunTool(arguments, dir_.Path()); }
  std::string Write(const std::string& name, const std::string& bytes) {
    return dir_.Write(name, bytes);
  }
  std::string Read(const std::string& name) { return ReadFileBytes(dir_.File(name)); }
  bool Exists(const std::string& name) {
    return GetFileAttributesA(dir_.File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  TempDir dir_;
};

TEST_F(GamelistToolTest, ToolIsBuilt) {
  // Fails with the expected path printed when no tool was built there.
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(ToolPath().c_str())) << ToolPath();
}

TEST_F(GamelistToolTest, PackWritesTheHeaderAndOneZlibStream) {
  const std::string text = GbkList("<GameList>\r\n<Games><G id=\"1\" name=\"星辰斗地主\"/></Games>\r\n</GameList>\r\n");
  Write("list.xml", text);
  const ToolRun run = Run({"pack", "list.xml", "list.zip"});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ("", run.out);
  // The header is 20 zero bytes, then the 4-byte text length, then 264 zero bytes; the body after
  // it must be a single zlib stream.
  const std::string packed = Read("list.zip");
  ASSERT_GT(packed.size(), PACKED_HEADER_SIZE);
  EXPECT_EQ(text.size(), LengthField(packed));
  EXPECT_EQ(std::string(20, '\0'), packed.substr(0, 20));
  EXPECT_EQ(std::string(264, '\0'), packed.substr(24, 264));
  // The buffer is sized from the text. uncompress sets size to the number of bytes written, and
  // fails unless the body is one complete stream that fits.
  std::string inflated(text.size(), '\0');
  uLongf size = static_cast<uLongf>(inflated.size());
  ASSERT_EQ(Z_OK, uncompress(reinterpret_cast<Bytef*>(&inflated[0]), &size,
                             reinterpret_cast<const Bytef*>(packed.data()) + PACKED_HEADER_SIZE,
                             static_cast<uLong>(packed.size() - PACKED_HEADER_SIZE)));
  EXPECT_EQ(text, inflated.substr(0, size));
}

TEST_F(GamelistToolTest, PackThenUnpackGivesBackEveryByte) {
  // Without --utf8, these texts must come back unchanged: GBK with a declaration, CR LF text with
  // none, binary with NULs (length 14 given to keep them), 100000 bytes, and the empty text.
  const std::vector<std::string> texts = {
      GbkList("<GameList>\n<Games><G id=\"1\" name=\"川味血战麻将\"/></Games>\n</GameList>\n"),
      "<GameList>\r\n\t<!-- 没有声明 -->\r\n</GameList>",
      std::string("\x00\x01\xFF\xFE binary \x81\x40", 14),
      std::string(100000, 'x') + "结尾",
      "",
  };
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    Write("in.xml", texts[i]);
    ASSERT_EQ(0, Run({"pack", "in.xml", "list.zip"}).status);
    const ToolRun run = Run({"unpack", "list.zip", "out.xml"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(texts[i], Read("out.xml"));
  }
}

TEST_F(GamelistToolTest, Utf8PackingConvertsToGbkAndDeclaresGb2312) {
  const std::string utf8 =
      u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GameList>\n<Games><G id=\"1\" "
      u8"name=\"星辰斗地主\"/></Games>\n</GameList>\n";
  const std::string gbk =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<GameList>\n<Games><G id=\"1\" "
      "name=\"星辰斗地主\"/></Games>\n</GameList>\n";
  Write("list.xml", utf8);
  // Pack with --utf8 converts to GBK and rewrites the declaration to gb2312. Unpack without the
  // option gives that GBK text; with it, unpack converts back to the exact UTF-8 input,
  // declaration included.
  ASSERT_EQ(0, Run({"pack", "--utf8", "list.xml", "list.zip"}).status);
  ASSERT_EQ(0, Run({"unpack", "list.zip", "gbk.xml"}).status);
  EXPECT_EQ(gbk, Read("gbk.xml"));
  ASSERT_EQ(0, Run({"unpack", "list.zip", "utf8.xml", "--utf8"}).status);
  EXPECT_EQ(utf8, Read("utf8.xml"));
}

TEST_F(GamelistToolTest, Utf8PackingFixesOrAddsTheDeclaration) {
  struct Case {
    std::string utf8;
    std::string gbk;
  };
  // With no declaration, one is added followed by a newline. A byte order mark is dropped and a
  // declaration added. A declaration without an encoding gets encoding="gb2312" before ?>. An
  // existing encoding keeps its spacing and quote style, and only its value changes.
  const Case cases[] = {
      {u8"<L>甲</L>", "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<L>甲</L>"},
      {u8"\xEF\xBB\xBF<L>甲</L>", "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<L>甲</L>"},
      {u8"<?xml version='1.0'?><L/>", "<?xml version='1.0' encoding=\"gb2312\"?><L/>"},
      {u8"<?xml version=\"1.0\" encoding = 'utf-8' standalone=\"yes\"?><L/>",
       "<?xml version=\"1.0\" encoding = 'gb2312' standalone=\"yes\"?><L/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    Write("list.xml", c.utf8);
    ASSERT_EQ(0, Run({"pack", "--utf8", "list.xml", "list.zip"}).status);
    ASSERT_EQ(0, Run({"unpack", "list.zip", "out.xml"}).status);
    EXPECT_EQ(c.gbk, Read("out.xml"));
  }
}

TEST_F(GamelistToolTest, Utf8ConversionFailuresNameTheLine) {
  struct Case {
    const char* verb;
    std::string input;  // the bytes of IN
    std::string phrase;
  };
  const Case cases[] = {
      {"pack", "<L>\n<G/>\n<G name=\"\xE6\x98\"/>\n</L>", "line 3: bytes that are not UTF-8"},
      {"pack", u8"<L>\n<G name=\"\U0001F600\"/>\n</L>", "line 2: U+1F600 has no GBK form"},
      {"unpack", Packed("<L>\n\n\n<G name=\"\x81\x20\"/>\n</L>"), "line 4: bytes that are not GBK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phrase);
    Write("in", c.input);
    // The message starts with the input's name and gives the line, and out must not exist
    // afterwards.
    ExpectFailure(Run({c.verb, "--utf8", "in", "out"}), "in: " + c.phrase);
    EXPECT_FALSE(Exists("out"));
  }
}

TEST_F(GamelistToolTest, UnreadablePackedFilesFailWithOneLine) {
  const std::string packed = Packed(GbkList("<GameList><Games/></GameList>"));
  std::string hostile = packed;
  // hostile sets the length field to all ones, shortLength sets it to 5, and corrupt overwrites
  // the first 8 body bytes.
  hostile.replace(20, 4, "\xFF\xFF\xFF\xFF");
  std::string shortLength = packed;
  shortLength[20] = 5;
  shortLength[21] = shortLength[22] = shortLength[23] = 0;
  std::string corrupt = packed;
  corrupt.replace(PACKED_HEADER_SIZE, 8, "garbage!");
  struct Case {
    const char* name;
    std::string bytes;
    std::string phrase;
  };
  // 287 bytes are one short of the header. Exactly the header leaves a 0-byte body against a
  // nonzero length. Cutting 6 bytes ends the stream early. A length larger than the body can hold
  // is named with both numbers. Length 5 is smaller than what the body inflates to.
  const Case cases[] = {
      {"header.zip", packed.substr(0, 287), "truncated: 287 bytes, shorter than the 288-byte header"},
      {"empty.zip", packed.substr(0, 288),
       "corrupt: the header gives a text of " + std::to_string(LengthField(packed)) +
           " bytes, more than the 0-byte body can hold"},
      {"cut.zip", packed.substr(0, packed.size() - 6), "corrupt or truncated: the body does not "
                                                       "inflate to the"},
      {"corrupt.zip", corrupt, "corrupt or truncated"},
      {"hostile.zip", hostile,
       "corrupt: the header gives a text of 4294967295 bytes, more than the " +
           std::to_string(packed.size() - PACKED_HEADER_SIZE) + "-byte body can hold"},
      {"short.zip", shortLength,
       "corrupt or truncated: the body does not inflate to the 5 bytes the header gives"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.name, c.bytes);
    // Each verb that reads a packed file must fail the same way with one line, and unpack must
    // leave no out.xml.
    for (const char* verb : {"unpack", "show", "check"}) {
      SCOPED_TRACE(verb);
      std::vector<std::string> arguments = {verb, c.name};
      if (std::string(verb) == "unpack") arguments.push_back("out.xml");
      ExpectFailure(Run(arguments), std::string(c.name) + ": " + c.phrase);
    }
    EXPECT_FALSE(Exists("out.xml"));
  }
  ExpectFailure(Run({"unpack", "missing.zip", "out.xml"}), "missing.zip: cannot open: no such file");
  ExpectFailure(Run({"pack", "missing.xml", "out.zip"}), "missing.xml: cannot open: no such file");
}

TEST_F(GamelistToolTest, ShowAndCheckNameTheLineOfAnXmlError) {
  Write("list.zip", Packed(GbkList("<GameList>\n<Games>\n<G id=\"1\">\n</Games>\n</GameList>\n")));
  for (const char* verb : {"show", "check"}) {
    ExpectFailure(Run({verb, "list.zip"}), "list.zip: line ");
  }
}

TEST_F(GamelistToolTest, ShowPrintsTheTreesAsAnOutline) {
  Write("list.zip", Packed(GbkList(Lines({
      "<GameList>",
      "<Games><G id=\"1\" name=\"星辰斗地主\"/></Games>",
      "<GameRooms><R id=\"7\" name=\"新手一区\" port=\"1\" maxplayers=\"2\" tablecnt=\"3\" "
      "tablechaircnt=\"4\" tablestyle=\"5\" playtype=\"6\"/></GameRooms>",
      "<GameTrees><T id=\"1\" nodetypeid=\"1\" nodename=\"全部游戏\">",
      "<N id=\"10\" nodetypeid=\"1\" nodename=\"棋牌游戏\">",
      "<N id=\"11\" nodetypeid=\"3\" nodename=\"扑克\">",
      "<N id=\"12\" nodetypeid=\"4\" contentid=\"1\">",
      "<N id=\"13\" nodetypeid=\"6\" nodename=\"新手场\"><N id=\"14\" nodetypeid=\"7\" contentid=\"7\"/></N>",
      "</N>",
      "<N id=\"15\" nodetypeid=\"4\" contentid=\"99\"/>",
      "</N>",
      "<N id=\"16\" nodetypeid=\"3\" nodename=\"麻将\" havesubtree=\"1\"/>",
      "<N id=\"17\" nodetypeid=\"5\" nodename=\"论坛\" url=\"http://bbs.example.com/\"/>",
      "<N id=\"18\" nodetypeid=\"9\"/>",
      "</N></T></GameTrees>",
      "<SubTree id=\"16\"><N id=\"19\" nodetypeid=\"4\" contentid=\"1\" nodename=\"二人麻将\"/></SubTree>",
      "</GameList>",
  }))));
  const ToolRun run = Run({"show", "list.zip"});
  ASSERT_EQ(0, run.status) << run.err;
  // The output is UTF-8 from a GBK list, indented two spaces a level. nodetypeid 1 prints as tree
  // for T and root for N; 3 is branch, 4 game, 5 web, 6 zone, 7 room; 9 prints as kind=9. Game and
  // room nodes take their label from the record named by contentid (1 and 7 here). Node 15 names
  // game 99, which the list lacks, so it gets the default label, as does the unnamed node 18.
  // havesubtree adds "subtree", and SubTree elements print after the trees.
  EXPECT_EQ(Lines({
                u8"全部游戏  [tree id=1]",
                u8"  棋牌游戏  [root id=10 online=0]",
                u8"    扑克  [branch id=11 online=0]",
                u8"      星辰斗地主  [game id=12 online=0]",
                u8"        新手场  [zone id=13 online=0]",
                u8"          新手一区  [room id=14 online=0]",
                u8"      普通树结点  [game id=15 online=0]",
                u8"    麻将  [branch id=16 online=0 subtree]",
                u8"    论坛  [web id=17 online=0]",
                u8"    普通树结点  [kind=9 id=18 online=0]",
                u8"子树  [subtree id=16]",
                u8"  二人麻将  [game id=19 online=0]",
            }),
            run.out);
  EXPECT_EQ("", run.err);
}

// Games and rooms: the first record of an id stays; web URLs: the last of
// a type wins; a comment ends a record or node list but not GameTrees;
// only the first tree and the first SubTree of an id count.
TEST_F(GamelistToolTest, ShowJsonIsWhatTheManagerHolds) {
  Write("list.zip", Packed(GbkList(Lines({
      "<L>",
      "<WebURL><U id=\"1\" type=\"2\" url=\"a\" config=\"c1\"/><U id=\"3\" type=\"2\" url=\"b\"/>"
      "<U id=\"4\" type=\"1\" url=\"x\"/></WebURL>",
      "<DownloadCenters><D id=\"1\" keyword=\"电信\" nettype=\"1\" dir=\"d1\"/>"
      "<D id=\"1\" keyword=\"电信\" nettype=\"1\" dir=\"d1\"/><!-- end -->"
      "<D id=\"2\" nettype=\"2\" dir=\"d2\"/></DownloadCenters>",
      "<OnlineCenters><O id=\"5\" nettype=\"2\" url=\"o\"/></OnlineCenters>",
      "<Games><G id=\"2\" name=\"乙\"/><G id=\"1\" name=\"甲\" keyword=\"k\" url=\"u\" "
      "comroom=\"MMORPG\" config=\"c\" md5=\"m\" nodename=\"n\"/><G id=\"2\" name=\"丙\"/>"
      "<!-- end --><G id=\"3\" name=\"丁\"/></Games>",
      "<GameRooms><R id=\"7\" name=\"房\" ip=\"1.2.3.4\" port=\"1\" maxplayers=\"2\" "
      "tablecnt=\"3\" tablechaircnt=\"4\" tablestyle=\"5\" playtype=\"6\" svrid=\"8\" "
      "roommoderule=\"r\" nodename=\"rn\"/><R id=\"7\" name=\"重\" port=\"0\" maxplayers=\"0\" "
      "tablecnt=\"0\" tablechaircnt=\"0\" tablestyle=\"0\" playtype=\"0\"/></GameRooms>",
      "<GameTrees><T id=\"1\" nodetypeid=\"1\" nodename=\"主\"><N id=\"10\" nodetypeid=\"4\" "
      "contentid=\"2\" expand=\"1\"/><!-- end --><N id=\"11\" nodetypeid=\"4\" contentid=\"3\"/>"
      "</T><!-- skipped --><T id=\"2\" nodetypeid=\"1\" nodename=\"次\"><N id=\"20\" "
      "nodetypeid=\"3\"/></T></GameTrees>",
      "<SubTree id=\"50\"><N id=\"51\" nodetypeid=\"7\" contentid=\"7\"/></SubTree>",
      "<SubTree id=\"50\"><N id=\"52\" nodetypeid=\"3\"/></SubTree>",
      "</L>",
  }))));
  const ToolRun run = Run({"show", "--json", "list.zip"});
  ASSERT_EQ(0, run.status) << run.err;
  // Every tree and sub-tree carries a root with id 0, kind 1 and the default label; its children
  // are the element's nodes.
  const std::string root =
      u8R"({"id":0,"kind":1,"contentid":0,"expand":0,"url":"","nodename":"","havesubtree":0,)"
      u8R"("label":"普通树结点","content":null,"children":[)";
  // Games: ids 2 then 1 are kept and listed by id; the later id 2 and the record after the comment
  // are dropped. Room 7 keeps its first record. Among type 2 URLs, id 3 replaces id 1. Both
  // download centres with id 1 stay, and the comment drops id 2. Tree 1 keeps only node 10,
  // labelled by game 2. Sub-tree 50 is the first of its id, and its room node takes room 7's name.
  const std::string expected =
      u8R"({"games":[{"id":1,"keyword":"k","name":"甲","url":"u","comroom":"MMORPG",)"
      u8R"("config":"c","md5":"m","nodename":"n"},{"id":2,"keyword":"","name":"乙","url":"",)"
      u8R"("comroom":"","config":"","md5":"","nodename":""}],)"
      u8R"("rooms":[{"id":7,"name":"房","ip":"1.2.3.4","port":1,"maxplayers":2,"tablecnt":3,)"
      u8R"("tablechaircnt":4,"tablestyle":5,"playtype":6,"svrid":8,"roommoderule":"r",)"
      u8R"("nodename":"rn"}],)"
      u8R"("weburls":[{"type":1,"id":4,"url":"x","config":""},)"
      u8R"({"type":2,"id":3,"url":"b","config":""}],)"
      u8R"("downloadcenters":[{"id":1,"keyword":"电信","nettype":1,"dir":"d1"},)"
      u8R"({"id":1,"keyword":"电信","nettype":1,"dir":"d1"}],)"
      u8R"("onlinecenters":[{"id":5,"nettype":2,"url":"o"}],)"
      u8R"("trees":[{"name":"主","key":"","id":1,"areaid":1,"rootkind":1,"contentid":0,)"
      u8R"("root":)" + root +
      u8R"({"id":10,"kind":4,"contentid":2,"expand":1,"url":"","nodename":"","havesubtree":0,)"
      u8R"("label":"乙","content":2,"children":[]}]}}],)"
      u8R"("subtrees":[{"id":50,"root":)" + root +
      u8R"({"id":51,"kind":7,"contentid":7,"expand":0,"url":"","nodename":"","havesubtree":0,)"
      u8R"("label":"房","content":7,"children":[]}]}}]})"
      "\n";
  EXPECT_EQ(expected, run.out);
}

TEST_F(GamelistToolTest, ShowJsonEscapesTexts) {
  // &quot; becomes a quote, escaped as \"; the backslash is doubled; &#9; and &#10; become \t and
  // \n.
  Write("list.zip", Packed(GbkList(
      "<L><Games><G id=\"1\" name=\"&quot;引号&quot; \\ 斜杠&#9;\" url=\"a&#10;b\"/></Games></L>")));
  const ToolRun run = Run({"show", "--json", "list.zip"});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_NE(std::string::npos,
            run.out.find(u8R"("name":"\"引号\" \\ 斜杠\t","url":"a\nb")"))
      << run.out;
}

TEST_F(GamelistToolTest, CheckReportsWhatThePanelDropsByLine) {
  Write("list.zip", Packed(Lines({
      "<?xml version=\"1.0\" encoding=\"gb2312\"?>",  // 1
      "<GameList>",
      "<WebURL>",
      "<U id=\"1\" type=\"1\" url=\"a\"/>",
      "<U id=\"2\" type=\"1\" url=\"b\"/>",  // 5
      "<U id=\"3\" url=\"c\"/>",
      "</WebURL>",
      "<Games>",
      "<G id=\"1\" name=\"甲\"/>",
      "<G id=\"1\" name=\"乙\"/>",  // 10
      "<G name=\"丙\"/>",
      "<!-- 下架 -->",
      "<G id=\"2\" name=\"丁\"/>",
      "<G id=\"3\" name=\"戊\"/>",
      "</Games>",  // 15
      "<GameRooms>",
      "<R id=\"7\" port=\"1\" maxplayers=\"2\" tablecnt=\"3\" tablechaircnt=\"4\" tablestyle=\"5\" playtype=\"6\"/>",
      "<R id=\"7\" port=\"1\" maxplayers=\"2\" tablecnt=\"3\" tablechaircnt=\"4\" tablestyle=\"5\" playtype=\"6\"/>",
      "<R id=\"8\" port=\"8000x\" maxplayers=\"2\" tablecnt=\"3\" tablechaircnt=\"4\" tablestyle=\"5\"/>",
      "</GameRooms>",  // 20
      "<Games/>",
      "<GameTrees>",
      "<T id=\"1\" nodetypeid=\"1\" nodename=\"主\">",
      "<N id=\"10\" nodetypeid=\"4\" contentid=\"1\"/>",
      "<N id=\"11\" nodetypeid=\"4\" contentid=\"2\"/>",  // 25
      "<N id=\"12\" nodetypeid=\"7\" contentid=\"9\"/>",
      "<N id=\"13\" nodetypeid=\"3\" havesubtree=\"1\"/>",
      "<N id=\"14\" nodetypeid=\"3\" havesubtree=\"1\"/>",
      "<N nodetypeid=\"3\"><N id=\"99\" nodetypeid=\"4\" contentid=\"77\"/></N>",
      "</T>",  // 30
      "<T id=\"2\" nodetypeid=\"1\"/>",
      "</GameTrees>",
      "<SubTree id=\"14\"><N id=\"15\" nodetypeid=\"4\" contentid=\"1\"/>",
      "text<N id=\"16\" nodetypeid=\"4\" contentid=\"1\"/></SubTree>",
      "<SubTree id=\"14\"/>",  // 35
      "<SubTree><N id=\"17\" nodetypeid=\"3\"/></SubTree>",
      "</GameList>",
  })));
  const ToolRun run = Run({"check", "list.zip"});
  EXPECT_EQ(1, run.status) << run.err;
  EXPECT_EQ(Lines({
                "list.zip:5: web URL type 1 again: replaces the record on line 4",
                "list.zip:6: web URL record without \"type\": ignored",
                "list.zip:10: game 1 again: ignored, the record on line 9 stays",
                "list.zip:11: game record without \"id\": ignored",
                "list.zip:12: a comment ends the records of <Games>: the panel ignores the 2 "
                "elements after it (from line 13)",
                "list.zip:18: room 7 again: ignored, the record on line 17 stays",
                "list.zip:19: \"port\" is \"8000x\": the panel reads it as 8000",
                "list.zip:19: room record without \"playtype\": ignored",
                "list.zip:21: a second <Games> section is ignored: the panel reads only the "
                "first (line 8)",
                "list.zip:25: game node 11 names game 2, which the list does not hold",
                "list.zip:26: room node 12 names room 9, which the list does not hold",
                "list.zip:27: node 13 has a sub-tree, but no SubTree element has id 13",
                "list.zip:29: node without \"id\": ignored with everything below it",
                "list.zip:31: a second tree element: the panel keeps only the first (line 23) "
                "and ignores this one with its nodes",
                "list.zip:34: text ends the nodes of <SubTree>: the panel ignores the element "
                "after it (line 34)",
                "list.zip:35: a second SubTree with id 14: the panel uses the <SubTree> element "
                "on line 33",
                "list.zip:36: SubTree without \"id\": the panel never finds it",
            }),
            run.out);
  EXPECT_EQ("", run.err);
}

// The panel's XML library reads a text as UTF-8 after a byte order mark or
// a declaration naming UTF-8 or no encoding. A GBK name then either passes
// by luck ("甲x") or breaks the parse ("甲" right before the quote).
TEST_F(GamelistToolTest, CheckReportsTextsThePanelReadsAsUtf8) {
  const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  struct Case {
    std::string text;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {utf8 + "<L name=\"甲x\"/>", 1,
       "list.zip:1: the declaration names UTF-8: the panel reads the GBK text as UTF-8\n", ""},
      {"<?xml version=\"1.0\"?>\n<L name=\"甲x\"/>", 1,
       "list.zip:1: the declaration names no encoding: the panel reads the GBK text as UTF-8\n", ""},
      {"\xEF\xBB\xBF<L name=\"甲x\"/>", 1,
       "list.zip:1: the text starts with a UTF-8 byte order mark: the panel reads the GBK text as "
       "UTF-8\n",
       ""},
      {utf8 + "<L name=\"甲\"/>", 2, "",
       " (the declaration names UTF-8: the panel reads the GBK text as UTF-8)\n"},
      {utf8 + "<L name=\"ascii\"/>", 0, "", ""},
      {"\xEF\xBB\xBF<L name=\"ascii\"/>", 0, "", ""},
      {"<?xml version=\"1.0\" encoding=\"GBK\"?>\n<L name=\"甲\"/>", 0, "", ""},
      {"<L name=\"甲\"/>", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write("list.zip", Packed(c.text));
    const ToolRun run = Run({"check", "list.zip"});
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.out, run.out);
    // Only the end of stderr is compared, as many bytes as the expected text holds, so an empty
    // expectation accepts any stderr. std::min keeps the start inside the string when stderr is
    // the shorter one.
    EXPECT_EQ(c.err, run.err.substr(run.err.size() - std::min(run.err.size(), c.err.size())));
  }
}

TEST_F(GamelistToolTest, CheckReportsNodesNestedBeyondTheReadersReach) {
  std::string nodes;
  // 300 nested nodes, one opening tag per line, all closed on the last line.
  for (int depth = 1; depth <= 300; ++depth) {
    nodes += "<N id=\"" + std::to_string(depth) + "\" nodetypeid=\"3\">\n";
  }
  for (int depth = 1; depth <= 300; ++depth) nodes += "</N>";
  // The tree element is on line 2, node n on line n + 2.
  Write("list.zip",
        Packed(GbkList("<L><GameTrees><T id=\"1\" nodetypeid=\"1\">\n" + nodes + "</T></GameTrees></L>")));
  const ToolRun run = Run({"check", "list.zip"});
  EXPECT_EQ(1, run.status) << run.err;
  EXPECT_EQ("list.zip:259: nodes nested deeper than 256 levels: ignored with everything below "
            "them\n",
            run.out);
}

// TinyXML recurses once per element level; the build bounds it, and the
// tool says where the bound was passed.
TEST_F(GamelistToolTest, TextsNestedBeyondTheParsersBoundAreRefused) {
  std::string nodes;
  for (int depth = 1; depth <= 600; ++depth) nodes += "<N>\n";
  for (int depth = 1; depth <= 600; ++depth) nodes += "</N>";
  // L, GameTrees and T on line 2, so the 513th element is N 510 on line 512.
  Write("list.zip", Packed(GbkList("<L><GameTrees><T>\n" + nodes + "</T></GameTrees></L>")));
  // Beyond the parser's bound, both verbs fail with status 2 and a single stderr line naming the
  // line of the 513th element.
  for (const char* verb : {"show", "check"}) {
    const ToolRun run = Run({verb, "list.zip"});
    EXPECT_EQ(2, run.status) << verb;
    EXPECT_EQ("gamelist: list.zip: line 512: the panel refuses the text: elements nest deeper "
              "than 512 levels\n",
              run.err)
        << verb;
  }
}

// Overlapping matches are counted too, since the search resumes one character after each hit.
size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The sample lobby's sources, packed the way the build packs them.
std::string SampleSource(const std::string& name) {
  // The sources sit at a build-defined path relative to the tool's folder. The macro is joined to
  // "/" at compile time, and every '/' then becomes '\', as in Users/10001/gamelist.xml.
  std::string path = ToolPath();
  path = path.substr(0, path.find_last_of('\\') + 1) + GAMELIST_LOBBY_SOURCES_RELATIVE "/" + name;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

TEST_F(GamelistToolTest, SampleListsAreCleanAndHoldARealisticLobby) {
  for (const char* name : {"gamelist.xml", "Users/10001/gamelist.xml", "areagamelist.xml"}) {
    SCOPED_TRACE(name);
    // The sources are UTF-8, hence --utf8. Each packed list must check clean and must hold at
    // least one sub-tree and one room node.
    ASSERT_EQ(0, Run({"pack", "--utf8", SampleSource(name), "list.zip"}).status);
    const ToolRun check = Run({"check", "list.zip"});
    EXPECT_EQ(0, check.status);
    EXPECT_EQ("", check.out);
    const ToolRun json = Run({"show", "--json", "list.zip"});
    EXPECT_EQ(0, json.status);
    EXPECT_NE(std::string::npos, json.out.find(R"("subtrees":[{"id":)"));
    EXPECT_NE(std::string::npos, json.out.find(R"("kind":7)"));
  }
  ASSERT_EQ(0, Run({"pack", "--utf8", SampleSource("gamelist.xml"), "list.zip"}).status);
  const std::string json = Run({"show", "--json", "list.zip"}).out;
  // Only game records carry md5 in the JSON, so this counts 40 games.
  EXPECT_EQ(40u, Count(json, R"("md5":)"));
  EXPECT_LE(2u, Count(json, R"("comroom":"MMORPG")"));
  EXPECT_EQ(1u, Count(json, R"("comroom":"WebComRoom")"));
  EXPECT_LE(3u, Count(json, R"("kind":5)"));
  EXPECT_LE(3u, Count(json, R"("kind":6)"));
  EXPECT_NE(std::string::npos, json.find(R"("weburls":[{)"));
  EXPECT_NE(std::string::npos, json.find(R"("downloadcenters":[{)"));
  EXPECT_NE(std::string::npos, json.find(R"("onlinecenters":[{)"));
  const std::string outline = Run({"show", "list.zip"}).out;
  size_t categories = 0;
  size_t branches = 0;
  // Walks the outline one line at a time; the walk stops at outline.size() because every printed
  // line ends in a newline. Categories are root nodes one level down (two spaces); branches are
  // two levels down (four spaces).
  for (size_t start = 0; start < outline.size(); start = outline.find('\n', start) + 1) {
    const std::string line = outline.substr(start, outline.find('\n', start) - start);
    if (line.compare(0, 2, "  ") == 0 && line[2] != ' ' && line.find("[root ") != std::string::npos) {
      ++categories;
    }
    if (line.compare(0, 4, "    ") == 0 && line[4] != ' ' && line.find("[branch ") != std::string::npos) {
      ++branches;
    }
  }
  EXPECT_LE(4u, categories);
  EXPECT_LE(8u, branches);
}

TEST_F(GamelistToolTest, RunningOutOfMemoryFailsWithOneLine) {
  if (sizeof(void*) == 8) GTEST_SKIP() << "a 64-bit process has the room";
  // 100 MB of text in a file of some 300 KB: the verbs hold two parsed
  // copies, which do not fit the address space of a 32-bit process.
  const std::string record = "<g id=\"1\" name=\"Game\" keyword=\"kw\" url=\"u\" comroom=\"c\"/>\n";
  std::string text = GbkList("<GameList><Games>\n");
  // Reserving first keeps the appends from reallocating while records are added up to 100 MB.
  text.reserve(100000000 + 100);
  while (text.size() < 100000000) text += record;
  text += "</Games></GameList>\n";
  Write("big.zip", Packed(text));
  // Frees the 100 MB text in the test process before the tool runs.
  text = std::string();
  ExpectFailure(Run({"show", "big.zip"}), "not enough memory");
}

TEST_F(GamelistToolTest, HelpAndUsage) {
  for (const char* verb : {"pack", "unpack", "show", "check", "theme-check", "skin-check", "archive-ls",
                           "archive-cat", "archive-add", "archive-build"}) {
    // For every verb, --help exits 0 with its usage line first. The verb alone exits 2, prints
    // "missing arguments" on stderr, and prints nothing on stdout.
    SCOPED_TRACE(verb);
    const ToolRun help = Run({verb, "--help"});
    EXPECT_EQ(0, help.status);
    EXPECT_EQ(0u, help.out.find(std::string("usage: gamelist ") + verb + " ")) << help.out;
    const ToolRun wrong = Run({verb});
    EXPECT_EQ(2, wrong.status);
    EXPECT_EQ("", wrong.out);
    EXPECT_NE(std::string::npos, wrong.err.find("missing arguments")) << wrong.err;
  }
  const ToolRun overview = Run({"--help"});
  EXPECT_EQ(0, overview.status);
  EXPECT_NE(std::string::npos, overview.out.find("gamelist archive-add PACK NAME FILE"));
  // No verb, an unknown verb, an unknown option and an extra argument all exit with status 2.
  EXPECT_EQ(2, Run({}).status);
  ExpectFailure(Run({"frobnicate"}), "unknown command 'frobnicate'");
  EXPECT_EQ(2, Run({"show", "--yaml", "list.zip"}).status);
  EXPECT_EQ(2, Run({"pack", "a", "b", "c"}).status);
}

}  // namespace
