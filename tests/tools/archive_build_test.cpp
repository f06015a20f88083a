// gamelist archive-build, run as a program on resource lists written by
// the tests.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/pack_archive.h"
#include "temp_dir.h"
#include "tool_runner.h"

namespace {

// Password the encrypted build is made with; ReadEntry opens the pack with the same string, so the
// two passes of the first test differ only by it.
const char kPassword[] = "kimqziggdjrg";

// List in the form archive-build reads, with filenames relative to the list's own folder; the test
// expects the pack to hold entries named Index.xml, Frame.tga and Styles\Frame.xml, each with the
// bytes of the file under Skin.
const char kList[] = R"(<?xml version="1.0" encoding="gb2312"?>
<resources name="Default">
  <texture filename="Frame.tga" resname="Frame"/>
  <animation filename="Styles\Frame.xml" resname="FrameStyle"/>
</resources>
)";

// An entry read back with the engine's own reader, or "<none>".
std::string ReadEntry(const std::string& pack, const char* password, const char* name) {
  VRN::PackArchivePtr archive(VRN::CreatePackArchive());
  if (!archive->Open(pack.c_str(), password, VRN::PACK_READ) || !archive->Exists(name)) return "<none>";
  // The buffer is sized from GetSize, so a Read that returns any other count means the entry did
  // not come back whole.
  std::string bytes(archive->GetSize(name), '\0');
  return archive->Read(name, &bytes[0], bytes.size()) == bytes.size() ? bytes : "<none>";
}

// Each test gets a fresh temporary folder; SetUp writes the list and both files it names under
// Skin, at the relative paths the list gives.
class ArchiveBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("Skin\\Index.xml", kList);
    // The length 16 is given so the leading NUL bytes are kept; NUL, CR LF and 0x1A are bytes that
    // a text-mode copy would change or stop at.
    dir_.Write("Skin\\Frame.tga", std::string("\0\0\2\0tga bytes\r\n\x1A", 16));
    dir_.Write("Skin\\Styles\\Frame.xml", "<animation><aniframe/></animation>");
  }
  // The tool runs with the temporary folder as working directory, so the relative paths in the
  // arguments resolve inside it.
  ToolRun Run(const std::vector<std::string>& arguments) { return RunTool(arguments, dir_.Path()); }

  TempDir dir_;
};

TEST_F(ArchiveBuildTest, PacksTheListAndTheFilesItNames) {
  // A null password means no --password option is passed; the second pass overwrites the same
  // Skin.pak.
  for (const char* password : {kPassword, static_cast<const char*>(nullptr)}) {
    std::vector<std::string> arguments = {"archive-build", "Skin\\Index.xml", "Skin.pak"};
    if (password != nullptr) arguments.insert(arguments.end(), {"--password", password});
    const ToolRun run = Run(arguments);
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("", run.out);
    EXPECT_EQ("", run.err);
    const std::string pack = dir_.File("Skin.pak");
    for (const char* name : {"Index.xml", "Frame.tga", "Styles\\Frame.xml"}) {
      EXPECT_EQ(ReadFileBytes(dir_.File(std::string("Skin\\") + name)), ReadEntry(pack, password, name)) << name;
    }
    // Reading Index.xml without the password must not give back the list, which shows the entry is
    // stored encrypted rather than plain.
    if (password != nullptr) {
      EXPECT_NE(kList, ReadEntry(pack, nullptr, "Index.xml")) << "encrypted";
    }
  }
}

TEST_F(ArchiveBuildTest, MissingFilesAreNamedAndNoPackIsWritten) {
  dir_.Write("Skin\\Gaps.xml", "<resources>\n"
                                "  <texture filename=\"Missing.tga\" resname=\"Missing\"/>\n"
                                "  <texture filename=\"Frame.tga\" resname=\"Frame\"/>\n"
                                "</resources>\n"
                                "<resources name=\"More\">\n"
                                "  <stream filename=\"Music\\Theme.ogg\" resname=\"Theme\"/>\n"
                                "</resources>\n");
  const ToolRun run = Run({"archive-build", "Skin\\Gaps.xml", "Skin.pak"});
  EXPECT_EQ(2, run.status);
  EXPECT_EQ("", run.out);
  EXPECT_EQ("gamelist: Skin\\Gaps.xml:2: Missing.tga: no such file\n"
            "gamelist: Skin\\Gaps.xml:6: Music\\Theme.ogg: no such file\n",
            run.err);
  // GetFileAttributesA fails for a path that does not exist, so this shows that no partial pack
  // was left behind.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir_.File("Skin.pak").c_str()));
}

TEST_F(ArchiveBuildTest, FailuresExitWithStatusTwo) {
  dir_.Write("broken.xml", "<resources><texture></resources>");
  const struct {
    std::vector<std::string> arguments;
    std::string phrase;
  } cases[] = {
      {{"archive-build", "missing.xml", "Skin.pak"}, "missing.xml: cannot open: no such file"},
      {{"archive-build", "broken.xml", "Skin.pak"}, "broken.xml: not XML: "},
      {{"archive-build", "Skin\\Index.xml", "no\\such\\folder\\Skin.pak"},
       "no\\such\\folder\\Skin.pak: cannot write the pack"},
      {{"archive-build", "Skin\\Index.xml"}, "archive-build: "},
  };
  // The last case leaves out PACK. Every case must print a line that starts with "gamelist: " and
  // contains its phrase.
  for (const auto& c : cases) {
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(2, run.status) << c.phrase;
    EXPECT_EQ(0u, run.err.find("gamelist: ")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find(c.phrase)) << run.err;
  }
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir_.File("Skin.pak").c_str()));
}

TEST_F(ArchiveBuildTest, HelpNamesTheVerb) {
  const ToolRun run = Run({"archive-build", "--help"});
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(0u, run.out.find("usage: gamelist archive-build LIST.xml PACK [--password P]\n")) << run.out;
}

}  // namespace
