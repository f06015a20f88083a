// Guards what every other test relies on: Wine runs with the GBK code page
// and Chinese literals are compiled to GBK bytes.
#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

TEST(Environment, AnsiCodePageIsGbk) {
  EXPECT_EQ(936u, GetACP());
}

TEST(Environment, ChineseLiteralsAreGbkBytes) {
  const char text[] = "人";
  // A GBK character takes two bytes, where UTF-8 would take three, so this length shows the source
  // encoding.
  ASSERT_EQ(2u, std::strlen(text));
  EXPECT_EQ(0xC8, static_cast<unsigned char>(text[0]));
  EXPECT_EQ(0xCB, static_cast<unsigned char>(text[1]));
  // The literal is compared with its hex bytes, so the compiler's execution character set must
  // produce exactly these bytes.
  EXPECT_STREQ("\xC7\xEB\xCB\xAB\xBB\xF7\xCF\xC2\xD4\xD8", "请双击下载");
}

TEST(Environment, GbkRoundTripsThroughTheAnsiFunctions) {
  const char text[] = "游戏列表";
  wchar_t wide[16] = {};
  // Length -1 includes the terminator, so four characters give 5.
  ASSERT_EQ(5, MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 16));
  EXPECT_EQ(0x6E38, wide[0]);  // 游
  EXPECT_EQ(0x8868, wide[3]);  // 表
}

TEST(Environment, ChineseUiFontsHaveChineseGlyphs) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(nullptr, dc);
  // With GGI_MARK_NONEXISTING_GLYPHS, a character the font lacks gets index 0xFFFF, so both faces
  // must cover both characters.
  for (const char* face : {"宋体", "Tahoma"}) {
    HFONT font = CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0,
                             FF_SWISS, face);
    HGDIOBJ old = SelectObject(dc, font);
    WORD glyphs[2] = {};
    const wchar_t text[] = L"\x4eba\x5728";  // 人在
    EXPECT_EQ(2u, GetGlyphIndicesW(dc, text, 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS)) << face;
    EXPECT_NE(0xFFFF, glyphs[0]) << face;
    EXPECT_NE(0xFFFF, glyphs[1]) << face;
    // The old object is selected back before DeleteObject, so the font is not still selected in
    // the DC when it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
  }
  DeleteDC(dc);
}
