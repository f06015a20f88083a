/*
 * Gives a window a soft shadow drawn in a separate layered popup that follows it. Initialize
 * stores UpdateLayeredWindow and, when present, DwmIsCompositionEnabled in the process-wide
 * Platform and registers the popup class. Create makes the popup, maps the window to its
 * DropShadow in Shadows() and subclasses the window, so SubclassProc hands its messages to
 * OnMessage. Moves, sizes, showing and composition changes update status_ and call Update, which
 * renders the bitmap with ComputeShadow and pushes it to the popup. ComputeShadow builds per-row
 * spans, erodes them, stamps a blurred fringe and fills the inside minus the window's footprint.
 */
#include "treeview/drop_shadow.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "wincore/gdi.h"

namespace {

using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*,
                                            DWORD);
using DwmIsCompositionEnabledFn = HRESULT(WINAPI*)(BOOL*);

constexpr char kClassName[] = "GTShandowCtrl";
#ifndef WM_DWMCOMPOSITIONCHANGED
constexpr UINT WM_DWMCOMPOSITIONCHANGED = 0x031E;
#endif

// What initialisation found, for the whole process.
struct Platform {
  // Set only after UpdateLayeredWindow was found; a later Initialize then returns false and
  // changes nothing.
  bool initialised = false;
  UpdateLayeredWindowFn updateLayeredWindow = nullptr;
  DwmIsCompositionEnabledFn dwmIsCompositionEnabled = nullptr;
  HINSTANCE instance = nullptr;
};

Platform& ThePlatform() {
  static Platform platform;
  return platform;
}

// Shadowed window -> its shadow.
std::map<HWND, DropShadow*>& Shadows() {
  // SubclassProc finds a window's DropShadow here; Create adds the entry, and WM_NCDESTROY and the
  // destructor remove it.
  static std::map<HWND, DropShadow*> shadows;
  return shadows;
}

bool CompositionEnabled() {
  BOOL enabled = FALSE;
  auto query = ThePlatform().dwmIsCompositionEnabled;
  // False when the DWM export was not found, when the call fails, or when composition is off.
  return query != nullptr && SUCCEEDED(query(&enabled)) && enabled;
}

// ---------------------------------------------------------------- computation

// Pixels [start, end) of a row; empty when start >= end.
struct Span {
  int start;
  int end;
};

unsigned Premultiplied(COLORREF colour, unsigned alpha) {
  // Each channel is scaled by alpha/255 with integer division: red 200 at alpha 128 gives
  // 200*128/255 = 100.
  return alpha << 24 | (GetRValue(colour) * alpha / 255) << 16 | (GetGValue(colour) * alpha / 255) << 8 |
         (GetBValue(colour) * alpha / 255);
}

// The first pixel inside the region and one past the last, per window row,
// from the region's rectangles: the same spans as testing every pixel
// from either end, without a region query per pixel.
std::vector<Span> WindowSpans(HRGN region, int width, int height) {
  // Every row starts empty as {width, 0}, so the min and max below can only widen it.
  std::vector<Span> spans(height, Span{width, 0});
  std::vector<RECT> rects;
  if (region == nullptr) {
    rects.push_back({0, 0, width, height});
  } else {
    // The first call only asks how many bytes the region data needs.
    DWORD bytes = ::GetRegionData(region, 0, nullptr);
    std::vector<char> data(bytes);
    // On failure every row stays empty, so ComputeShadow sees no window pixels at all.
    if (bytes == 0 || ::GetRegionData(region, bytes, reinterpret_cast<RGNDATA*>(data.data())) == 0) return spans;
    const auto* header = reinterpret_cast<const RGNDATA*>(data.data());
    const auto* first = reinterpret_cast<const RECT*>(header->Buffer);
    rects.assign(first, first + header->rdh.nCount);
  }
  for (const RECT& rect : rects) {
    // Rectangles are clipped to the window. A row covered by several rectangles takes the leftmost
    // start and the rightmost end, so a gap between them on that row counts as inside.
    int left = std::max<int>(rect.left, 0), right = std::min<int>(rect.right, width);
    if (left >= right) continue;
    for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, height); ++y) {
      spans[y].start = std::min(spans[y].start, left);
      spans[y].end = std::max(spans[y].end, right);
    }
  }
  for (Span& span : spans) {
    if (span.start >= span.end) span = {width, 0};
  }
  return spans;
}

