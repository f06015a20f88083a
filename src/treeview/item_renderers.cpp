/*
 * Paints the rows of the game tree, with one renderer per node kind. ItemRendererSet builds the
 * renderers, and Lookup picks one by kind, falling back to RowBackgroundRenderer.
 * KindRenderer::Paint runs a fixed sequence on a MemoryDC. It reads the row's rectangles, text and
 * GameNode from the tree control and selects the kind's font. It then paints the background,
 * glyphs and icon, calls the DrawBeforeLabel hook, draws the label, and returns the Decorate
 * hook's result. Subclasses differ only in their LabelStyle and those two hooks, which add online
 * counts, the download hint or the badge arrow.
 */
#include "treeview/item_renderers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "gamelist/game_node.h"
#include "gamelist/node_icons.h"
#include "skin/skin_image_registry.h"
#include "treeview/gt_tree_ctrl.h"
#include "treeview/memory_dc.h"

namespace {

// Paint picks kOddRow when its odd argument is true, and kEvenRow otherwise.
constexpr COLORREF kOddRow = RGB(243, 243, 243);
constexpr COLORREF kEvenRow = RGB(254, 254, 254);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBranchColour = RGB(18, 136, 186);
constexpr COLORREF kGameColour = RGB(80, 80, 80);
constexpr COLORREF kHintColour = RGB(233, 13, 13);
// This colour is left out when node icons are copied with DrawBitmapKeyed.
constexpr COLORREF kIconKey = RGB(255, 255, 255);
// Subtracted, together with a glyph's width, from the label's left edge to place the expand,
// pending and arrow glyphs.
constexpr int kGlyphGap = 22;
constexpr const char* kDownloadHint = "[请双击下载]";
constexpr const char* kMmorpg = "MMORPG";

// Returns null when the registry has no image of that name; MemoryDC's drawing calls skip a null
// image.
const SkinImage* Image(const char* name) { return SkinImageRegistry::Instance().FindImage(name); }

}  // namespace

// Each KindRenderer makes one font and keeps it in a wincore::Font, which deletes it along with
// the renderer.
HFONT CreateLabelFont(int weight) {
  LOGFONTA font = {};
  font.lfHeight = 12;
  font.lfWeight = weight;
  font.lfCharSet = 134;  // GB2312
  font.lfPitchAndFamily = 16;
  // lstrcpynA takes the buffer size in characters and always terminates, so a longer face name
  // would be cut short.
  lstrcpynA(font.lfFaceName, "宋体", sizeof font.lfFaceName);
  return ::CreateFontIndirectA(&font);
}

