/*
 * Reads packed game-list files for the verbs and turns each refusal into one UTF-8 line that names
 * the file. ReadPackedText reads the bytes, checks that the header fits and unpacks them.
 * ReadPackedDocument first does the same to get the text, then loads the path again with the
 * panel's ReadPackedFile. When that load fails, the reason is taken from the document's error or
 * from the text.
 */
#include "packed_input.h"

#include <windows.h>

#include <tinyxml.h>

#include <cstdint>

#include "files.h"
#include "gamelist/game_list_file.h"
#include "text_encoding.h"

namespace {

// Why UnpackGameList refused bytes that hold a whole header.
std::string UnpackFailure(const std::string& packed) {
  const uint32_t claimed = PackedTextLength(reinterpret_cast<const unsigned char*>(packed.data()));
  // Callers pass only bytes that hold a whole header, so this subtraction cannot wrap below zero.
  const size_t body = packed.size() - PACKED_HEADER_SIZE;
  // The product is taken in 64 bits so a large body cannot overflow it. A claim above what the
  // body could inflate to at MAX_INFLATE_RATIO blames the header; any other refusal blames the
  // body.
  if (claimed > static_cast<uint64_t>(body) * MAX_INFLATE_RATIO) {
    return "corrupt: the header gives a text of " + std::to_string(claimed) +
           " bytes, more than the " + std::to_string(body) + "-byte body can hold";
  }
  return "corrupt or truncated: the body does not inflate to the " + std::to_string(claimed) +
         " bytes the header gives";
}

}  // namespace

bool ReadPackedText(const std::string& path, std::string* text, std::string* error) {
  std::string packed;
  if (!ReadWholeFile(path, &packed, error)) return false;
  // Checked first so that UnpackFailure can read the header and subtract its size.
  if (packed.size() < PACKED_HEADER_SIZE) {
    *error = FileLabel(path) + "truncated: " + std::to_string(packed.size()) +
             " bytes, shorter than the " + std::to_string(PACKED_HEADER_SIZE) + "-byte header";
    return false;
  }
  if (!UnpackGameList(packed, text)) {
    *error = FileLabel(path) + UnpackFailure(packed);
    return false;
  }
  return true;
}

bool ReadPackedDocument(const std::string& path, TiXmlDocument* document, std::string* error) {
  std::string text;
  if (!ReadPackedText(path, &text, error)) return false;
  // MAX_PATH is 260 counting the terminating zero, so a path of 260 bytes or more is refused and
  // one of 259 passes.
  if (path.size() >= MAX_PATH) {
    *error = FileLabel(path) + "the path is too long for the panel (259 bytes at most)";
    return false;
  }
  // This reads the file a second time. A failure with no XML error, after the first read unpacked
  // cleanly, is reported as the file having changed.
  if (ReadPackedFile(*document, path.c_str())) return true;
  if (document->ErrorId() == TiXmlBase::TIXML_ERROR_NESTING_TOO_DEEP) {
    *error = FileLabel(path) + "line " + std::to_string(document->ErrorRow()) +
             ": the panel refuses the text: elements nest deeper than " +
             std::to_string(MAX_XML_DEPTH) + " levels";
  } else if (document->Error()) {
    *error = FileLabel(path) + "line " + std::to_string(document->ErrorRow()) +
             ": not well-formed XML: " + document->ErrorDesc();
    // A non-empty cause is appended as the likely reason, with the note that the panel reads the
    // GBK text as UTF-8.
    const std::string cause = Utf8ReadingCause(text);
    if (!cause.empty()) *error += " (" + cause + ": the panel reads the GBK text as UTF-8)";
  } else {
    *error = FileLabel(path) + "the file changed while it was read";
  }
  return false;
}
