// Packed game-list files: a 288-byte header whose bytes 20 to 23 hold the
// length of the XML text (unsigned, little-endian), then one zlib stream
// (zlib's compress format) of that text. The other header bytes mean
// nothing to the reader.
#pragma once

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t PACKED_HEADER_SIZE = 288;
constexpr size_t PACKED_LENGTH_OFFSET = 20;

// The most a zlib stream can expand: a 258-byte match costs at least two
// bits. A header claiming more than this times the body is a lie.
constexpr unsigned MAX_INFLATE_RATIO = 1032;

// Element nesting deeper than this is a parse error of our TinyXML build
// (TIXML_ERROR_NESTING_TOO_DEEP): the library recurses once per level while
// parsing, copying and freeing a document (some 370 bytes of stack a level
// on x86_64), so a hostile list could exhaust the stack. The readers use
// 259 levels.
constexpr int MAX_XML_DEPTH = TIXML_MAX_ELEMENT_DEPTH;

// The text length a header claims: its bytes 20 to 23, little-endian.
// header holds at least PACKED_HEADER_SIZE bytes.
uint32_t PackedTextLength(const unsigned char* header);

// The bytes of a packed file holding text: the header with the text's
// length at offset 20 and every other byte zero, then the zlib stream.
// False (and `packed` untouched) when the text is too long for the length
// field or cannot be compressed.
bool PackGameList(std::string_view text, std::string* packed);

// The text held by the bytes of a packed file. False for a short header, a
// header length the body cannot expand to, or a stream that does not
// inflate completely into the header length.
bool UnpackGameList(std::string_view packed, std::string* text);

// Reads the packed file at `path` (a full path shorter than 260 bytes) and
// parses its text into `document`. True only when the text parsed without
// error (nesting deeper than MAX_XML_DEPTH is one); a file that cannot be
// read or unpacked leaves the document as it was.
bool ReadPackedFile(TiXmlDocument& document, const char* path);