namespace {

// Returns null unless the content record is tagged NODE_GAME, so the static_cast only ever sees a
// game record.
const GameRecord* GameOf(const GameNode* node) {
  if (node == nullptr || node->content == nullptr || node->content->recordKind != NODE_GAME) return nullptr;
  return static_cast<const GameRecord*>(node->content);
}

// The nearest game above a zone or room is an MMORPG: its rows show no counts.
bool UnderMmorpgGame(const GameNode* node) {
  // Only the nearest game ancestor decides: the walk stops there, and a missing record counts as
  // not MMORPG.
  for (const GameNode* up = node->parent; up != nullptr; up = up->parent) {
    if (up->kind == NODE_GAME) {
      const GameRecord* game = GameOf(up);
      return game != nullptr && std::strcmp(game->comroom.c_str(), kMmorpg) == 0;
    }
  }
  return false;
}

// Counts the games below a node and those of them that are MMORPGs.
void CountGames(const GameNode* node, int& games, int& mmorpgs) {
  // Recurses into every child, games included, so games nested under games are counted too; the
  // caller starts both counters at zero.
  for (const GameNode* child : node->children) {
    if (child->kind == NODE_GAME) {
      ++games;
      const GameRecord* game = GameOf(child);
      if (game != nullptr && lstrcmpiA(game->comroom.c_str(), kMmorpg) == 0) ++mmorpgs;
    }
    CountGames(child, games, mmorpgs);
  }
}

// The existence test of the download hint: the same program path as the
// game's icon comes from.
bool GameProgramExists(const GameRecord& game) {
  // An empty path counts as missing, so the download hint is shown.
  std::string path = GameProgramPath(game.keyword.c_str());
  return !path.empty() && ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

RowBackgroundRenderer::RowBackgroundRenderer()
    : select_(Image("TreeView.BgSelect")), hover_(Image("TreeView.BgHover")) {}

// Returns 0 without drawing when the tree reports no rectangle for the item.
int RowBackgroundRenderer::Paint(MemoryDC& dc, HTREEITEM item, GTTreeCtrl& tree, bool odd) {
  wincore::TreeView view = tree.View();
  RECT row;
  if (!view.GetItemRect(item, &row, false)) return 0;
  // Item data holds the GameNode pointer (see ReadRow); rows whose data is 0 skip the stripe fill.
  if (view.GetItemData(item) != 0) {
    wincore::Brush fill(::CreateSolidBrush(odd ? kOddRow : kEvenRow));
    ::FillRect(dc, &row, fill);
  }
  // The selection and hover images are inset two pixels on each side, while the fill above uses
  // the full row.
  row.left += 2;
  row.right -= 2;
  // Selection takes precedence over hover when the same item is both.
  if (item == view.GetSelectedItem()) {
    dc.DrawImageStretched(select_, row, 255);
  } else if (item == tree.HoverItem()) {
    dc.DrawImageStretched(hover_, row, 255);
  }
  return 1;
}

KindRenderer::KindRenderer(const LabelStyle& style, bool glyphs, bool pending)
    : style_(style), pending_(pending), font_(CreateLabelFont(style.weight)) {
  if (glyphs) {
    collapse_ = Image("TreeView.CollapseIcon");
    expand_ = Image("TreeView.ExpandIcon");
  }
}

bool KindRenderer::ReadRow(HTREEITEM item, GTTreeCtrl& tree, RowContext& row) {
  wincore::TreeView view = tree.View();
  row.item = item;
  row.node = reinterpret_cast<GameNode*>(view.GetItemData(item));
  // With false, GetItemRect gives the full row; with true, it gives only the text part, which
  // places the glyphs, icon and label.
  if (!view.GetItemRect(item, &row.row, false) || !view.GetItemRect(item, &row.label, true)) return false;
  row.height = row.row.bottom - row.row.top;
  TVITEMA text = {};
  text.mask = TVIF_TEXT | TVIF_HANDLE;
  text.hItem = item;
  text.pszText = row.text;
  text.cchTextMax = sizeof row.text;
  // Clearing the text first leaves an empty label if GetItem fails, since its result is not
  // checked.
  row.text[0] = '\0';
  view.GetItem(text);
  return true;
}

int KindRenderer::Paint(MemoryDC& dc, HTREEITEM item, GTTreeCtrl& tree, bool odd) {
  RowContext row;
  if (!ReadRow(item, tree, row)) return 0;
  // The font stays selected for every later step, so DrawLabel and DrawRowText measure text in the
  // kind's font; the scope restores the previous font on return.
  wincore::SelectScope font(dc, font_);
  // The background goes first so everything else draws over it; its result is ignored.
  background_.Paint(dc, item, tree, odd);
  DrawExpandGlyph(dc, row, tree);
  if (pending_) DrawPendingGlyph(dc, row);
  DrawIcon(dc, row);
  DrawBeforeLabel(dc, row);
  RECT label = DrawLabel(dc, row);
  // The row's result is Decorate's: 1 by default, or 0 from GameRenderer when the node has no game
  // record.
  return Decorate(dc, row, label, tree);
}

void KindRenderer::DrawExpandGlyph(MemoryDC& dc, const RowContext& row, GTTreeCtrl& tree) const {
  wincore::TreeView view = tree.View();
  if (row.node == nullptr || collapse_ == nullptr || expand_ == nullptr) return;
  // Only items that have child items in the tree get this glyph; unloaded sub-trees are covered by
  // DrawPendingGlyph.
  if (view.GetChildItem(row.item) == nullptr) return;
  bool expanded = (view.GetItemState(row.item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  const SkinImage* glyph = expanded ? expand_ : collapse_;
  // For example, a 9-wide glyph with label.left 60 and row.left 0 gives x = 60 - 9 - 22 = 29; y
  // centres the glyph in the row.
  dc.DrawImage(glyph, row.label.left - glyph->Width() - kGlyphGap + row.row.left,
               row.row.top + (row.height - glyph->Height()) / 2, 255);
}

// A branch whose sub-tree is not loaded yet always shows the collapsed glyph.
void KindRenderer::DrawPendingGlyph(MemoryDC& dc, const RowContext& row) const {
  // Draws only while the node has a sub-tree that is not yet loaded, and both glyph images exist.
  if (row.node == nullptr || !row.node->hasSubTree || row.node->subTreeLoaded) return;
  if (collapse_ == nullptr || expand_ == nullptr) return;
  dc.DrawImage(collapse_, row.label.left + row.row.left - expand_->Width() - kGlyphGap,
               row.row.top + (row.height - collapse_->Height()) / 2, 255);
}

void KindRenderer::DrawIcon(MemoryDC& dc, const RowContext& row) {
  if (row.node == nullptr || row.node->icon == nullptr) return;
  // The y value centres a 16-pixel-high icon; for example, height 20 gives label.top + 2.
  dc.DrawBitmapKeyed(row.node->icon, row.label.left - 19, row.label.top + (row.height - 16) / 2, kIconKey);
}

RECT KindRenderer::DrawLabel(MemoryDC& dc, const RowContext& row) const {
  SIZE text = dc.TextExtent(row.text);
  RECT label = row.label;
  if (style_.inset) {
    // For example, a label 20 high with text 12 high gives top + 1 + (20 - 12 - 2) / 2 = top + 4.
    label.top += 1 + (label.bottom - label.top - text.cy - 2) / 2;
    label.bottom -= 1;
  } else {
    label.top += (label.bottom - label.top - text.cy) / 2;
  }
  // Widened labels end where the text ends, so Decorate's counts follow the text; otherwise
  // label.right is the tree's label edge.
  if (style_.widened) label.right = label.left + text.cx;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, style_.colour);
  ::DrawTextA(dc, row.text, -1, &label, 0);
  return label;
}

RECT KindRenderer::DrawRowText(MemoryDC& dc, const RowContext& row, const char* text, int left,
                               COLORREF colour) const {
  SIZE size = dc.TextExtent(text);
  RECT rect;
  rect.left = left;
  // The text is centred in the full row, not in the label rectangle.
  rect.top = row.row.top + (row.height - size.cy) / 2;
  rect.right = left + size.cx;
  rect.bottom = rect.top + size.cy;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  ::DrawTextA(dc, text, -1, &rect, 0);
  return rect;
}

void KindRenderer::DrawOnlineCount(MemoryDC& dc, const RowContext& row, int left, COLORREF colour) const {
  char count[32];
  std::snprintf(count, sizeof count, "(%d人)", static_cast<int>(row.node->onlineCount));
  DrawRowText(dc, row, count, left, colour);
}

// LabelStyle fields are in the order weight, colour, inset, widened; the two flags after it are
// glyphs and pending.
RootRenderer::RootRenderer() : KindRenderer({FW_BOLD, kBlack, false, true}, true, false) {}

BranchRenderer::BranchRenderer() : KindRenderer({FW_BOLD, kBranchColour, true, true}, true, false) {}

int BranchRenderer::Decorate(MemoryDC& dc, const RowContext& row, const RECT& label, GTTreeCtrl&) {
  // The branch's onlineCount is shown only when some game below is not an MMORPG. For example, 3
  // games that are all MMORPGs show nothing, while 3 games with 1 MMORPG show the count.
  if (row.node != nullptr && row.node->showCount) {
    int games = 0;
    int mmorpgs = 0;
    CountGames(row.node, games, mmorpgs);
    if (games != mmorpgs) DrawOnlineCount(dc, row, label.right, kBranchColour);
  }
  return 1;
}

GameRenderer::GameRenderer() : KindRenderer({FW_NORMAL, kGameColour, true, false}, true, true) {}

int GameRenderer::Decorate(MemoryDC& dc, const RowContext& row, const RECT& label, GTTreeCtrl& tree) {
  const GameRecord* game = GameOf(row.node);
  if (game == nullptr) return 0;
  int countLeft = label.right;
  // The existence test touches the disk, so it runs for the hover row only.
  if (row.item == tree.HoverItem() && !GameProgramExists(*game)) {
    // The hint starts 8 pixels before the label's end, and the count then follows the hint's right
    // edge.
    countLeft = DrawRowText(dc, row, kDownloadHint, label.right - 8, kHintColour).right;
  }
  // MMORPG games show no count; this match is exact and case-sensitive.
  if (std::strcmp(game->comroom.c_str(), kMmorpg) != 0) DrawOnlineCount(dc, row, countLeft, kGameColour);
  return 1;
}

WebLinkRenderer::WebLinkRenderer() : KindRenderer({FW_NORMAL, kBlack, true, true}, true, true) {}

ZoneRenderer::ZoneRenderer() : KindRenderer({FW_NORMAL, kBlack, true, false}, true, false) {}

int ZoneRenderer::Decorate(MemoryDC& dc, const RowContext& row, const RECT& label, GTTreeCtrl&) {
  if (row.node != nullptr && !UnderMmorpgGame(row.node)) DrawOnlineCount(dc, row, label.right, kBlack);
  return 1;
}

RoomRenderer::RoomRenderer()
    : KindRenderer({FW_NORMAL, kBlack, true, false}, false, false), arrow_(Image("TreeView.IcoArrow")) {}

void RoomRenderer::DrawBeforeLabel(MemoryDC& dc, const RowContext& row) {
  // The arrow is shown only for a non-zero badge, with its top fixed 5 pixels below the row's top.
  if (row.node != nullptr && row.node->badge != 0 && arrow_ != nullptr) {
    dc.DrawImage(arrow_, row.label.left - arrow_->Width() - kGlyphGap, row.row.top + 5, 255);
  }
}

int RoomRenderer::Decorate(MemoryDC& dc, const RowContext& row, const RECT& label, GTTreeCtrl&) {
  // A count is shown only for nodes whose record is tagged NODE_ROOM and that are not under an
  // MMORPG game.
  if (row.node != nullptr && row.node->content != nullptr && row.node->content->recordKind == NODE_ROOM &&
      !UnderMmorpgGame(row.node)) {
    DrawOnlineCount(dc, row, label.right, kBlack);
  }
  return 1;
}

ItemRendererSet::ItemRendererSet() {
  // The slot index is the kind minus one, and slot kKinds holds the default renderer; any other
  // slot stays null.
  slots_[NODE_ROOT - 1] = std::make_unique<RootRenderer>();
  slots_[NODE_BRANCH - 1] = std::make_unique<BranchRenderer>();
  slots_[NODE_GAME - 1] = std::make_unique<GameRenderer>();
  slots_[NODE_WEB - 1] = std::make_unique<WebLinkRenderer>();
  slots_[NODE_ZONE - 1] = std::make_unique<ZoneRenderer>();
  slots_[NODE_ROOM - 1] = std::make_unique<RoomRenderer>();
  slots_[kKinds] = std::make_unique<RowBackgroundRenderer>();
}

ItemRenderer* ItemRendererSet::Lookup(int kind) const {
  // Kinds outside 1..kKinds get the background-only renderer; an in-range kind returns its slot
  // even when that slot is null.
  if (kind >= 1 && kind <= kKinds) return slots_[kind - 1].get();
  return slots_[kKinds].get();
}