// The square kernel stamped along the fringe: solid inside the centre
// radius, fading to the kernel radius.
class Kernel {
 public:
  // Cells are rated by Euclidean distance from the middle cell. With radius 3, centre 1, sharpness
  // 2 and darkness 90: distance 0 or 1 gives 90, distance 2 gives 90*(3-1)/3 = 60, distance 3
  // gives 30, and corner cells beyond radius stay 0.
  Kernel(const ShadowLook& look, int radius, int centre) : radius_(radius), side_(2 * radius + 1) {
    cells_.resize(side_ * side_);
    for (int row = 0; row < side_; ++row) {
      for (int column = 0; column < side_; ++column) {
        double distance = std::sqrt(static_cast<double>((row - radius) * (row - radius) +
                                                        (column - radius) * (column - radius)));
        unsigned alpha = 0;
        if (distance < centre) {
          alpha = look.darkness;
        } else if (distance <= radius) {
          // (1 - (distance - centre) / (sharpness + 1)) * darkness, written so
          // that whole distances give exact values on every floating-point
          // unit (the x87 made 99 of 100 in the other order).
          const double steps = look.sharpness + 1;
          alpha = static_cast<unsigned>(look.darkness * (steps - (distance - centre)) / steps);
        }
        cells_[row * side_ + column] = Premultiplied(look.colour, alpha);
      }
    }
  }

  // Keeps the larger of pixel and kernel value around (row, column) of a
  // bottom-up bitmap; the caller keeps the square inside it.
  void Stamp(unsigned* pixels, int width, int height, int row, int column) const {
    for (int k = 0; k < side_; ++k) {
      // The row is flipped because the bitmap is bottom-up: shadow row i lives at memory line
      // height-1-i.
      unsigned* line = pixels + (height - 1 - (row - radius_ + k)) * width + column - radius_;
      const unsigned* cells = &cells_[k * side_];
      // Taking the maximum rather than adding keeps overlapping stamps along a fringe from
      // darkening past the kernel's peak.
      for (int l = 0; l < side_; ++l) line[l] = std::max(line[l], cells[l]);
    }
  }

 private:
  int radius_;
  int side_;
  std::vector<unsigned> cells_;
};

}  // namespace

