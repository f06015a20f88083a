/*
 * Implements the control tree. Each control keeps its state in a heap property object and owns its
 * children through raw pointers that its destructor deletes. Absolute window coordinates are
 * stored per control, and PlaceTree recomputes them from the parent downward whenever a control
 * moves, joins a parent or leaves one. AddChild links a child, makes it join the parent's window,
 * positions it and attaches it through OnCreate, and undoes the link when that fails. Moves and
 * resizes refuse re-entry through a life-cycle bit and repaint both the old and the new rectangle.
 * Skins are built from the resource manager into an AnimationPlayer, which UpdateSelf advances and
 * DrawSkin draws inside DrawTree's nested clips.
 */
#include "engine/control.h"

#include <algorithm>
#include <new>

#include "engine/log.h"
#include "engine/resource_manager.h"
#include "engine/textures.h"

namespace VRN {
namespace {

// The engine cannot go on without the property object of a control.
[[noreturn]] void PropertiesFailed() {
  ::MessageBoxA(nullptr, "无法构建UI属性系统!", "严重错误", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
  ::ExitProcess(static_cast<UINT>(-1));
}

// Right and bottom are exclusive: Rectangle(10, 20, 30, 40) is {10, 20, 40, 60}, which is why
// frame widths are computed as right minus left.
RECT Rectangle(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

// The frame's region, with 0 for a side meaning the texture's own.
bool FrameRegion(unsigned texture, int x, int y, int width, int height, RECT* region) {
  // When the handle yields no texture, region is left untouched and the caller treats the frame as
  // missing.
  const Texture* image = GetTexture(texture);
  if (image == nullptr) return false;
  // A side of 0 or less takes the texture's own size. Width 0 on a 128-pixel texture from x 16
  // gives right 144, which runs past the texture; the canvas cuts the source when drawing.
  if (width <= 0) width = image->width;
  if (height <= 0) height = image->height;
  *region = Rectangle(x, y, width, height);
  return true;
}

}  // namespace

// With nothrow new, a failed allocation gives null instead of an exception, so the fatal box can
// be shown. Every other method then relies on properties_ being set.
Control::Control() : properties_(new (std::nothrow) ControlProperties) {
  if (properties_ == nullptr) PropertiesFailed();
}

Control::~Control() {
  // Taken out first: each child leaves its parent's list as it goes.
  std::vector<Control*> children;
  // Swapping empties children_ before any child dies. Each child's destructor erases itself from
  // this list, and now finds nothing, so it cannot disturb the loop below.
  children.swap(children_);
  // The children are deleted last-added first.
  for (auto child = children.rbegin(); child != children.rend(); ++child) delete *child;
  // After leaving its parent, the control asks for its old rectangle to be repainted, so the
  // window draws over the place it occupied.
  if (Control* parent = properties_->parent) {
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent->RequestRepaint();
  }
  FrameworkWindow* window = properties_->window;
  // The window drops its current frame when it is this control, since the pointer ends with this
  // destructor.
  if (window != nullptr && window->CurrentFrame() == this) window->SetCurrentFrame(nullptr);
}

int Control::Create(const char* name, int width, int height, int, int) {
  // Create succeeds only once. CONTROL_CREATED stays set, so a second call returns 0 without
  // touching the name or size.
  if ((properties_->lifeCycle & CONTROL_CREATED) || name == nullptr || name[0] == '\0' || width < 0 || height < 0) {
    return 0;
  }
  // lstrcpynA cuts names longer than the buffer and always ends them with NUL.
  lstrcpynA(properties_->name, name, sizeof properties_->name);
  // A size of 0 becomes 1, so every created control covers at least one pixel.
  properties_->width = std::max(width, 1);
  properties_->height = std::max(height, 1);
  properties_->lifeCycle |= CONTROL_CREATED;
  return 1;
}

bool Control::IsAncestorOf(const Control* control) const {
  // The walk starts at control itself, so a control counts as its own ancestor.
  for (const Control* up = control; up != nullptr; up = up->Parent()) {
    if (up == this) return true;
  }
  return false;
}

int Control::AddChild(Control* child, int x, int y) {
  // The ancestor check prevents a cycle. Adding this control's own parent as its child would make
  // PlaceTree, JoinWindow and DrawTree recurse without end. OnAddChild is asked only after every
  // structural check passes.
  if (child == nullptr || child == this || child->IsAncestorOf(this) || child->Parent() != nullptr ||
      std::find(children_.begin(), children_.end(), child) != children_.end() || !OnAddChild(child)) {
    return 0;
  }
  // The parent link is set before SetPosition, so the child's absolute coordinates are computed
  // from this control's.
  child->properties_->parent = this;
  child->properties_->lifeCycle |= CONTROL_HAS_PARENT;
  // JoinWindow runs through the child's whole subtree, so children it already has enter the window
  // with it.
  child->JoinWindow(properties_->window);
  child->SetPosition(x, y);
  // Attach calls PrepareDrawing and OnCreate, then OnSizeChanged and OnShow; only the OnCreate
  // result decides success.
  if (!child->Attach()) {
    // The caller keeps a child that could not be attached.
    child->properties_->parent = nullptr;
    child->properties_->lifeCycle &= ~CONTROL_HAS_PARENT;
    // Leaving the window and placing the tree again gives the child absolute coordinates as a
    // standalone control, without this control's offset.
    child->JoinWindow(nullptr);
    child->PlaceTree();
    return 0;
  }
  // The child enters children_ only after it attaches, so a failed attach never leaves it owned
  // here.
  children_.push_back(child);
  child->RequestRepaint();
  return 1;
}

void Control::JoinWindow(FrameworkWindow* window) {
  const bool changed = properties_->window != window;
  properties_->window = window;
  // PrepareDrawing runs again only for an attached control whose window changes; an unattached
  // control gets it from Attach instead.
  if (changed && window != nullptr && (properties_->lifeCycle & CONTROL_ATTACHED)) PrepareDrawing();
  // The window is passed down even when unchanged, so every descendant ends with this control's
  // window.
  for (Control* child : children_) child->JoinWindow(window);
}

bool Control::Attach() {
  PrepareDrawing();
  if (!OnCreate(properties_->width, properties_->height)) {
    // Clearing the attached bit keeps a later JoinWindow from preparing drawing for a control that
    // stayed out of the tree.
    properties_->lifeCycle &= ~CONTROL_ATTACHED;
    return false;
  }
  properties_->lifeCycle |= CONTROL_ATTACHED;
  OnSizeChanged(properties_->width, properties_->height);
  // OnShow receives the current shown bit, so the hook learns the starting visibility without any
  // SetShown call.
  OnShow(IsShown());
  return true;
}

bool Control::SetDisplayBit(uint32_t bit, bool on) {
  const bool previous = (properties_->display & bit) != 0;
  if (on) {
    properties_->display |= bit;
  } else {
    properties_->display &= ~bit;
  }
  return previous;
}

bool Control::SetShown(bool shown) {
  const bool previous = SetDisplayBit(CONTROL_SHOWN, shown);
  OnShow(shown);
  // OnShow and a repaint follow every call, even when the bit did not change.
  RequestRepaint();
  return previous;
}

// Only the bit changes; nothing is repainted.
bool Control::SetDraggable(bool draggable) { return SetDisplayBit(CONTROL_DRAGGABLE, draggable); }

bool Control::SetStretch(bool stretch) {
  const bool previous = SetDisplayBit(CONTROL_STRETCH, stretch);
  RequestRepaint();
  return previous;
}

int Control::SetSkin(const char* animation, int first, int count, bool resize) {
  // name feeds only the log lines, so a null animation still logs readably.
  const char* name = animation != nullptr ? animation : "(null)";
  ResourceManager* manager = GetResourceManager();
  ResourceSource* record = manager != nullptr && animation != nullptr ? manager->GetResource(RES_ANIMATION, animation)
                                                                      : nullptr;
  if (record == nullptr) {
    WriteLog(LOG_FILE, "创建动画时在资源管理器中未找到名称为 %s 的动画资源.#1", name);
    return 0;
  }
  const auto* source = static_cast<const Animation*>(record->object);
  if (source == nullptr) {
    WriteLog(LOG_FILE, "创建动画时在资源管理器中未找到名称为 %s 的动画资源.#2", name);
    return 0;
  }
  const int total = static_cast<int>(source->frames.size());
  if (total == 0) {
    WriteLog(LOG_FILE, "创建动画失败, 指定名称为 %s 的动画资源帧数据为空.", name);
    return 0;
  }
  // A count of 0, a negative count or one above the total means all frames: on 10 frames, count 0
  // becomes 10.
  if (count <= 0 || count > total) count = total;
  // A negative first frame lies outside the frames as much as one past the last.
  if (first < 0 || first > total - 1) {
    WriteLog(LOG_FILE, "创建动画时指定的帧超出了名称为 %s 的动画资源有效帧范围.#1", name);
    return 0;
  }
  // The last frame requested must exist. On 10 frames, first 3 with count 7 ends at 9 and passes,
  // while count 8 ends at 10 and fails. With first above 0, a defaulted count always fails here.
  if (first + count - 1 > total - 1) {
    WriteLog(LOG_FILE, "创建动画时指定的帧超出了名称为 %s 的动画资源有效帧范围.#2", name);
    return 0;
  }
  if (properties_->skin == nullptr) properties_->skin = std::make_unique<AnimationPlayer>();
  AnimationPlayer& player = *properties_->skin;
  // The player is reused, and Clear drops the previous skin's frames before the new ones go in.
  player.Clear();
  for (int i = 0; i < count; ++i) {
    const AnimationFrame& frame = source->frames[first + i];
    // An empty texture name skips the lookup and counts as a missing texture.
    ResourceSource* texture =
        frame.texture.empty() ? nullptr : manager->GetResource(RES_TEXTURE, frame.texture.c_str());
    SkinFrame skin;
    if (texture == nullptr ||
        !FrameRegion(TextureHandleOf(texture->object), frame.x, frame.y, frame.width, frame.height, &skin.region)) {
      WriteLog(LOG_FILE, "创建动画 %s 第 %d 帧时失败, 找不到纹理资源(resname=%s)!", name, i + 1,
               frame.texture.empty() ? "(null)" : frame.texture.c_str());
      // A skin with some of its frames would draw a wrong picture.
      player.Clear();
      // The old frames are already gone, so the control is repainted without a skin.
      RequestRepaint();
      return 0;
    }
    skin.texture = TextureHandleOf(texture->object);
    skin.width = skin.region.right - skin.region.left;
    skin.height = skin.region.bottom - skin.region.top;
    skin.offsetX = frame.offsetX;
    skin.offsetY = frame.offsetY;
    skin.delay = frame.delay;
    // The blend mode is stored as given; DrawFrame applies only values 1 to 4 and otherwise keeps
    // the canvas's mode.
    skin.blendMode = frame.method;
    skin.alpha = frame.alpha;
    if (!frame.effect.empty()) skin.effect = manager->GetResourceObject(RES_EFFECT, frame.effect.c_str());
    player.Add(skin);
  }
  // The animation's own size is used when both sides are positive; otherwise the first frame's
  // size is used, and the loop above always added at least one frame.
  if (source->width > 0 && source->height > 0) {
    player.SetSize(source->width, source->height);
  } else {
    player.SetSize(player.Frame(0).width, player.Frame(0).height);
  }
  // SetSize may be refused by OnSizeRequest or by a resize already in progress; the new skin stays
  // either way.
  if (resize) SetSize(player.Width(), player.Height());
  RequestRepaint();
  return 1;
}

int Control::SetSkinFromTexture(const char* texture, int x, int y, int width, int height, bool resize) {
  ResourceManager* manager = GetResourceManager();
  ResourceSource* record =
      manager != nullptr && texture != nullptr ? manager->GetResource(RES_TEXTURE, texture) : nullptr;
  SkinFrame skin;
  // A null manager, a null name, an unknown texture or a handle missing from the pool all log the
  // same line. The current skin is left untouched, unlike a failure inside SetSkin.
  if (record == nullptr || !FrameRegion(TextureHandleOf(record->object), x, y, width, height, &skin.region)) {
    WriteLog(LOG_FILE, "创建动画时在资源管理器中未找到名称为 %s 的纹理资源.#1", texture != nullptr ? texture : "(null)");
    return 0;
  }
  skin.texture = TextureHandleOf(record->object);
  skin.width = skin.region.right - skin.region.left;
  skin.height = skin.region.bottom - skin.region.top;
  if (properties_->skin == nullptr) properties_->skin = std::make_unique<AnimationPlayer>();
  properties_->skin->Clear();
  properties_->skin->Add(skin);
  properties_->skin->SetSize(skin.width, skin.height);
  if (resize) SetSize(skin.width, skin.height);
  RequestRepaint();
  return 1;
}

int Control::SetPosition(int x, int y) {
  ControlProperties& p = *properties_;
  // While the moving bit is set, a SetPosition called from OnMoveRequest or OnMoved returns 0
  // instead of recursing. Every exit clears the bit.
  if (p.lifeCycle & CONTROL_MOVING) return 0;
  p.lifeCycle |= CONTROL_MOVING;
  // SetPosition(KEEP_COORDINATE, 50) changes only the vertical position.
  if (x == KEEP_COORDINATE) x = p.x;
  if (y == KEEP_COORDINATE) y = p.y;
  // The hook takes x and y by reference, so the position stored is whatever the hook leaves there.
  if (!OnMoveRequest(x, y)) {
    p.lifeCycle &= ~CONTROL_MOVING;
    return 0;
  }
  // The old rectangle is taken before the move and repainted after it, so both the vacated area
  // and the new area are redrawn.
  const RECT before = Rect();
  p.x = x;
  p.y = y;
  // With a parent at absolute (100, 40) and x 5, the control's absoluteX becomes 105, and every
  // descendant is shifted with it.
  PlaceTree();
  RepaintRect(before);
  RequestRepaint();
  OnMoved(x, y);
  p.lifeCycle &= ~CONTROL_MOVING;
  return 1;
}

void Control::PlaceTree() {
  ControlProperties& p = *properties_;
  const Control* parent = p.parent;
  p.absoluteX = parent != nullptr ? parent->properties_->absoluteX + p.x : p.x;
  p.absoluteY = parent != nullptr ? parent->properties_->absoluteY + p.y : p.y;
  for (Control* child : children_) child->PlaceTree();
}

int Control::SetSize(int width, int height) {
  ControlProperties& p = *properties_;
  // The resizing bit guards against re-entry the same way the moving bit does in SetPosition.
  if (p.lifeCycle & CONTROL_RESIZING) return 0;
  p.lifeCycle |= CONTROL_RESIZING;
  if (!OnSizeRequest(width, height)) {
    p.lifeCycle &= ~CONTROL_RESIZING;
    return 0;
  }
  const RECT before = Rect();
  // A value of 0 or less, including one left there by OnSizeRequest, keeps that dimension; the
  // call still counts as a success and OnSizeChanged still runs.
  if (width > 0) p.width = width;
  if (height > 0) p.height = height;
  RepaintRect(before);
  RequestRepaint();
  OnSizeChanged(p.width, p.height);
  p.lifeCycle &= ~CONTROL_RESIZING;
  return 1;
}

POINT Control::GetPosition() const { return {properties_->absoluteX, properties_->absoluteY}; }

RECT Control::Rect() const {
  return Rectangle(properties_->absoluteX, properties_->absoluteY, properties_->width, properties_->height);
}

bool Control::HitTest(int px, int py) const {
  const ControlProperties& p = *properties_;
  // Right and bottom edges are exclusive: with x 10 and width 5, points from 10 to 14 hit.
  return p.absoluteX <= px && px < p.absoluteX + p.width && p.absoluteY <= py && py < p.absoluteY + p.height;
}

Control* Control::MakeCurrentFrame() {
  return properties_->window != nullptr ? properties_->window->SetCurrentFrame(this) : nullptr;
}

void Control::RequestRepaint() { RepaintRect(Rect()); }

void Control::RepaintRect(const RECT& rect) {
  if (properties_->window != nullptr) properties_->window->RequestRepaint(&rect);
}

void Control::SizeTo(int width, int height) { SetSize(width, height); }

void Control::Update(float delta) {
  // A control advances before its children, and hidden controls are updated too.
  UpdateSelf(delta);
  for (Control* child : children_) child->Update(delta);
}

void Control::Draw(Canvas& canvas) { DrawTree(canvas, canvas.Clip()); }

void Control::DrawTree(Canvas& canvas, const RECT& parentClip) {
  // A hidden control skips its whole subtree.
  if (!IsShown()) return;
  const RECT own = Rect();
  RECT clip;
  // Each level's clip is its own rectangle cut by its parent's clip, so nothing draws outside any
  // ancestor; an empty intersection skips the subtree.
  if (!::IntersectRect(&clip, &own, &parentClip)) return;
  const RECT previous = canvas.SetClip(clip);
  DrawSelf(canvas);
  // Children draw after their parent and in the order they were added, so later children appear on
  // top.
  for (Control* child : children_) child->DrawTree(canvas, clip);
  // Restoring the clip lets the next sibling draw inside the parent's clip again.
  canvas.SetClip(previous);
}

bool Control::OnAddChild(Control*) { return true; }

bool Control::OnCreate(int, int) { return true; }

void Control::OnShow(bool) {}

bool Control::OnMoveRequest(int&, int&) { return true; }

void Control::OnMoved(int, int) {}

bool Control::OnSizeRequest(int&, int&) { return true; }

void Control::OnSizeChanged(int, int) {}

void Control::PrepareDrawing() {}

void Control::UpdateSelf(float delta) {
  // A repaint is requested only when Advance reports a change, so a still skin causes no repaints.
  if (properties_->skin != nullptr && properties_->skin->Advance(delta)) RequestRepaint();
}

void Control::DrawSelf(Canvas& canvas) { DrawSkin(canvas); }

void Control::DrawSkin(Canvas& canvas) {
  const AnimationPlayer* player = properties_->skin.get();
  const SkinFrame* frame = player != nullptr ? player->Current() : nullptr;
  if (frame == nullptr) return;
  const ControlProperties& p = *properties_;
  const bool stretch = (p.display & CONTROL_STRETCH) != 0;
  // Without CONTROL_STRETCH the frame keeps its own size and may overhang the control; the clip
  // keeps it inside.
  DrawFrame(canvas, *frame,
            Rectangle(p.absoluteX + frame->offsetX, p.absoluteY + frame->offsetY, stretch ? p.width : frame->width,
                      stretch ? p.height : frame->height));
}

void Control::DrawFrame(Canvas& canvas, const SkinFrame& frame, const RECT& rect) {
  RECT visible;
  // A frame wholly clipped away returns before any blend mode change.
  if (!::IntersectRect(&visible, &rect, &canvas.Clip())) return;
  // A mode outside 1 to 4 leaves the canvas unchanged; the current mode is read anyway, so the
  // restore at the end changes nothing.
  const int previous = frame.blendMode >= BLEND_NORMAL && frame.blendMode <= BLEND_COPY
                           ? canvas.SetBlendMode(frame.blendMode)
                           : canvas.BlendMode();
  // Clamping before the narrowing cast makes an alpha of 300 draw as 255 instead of wrapping to
  // 44.
  canvas.DrawTexture(frame.texture, &frame.region, rect, static_cast<BYTE>(std::clamp(frame.alpha, 0, 255)));
  canvas.SetBlendMode(previous);
}

}  // namespace VRN
