#pragma once

// The one way the program reads and writes its XML files (tinyxml2), with the guards every
// reader of a file from outside needs: a size limit, no document type declaration (so no
// entity can be defined, let alone expanded) and tinyxml2's own limit on element depth. Files
// are written whole through a temporary file (atomic_file.h).
//
// Texts reach the documents in UTF-8, as their declaration says: names and values are passed
// through toAnsi (at most 259 bytes, cut at a character boundary) and read back with fromUtf8.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tinyxml2.h"

// The largest XML file the program reads; the largest configuration file is far below it.
inline constexpr std::size_t kMaxXmlFileBytes = std::size_t{4} * 1024 * 1024;

// Parses `bytes` into `document`. False for malformed XML, a text over kMaxXmlFileBytes, a
// document type declaration or nesting deeper than tinyxml2's limit; the document is then
// empty and `reason` (when given) says why.
bool parseXmlDocument(tinyxml2::XMLDocument& document, std::string_view bytes,
                      std::string* reason = nullptr);

// Reads and parses a file with the same guards; false when it cannot be read (readSmallFile)
// or parsed, with the reason as above.
bool loadXmlDocument(tinyxml2::XMLDocument& document, const std::filesystem::path& path,
                     std::string* reason = nullptr);

// Empties the document and gives it the declaration version "1.0", encoding "utf-8".
void startXmlDocument(tinyxml2::XMLDocument& document);

// The document as text, as it is written to a file.
std::string printXmlDocument(const tinyxml2::XMLDocument& document);

// Writes the document to `path` through a temporary file; false when it could not be written.
bool saveXmlDocument(const tinyxml2::XMLDocument& document, const std::filesystem::path& path);

// The same for a file printed element by element without a document (a large file, made
// faster so): startXmlText gives the printer the declaration startXmlDocument gives a
// document, saveXmlText writes what was printed.
void startXmlText(tinyxml2::XMLPrinter& printer);
bool saveXmlText(const tinyxml2::XMLPrinter& printer, const std::filesystem::path& path);

// A text read from a document (null: empty) as a wide text.
std::wstring wideXmlText(const char* text);

// The first child element of a node with the name, by wide name.
tinyxml2::XMLElement* firstChildNamed(tinyxml2::XMLNode* node, std::wstring_view name);
// The next sibling element with the same name.
tinyxml2::XMLElement* nextSiblingNamed(tinyxml2::XMLElement* element, std::wstring_view name);

// The child elements of one element by name, for a reader that looks up many names among many
// children (a settings list's element): each lookup is a binary search, where walking the
// children for every name would make reading a list quadratic in its length. The element's
// document must outlive the index and stay unchanged.
class XmlChildrenByName {
public:
    explicit XmlChildrenByName(tinyxml2::XMLElement* parent);

    // The children with the name, in document order; empty when there is none.
    std::span<tinyxml2::XMLElement* const> named(std::wstring_view name) const;

private:
    std::vector<std::string_view> names_;          // sorted; a name's children in order
    std::vector<tinyxml2::XMLElement*> children_;  // children_[i] is named names_[i]
};