// pixels holds (width+2*size) by (height+2*size) premultiplied values in bottom-up order; pixels
// none of the steps below reach keep whatever they held.
void ComputeShadow(const ShadowLook& look, HRGN region, int width, int height, unsigned* pixels) {
  const int size = look.size;
  const int shadowWidth = width + 2 * size;
  const int shadowHeight = height + 2 * size;
  // A negative fringe would make a kernel of no cells.
  if (shadowWidth <= 0 || shadowHeight <= 0 || width <= 0 || height <= 0 || look.sharpness < 0) return;
  const std::vector<Span> window = WindowSpans(region, width, height);

  // Shadow spans with an empty row before and after them (and, for a
  // larger shadow, size empty rows above and below the window's rows).
  const int rows = std::max(height, shadowHeight) + 2;
  // With size 4 and height 10, rows = max(10, 18) + 2 = 20 and window row 0 sits at table row 5;
  // each window span moves right by size into shadow columns.
  const int windowRow0 = 1 + std::max(size, 0);  // table row of window row 0
  std::vector<Span> spans(rows, Span{width, 0});
  for (int y = 0; y < height; ++y) {
    if (window[y].start < window[y].end) spans[windowRow0 + y] = {window[y].start + size, window[y].end + size};
  }
  // Erosion: the shadow shrinks where the fringe will grow it back.
  std::vector<Span> eroded(rows, Span{width, 0});
  // This runs sharpness - size passes, or none when size >= sharpness. Each pass keeps only what a
  // row and both of its neighbours share, minus one pixel per side, so sharpness 6 with size 4
  // pulls the shape in by 2 pixels all round. Table rows 0 and rows-1 stay empty in both buffers.
  for (int pass = 0; pass < look.sharpness - size; ++pass) {
    for (int i = 1; i < rows - 1; ++i) {
      eroded[i].start = std::max({spans[i - 1].start, spans[i].start, spans[i + 1].start}) + 1;
      eroded[i].end = std::min({spans[i - 1].end, spans[i].end, spans[i + 1].end}) - 1;
    }
    spans.swap(eroded);
  }
  // From here on, shadow row i is table row i + offset.
  const int offset = 1 + std::max(-size, 0);
  auto span = [&](int i) { return spans[i + offset]; };

  // Blurred border: the kernel stamped on each row's left and right fringe.
  const int radius = std::max<int>(size, look.sharpness);
  // Size 8 with sharpness 3 gives radius 8 and a solid core of radius 5. With sharpness at or
  // above size the core is empty and the fade starts at the middle.
  const int centre = size > look.sharpness ? size - look.sharpness : 0;
  const Kernel kernel(look, radius, centre);
  // Rows closer than radius to the top or bottom are skipped, so every stamp stays inside the
  // bitmap vertically.
  for (int i = radius; i < shadowHeight - radius; ++i) {
    const Span row = span(i), above = span(i - 1), below = span(i + 1);
    if (row.start >= row.end) continue;
    int j = row.start;
    // Only edge pixels are stamped. From the start, stamping runs until both neighbour rows have
    // begun; the second loop stamps from where either neighbour ends. Row [10,50) with neighbours
    // [12,50) and [10,50) stamps columns 10 to 12 and 49.
    for (; j < std::min(std::max(above.start, below.start) + 1, row.end); ++j) {
      kernel.Stamp(pixels, shadowWidth, shadowHeight, i, j);
    }
    for (j = std::max(j, std::min(above.end, below.end) - 1); j < row.end; ++j) {
      kernel.Stamp(pixels, shadowWidth, shadowHeight, i, j);
    }
  }

  // Fill the inside at full strength and cut out what the window covers.
  const unsigned full = Premultiplied(look.colour, look.darkness);
  // The band takes the earlier of the fringe's top edge and the window's top (size - yOffset), and
  // the later of the fringe's bottom edge and the window's bottom. The cut-out therefore also
  // clears fringe rows that the offset window overlaps.
  const int first = std::min(radius, std::max(size - look.yOffset, 0));
  const int last = std::max(shadowHeight - radius, std::min(height + size - look.yOffset, shadowHeight));
  for (int i = first; i < last; ++i) {
    unsigned* line = pixels + (shadowHeight - 1 - i) * shadowWidth;
    const Span row = span(i);
    // The popup sits yOffset lower and size further out than the window, so with size 4 and
    // yOffset 2 shadow row 10 meets window row 8.
    const int windowY = i - size + look.yOffset;
    if (windowY < 0 || windowY >= height) {
      for (int j = row.start; j < row.end; ++j) line[j] = full;
      continue;
    }
    // Window column x lands at shadow column x + size - xOffset. The covered pixels become 0 so
    // the window's own area stays clear, and the parts of the row outside it get the full colour.
    const int shift = size - look.xOffset;
    const int coverStart = window[windowY].start + shift;
    const int coverEnd = window[windowY].end + shift;
    for (int j = row.start; j < std::min(coverStart, row.end); ++j) line[j] = full;
    for (int j = std::max(coverStart, 0); j < std::min(coverEnd, shadowWidth); ++j) line[j] = 0;
    for (int j = std::max(coverEnd, row.start); j < row.end; ++j) line[j] = full;
  }
}

// ---------------------------------------------------------------- the window

bool DropShadow::Initialize(HINSTANCE instance) {
  Platform& platform = ThePlatform();
  // Returns false both on a repeated call and when USER32 lacks UpdateLayeredWindow; in the latter
  // case Create does nothing.
  if (platform.initialised) return false;
  HMODULE user32 = ::GetModuleHandleA("USER32.DLL");
  platform.updateLayeredWindow =
      user32 != nullptr ? reinterpret_cast<UpdateLayeredWindowFn>(
                              reinterpret_cast<void*>(::GetProcAddress(user32, "UpdateLayeredWindow")))
                        : nullptr;
  if (platform.updateLayeredWindow == nullptr) return false;
  platform.initialised = true;
  platform.instance = instance;
  // Without dwmapi or its export, CompositionEnabled answers false.
  if (HMODULE dwmapi = ::LoadLibraryA("dwmapi.dll")) {
    platform.dwmIsCompositionEnabled = reinterpret_cast<DwmIsCompositionEnabledFn>(
        reinterpret_cast<void*>(::GetProcAddress(dwmapi, "DwmIsCompositionEnabled")));
  }
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  // The popup shows only what UpdateLayeredWindow hands it, so the default procedure is enough.
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  ::RegisterClassExA(&wc);
  return true;
}

