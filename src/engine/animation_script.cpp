#include "engine/animation_script.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/log.h"
#include "engine/paths.h"
#include "engine/resource_names.h"
#include "engine/xml_parser.h"

namespace VRN {
namespace {

using Node = rapidxml::xml_node<>;

// A decimal integer at the start of text (after blanks, with a sign);
// whatever follows its digits is ignored. 0 when there is none; values
// beyond int are held at its limits.
int LeadingInteger(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// Fills count numbers from a comma-separated list ("64,32" or "64, 32").
// Numbers the text lacks, and all of them when the attribute is missing,
// are 0.
void ReadNumbers(const char* text, int* numbers, int count) {
  for (int i = 0; i < count; ++i) {
    numbers[i] = text != nullptr ? LeadingInteger(text) : 0;
    if (text != nullptr) {
      text = std::strchr(text, ',');
      if (text != nullptr) ++text;
    }
  }
}

int ReadInteger(const Node* node, const char* name) {
  int value = 0;
  ReadNumbers(AttributeText(node, name), &value, 1);
  return value;
}

// The attribute called first when it is present and not empty, else the
// one called second (possibly null).
const char* EitherAttribute(const Node* node, const char* first, const char* second) {
  const char* value = NonEmptyAttribute(node, first);
  return value != nullptr ? value : AttributeText(node, second);
}

// The qualified form of a resource name, or empty when it is missing or
// not a valid name.
std::string QualifiedOrEmpty(const char* name) {
  char qualified[PATH_BUFFER_SIZE];
  return name != nullptr && QualifyName(qualified, name) ? qualified : "";
}

AnimationFrame ReadFrame(const Node* node) {
  AnimationFrame frame;
  const char* keyword = AttributeText(node, "keyword");
  if (keyword != nullptr && IsNameText(keyword)) frame.keyword = keyword;
  ReadNumbers(EitherAttribute(node, "delaytime", "waittime"), &frame.delay, 1);
  frame.method = ReadInteger(node, "method");
  int offset[2];
  ReadNumbers(AttributeText(node, "offset"), offset, 2);
  frame.offsetX = offset[0];
  frame.offsetY = offset[1];
  frame.texture = QualifiedOrEmpty(EitherAttribute(node, "texture", "texresname"));
  frame.alpha = std::clamp(ReadInteger(node, "alpha"), 0, 255);
  int rectangle[4];
  ReadNumbers(EitherAttribute(node, "rectangle", "texrange"), rectangle, 4);
  frame.x = rectangle[0];
  frame.y = rectangle[1];
  frame.width = rectangle[2];
  frame.height = rectangle[3];
  frame.effect = QualifiedOrEmpty(AttributeText(node, "effect"));
  return frame;
}

}  // namespace

std::unique_ptr<Animation> LoadAnimationScript(XmlParser* parser, const char* resourceName,
                                               const void* source, unsigned long size) {
  if (parser == nullptr) {
    WriteLog(LOG_FILE, "创建动画解析器失败! %s", resourceName);
    return nullptr;
  }
  if (source == nullptr) {
    WriteLog(LOG_FILE, "加载动画脚本 %s 时出现异常!", resourceName);
    return nullptr;
  }
  const bool inMemory = size != 0;
  if (!(inMemory ? parser->ParseMemory(source, size) : parser->ParseFile(static_cast<const char*>(source)))) {
    WriteLog(LOG_FILE, "Can't load animate script! #%s.", parser->ErrorText());
    if (inMemory) {
      WriteLog(LOG_FILE, "RESNAME: %s FILENAME: MEMORY", resourceName);
    } else {
      WriteLog(LOG_FILE, "RESNAME: %s FILENAME: %s", resourceName, static_cast<const char*>(source));
    }
    return nullptr;
  }

  const Node* root = parser->Document().first_node();
  if (root == nullptr || std::strcmp(root->name(), "animation") != 0) {
    WriteLog(LOG_FILE, "获取动画脚本 %s 的数据失败!", resourceName);
    return nullptr;
  }
  if (root->first_node("aniframe") == nullptr) {
    WriteLog(LOG_FILE, "获取动画脚本 %s 的帧数据失败!", resourceName);
    return nullptr;
  }
  try {
    auto animation = std::make_unique<Animation>();
    int dimensions[2];
    ReadNumbers(AttributeText(root, "size"), dimensions, 2);
    animation->width = dimensions[0];
    animation->height = dimensions[1];
    animation->clip = ReadInteger(root, "clip");
    for (const Node* frame = root->first_node("aniframe"); frame != nullptr;
         frame = frame->next_sibling("aniframe")) {
      animation->frames.push_back(ReadFrame(frame));
    }
    return animation;
  } catch (const std::bad_alloc&) {
    WriteLog(LOG_FILE, "创建动画数据 %s 失败!", resourceName);
    return nullptr;
  }
}

}  // namespace VRN