DropShadow::~DropShadow() {
  if (window_ != nullptr) {
    Shadows().erase(window_);
    // The previous procedure is put back only while SubclassProc is still the installed one, so a
    // subclass installed later stays in its chain.
    if (::IsWindow(window_) &&
        ::GetWindowLongPtrA(window_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&DropShadow::SubclassProc)) {
      ::SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
    }
  }
  if (shadow_ != nullptr && ::IsWindow(shadow_)) ::DestroyWindow(shadow_);
}

void DropShadow::Create(HWND window) {
  const Platform& platform = ThePlatform();
  // Each DropShadow serves one window: a second Create, or one made before a successful
  // Initialize, does nothing.
  if (platform.updateLayeredWindow == nullptr || window == nullptr || window_ != nullptr) return;
  // The popup is owned by the window. WS_EX_LAYERED gives it per-pixel alpha, and
  // WS_EX_TRANSPARENT lets mouse input pass through to what lies beneath.
  shadow_ = ::CreateWindowExA(WS_EX_LAYERED | WS_EX_TRANSPARENT, kClassName, nullptr, WS_POPUPWINDOW, 0, 0, 0, 0,
                              window, nullptr, platform.instance, nullptr);
  if (shadow_ == nullptr) return;
  window_ = window;
  // The entry is made before the subclass is installed, so the first routed message finds it.
  Shadows()[window] = this;
  status_ = kEnabled;
  // Composition that is on at creation sets kDisabledByComposition; WM_DWMCOMPOSITIONCHANGED sets
  // or clears it again later.
  if (CompositionEnabled()) status_ |= kDisabledByComposition;
  Show(window);
  previousProc_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DropShadow::SubclassProc)));
}

void DropShadow::Show(HWND window) {
  // Only the enable and composition bits survive. The visibility bits are derived afresh from the
  // style: a visible window sets kWindowVisible, and also kShadowVisible when it is neither
  // maximised nor minimised.
  status_ &= kEnabled | kDisabledByComposition;
  if (Active()) {
    LONG style = ::GetWindowLongA(window, GWL_STYLE);
    if (style & WS_VISIBLE) {
      status_ |= kWindowVisible;
      if (!(style & (WS_MAXIMIZE | WS_MINIMIZE))) status_ |= kShadowVisible;
    }
  }
  if (status_ & kShadowVisible) {
    ::ShowWindow(shadow_, SW_SHOWNA);
    Update(window);
  } else {
    ::ShowWindow(shadow_, SW_HIDE);
  }
}

void DropShadow::Update(HWND window) {
  auto updateLayeredWindow = ThePlatform().updateLayeredWindow;
  RECT rect = {};
  if (updateLayeredWindow == nullptr || shadow_ == nullptr || !::GetWindowRect(window, &rect)) return;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // A 300x200 window with size 10 gets a 320x220 shadow.
  SIZE size = {width + 2 * look_.size, height + 2 * look_.size};
  if (size.cx <= 0 || size.cy <= 0) return;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.cx;
  // ComputeShadow's stamping and filling write rows in this bottom-up order.
  info.bmiHeader.biHeight = size.cy;  // bottom-up rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  wincore::Bitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) return;
  // A window without a region of its own keeps the whole rectangle.
  wincore::Region shape(::CreateRectRgn(0, 0, width, height));
  ::GetWindowRgn(window, shape);
  ComputeShadow(look_, shape, width, height, static_cast<unsigned*>(bits));

  // A window at (100,50) with xOffset 3, yOffset 4 and size 10 puts the popup at (93,44).
  POINT destination = {rect.left + look_.xOffset - look_.size, rect.top + look_.yOffset - look_.size};
  // Moving costs a round trip to the window system even when nothing
  // changes, and the shadow is mostly updated where it already is.
  RECT current = {};
  ::GetWindowRect(shadow_, &current);
  if (current.left != destination.x || current.top != destination.y || current.right - current.left != size.cx ||
      current.bottom - current.top != size.cy) {
    ::MoveWindow(shadow_, destination.x, destination.y, size.cx, size.cy, FALSE);
  }
  wincore::CompatibleDC source(nullptr);
  wincore::SelectScope select(source, bitmap);
  POINT origin = {0, 0};
  // Per-pixel source alpha at full constant alpha, to match the premultiplied pixels.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  updateLayeredWindow(shadow_, nullptr, &destination, &size, source, &origin, 0, &blend, ULW_ALPHA);
}

LRESULT CALLBACK DropShadow::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto found = Shadows().find(hwnd);
  // A window without an entry, such as one past WM_NCDESTROY, falls back to the default procedure.
  if (found == Shadows().end()) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  return found->second->OnMessage(hwnd, message, wParam, lParam);
}

LRESULT DropShadow::OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC previous = previousProc_;
  switch (message) {
    case WM_DESTROY:
      // shadow_ is cleared so that later Update calls and the destructor skip the destroyed popup.
      if (shadow_ != nullptr) ::DestroyWindow(shadow_);
      shadow_ = nullptr;
      break;
    case WM_MOVE:
      if (status_ & kShadowVisible) {
        RECT rect = {};
        ::GetWindowRect(hwnd, &rect);
        ::SetWindowPos(shadow_, nullptr, rect.left + look_.xOffset - look_.size,
                       rect.top + look_.yOffset - look_.size, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
      }
      break;
    case WM_SIZE:
      OnSize(hwnd, wParam, lParam);
      break;
    case WM_PAINT:
      // OnSize sets this when the window grew or the shadow was just shown, so the shadow is
      // redrawn on the window's own repaint.
      if (updateOnPaint_) {
        Update(hwnd);
        updateOnPaint_ = false;
      }
      break;
    case WM_SHOWWINDOW: {
      // The previous procedure runs first and its result is returned, so the window's own answer
      // is kept.
      LRESULT result = ::CallWindowProcA(previous, hwnd, message, wParam, lParam);
      OnShowWindow(hwnd, wParam != FALSE);
      return result;
    }
    case WM_EXITSIZEMOVE:
      if (status_ & kShadowVisible) Update(hwnd);
      break;
    case WM_DWMCOMPOSITIONCHANGED:
      OnCompositionChanged(hwnd);
      break;
    case WM_NCDESTROY:
      // Removing the entry and clearing window_ keeps the destructor from looking up the window or
      // touching its procedure.
      Shadows().erase(hwnd);
      window_ = nullptr;
      break;
  }
  return ::CallWindowProcA(previous, hwnd, message, wParam, lParam);
}

void DropShadow::OnSize(HWND hwnd, WPARAM type, LPARAM size) {
  if (!Active()) return;
  // Maximising or minimising hides the shadow but leaves kWindowVisible as it was.
  if (type == SIZE_MAXIMIZED || type == SIZE_MINIMIZED) {
    ::ShowWindow(shadow_, SW_HIDE);
    status_ &= ~kShadowVisible;
  } else if (::GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) {
    status_ |= kWindowVisible;
    if (status_ & kShadowVisible) {
      // A larger window paints its new parts next: the shadow waits for
      // that paint, so it never shows ahead of the window.
      if (LOWORD(size) > LOWORD(lastSize_) || HIWORD(size) > HIWORD(lastSize_)) {
        updateOnPaint_ = true;
      } else {
        // When the window shrank or kept its size, the shadow is redrawn at once.
        Update(hwnd);
      }
    } else {
      // The shadow was hidden: it is drawn, shown, and redrawn once more after the next paint.
      status_ |= kShadowVisible;
      Update(hwnd);
      ::ShowWindow(shadow_, SW_SHOWNA);
      updateOnPaint_ = true;
    }
  }
  lastSize_ = size;
}

void DropShadow::OnShowWindow(HWND hwnd, bool showing) {
  if (!Active()) return;
  if (showing) {
    // Showing sets both visibility bits even for a maximised window; hiding clears both.
    status_ |= kShadowVisible | kWindowVisible;
    ::ShowWindow(shadow_, SW_SHOWNA);
    Update(hwnd);
  } else {
    ::ShowWindow(shadow_, SW_HIDE);
    status_ &= ~(kShadowVisible | kWindowVisible);
  }
}

void DropShadow::OnCompositionChanged(HWND hwnd) {
  // Without the DWM query the bit keeps its value, and Show still recomputes visibility from the
  // style.
  if (ThePlatform().dwmIsCompositionEnabled != nullptr) {
    if (CompositionEnabled()) {
      status_ |= kDisabledByComposition;
    } else {
      status_ &= ~kDisabledByComposition;
    }
  }
  Show(hwnd);
}
