/*
 * Turns untrusted bytes into a tinyxml2 document and documents back into bytes, and looks up
 * elements by wide name. Reading runs from loadXmlDocument through readSmallFile to
 * parseXmlDocument, so files and in-memory texts meet the same checks, and a refusal at either
 * stage leaves the document empty. Writing has two routes, a document or a bare printer, which
 * share one declaration and both end in writeFileAtomically. Lookups convert the wide name with
 * toAnsi first, because element names are compared as narrow text.
 */
#include "files/xml_document.h"

#include <algorithm>
#include <utility>

#include "files/atomic_file.h"
#include "platform/text_encoding.h"
#include "settings/ansi_text.h"

namespace {

constexpr const char* kDeclaration = "xml version=\"1.0\" encoding=\"utf-8\"";

// A document type declaration is the only way to define entities; the program's files never
// have one.
bool hasDocumentType(const tinyxml2::XMLDocument& document) {
    // tinyxml2 keeps a <!DOCTYPE ...> as an XMLUnknown node, while comments and declarations have
    // node types of their own, so an unknown node among the top-level ones is enough to refuse.
    for (const tinyxml2::XMLNode* node = document.FirstChild(); node != nullptr;
         node = node->NextSibling()) {
        if (node->ToUnknown() != nullptr) return true;
    }
    return false;
}

}  // namespace

bool parseXmlDocument(tinyxml2::XMLDocument& document, std::string_view bytes,
                      std::string* reason) {
    document.Clear();
    std::string why;
    // The size is tested before Parse, so an oversized text costs no parsing.
    if (bytes.size() > kMaxXmlFileBytes) {
        why = "larger than " + std::to_string(kMaxXmlFileBytes) + " bytes";
    } else if (document.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) {
        why = std::string("not well-formed XML: ") + document.ErrorStr();
    } else if (hasDocumentType(document)) {
        why = "has a document type declaration";
    } else {
        return true;
    }
    // A document refused for its type declaration has parsed completely and would otherwise stay
    // filled. The error text was copied into `why` beforehand, since Clear also resets the
    // document's error.
    document.Clear();
    if (reason != nullptr) *reason = std::move(why);
    return false;
}

bool loadXmlDocument(tinyxml2::XMLDocument& document, const std::filesystem::path& path,
                     std::string* reason) {
    std::string bytes;
    if (!readSmallFile(path, kMaxXmlFileBytes, bytes, reason)) {
        // The parser, which clears the document itself, is not reached on this path, so earlier
        // content must be dropped here.
        document.Clear();
        return false;
    }
    return parseXmlDocument(document, bytes, reason);
}

void startXmlDocument(tinyxml2::XMLDocument& document) {
    document.Clear();
    document.InsertEndChild(document.NewDeclaration(kDeclaration));
}

std::string printXmlDocument(const tinyxml2::XMLDocument& document) {
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // CStrSize counts the terminating zero: a text of 40 bytes reports 41, and 40 are copied.
    return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
}

bool saveXmlDocument(const tinyxml2::XMLDocument& document, const std::filesystem::path& path) {
    return writeFileAtomically(path, printXmlDocument(document));
}

void startXmlText(tinyxml2::XMLPrinter& printer) {
    printer.PushDeclaration(kDeclaration);
}

bool saveXmlText(const tinyxml2::XMLPrinter& printer, const std::filesystem::path& path) {
    // The view points into the printer's own buffer, which spares a large text a copy.
    return writeFileAtomically(
        path, std::string_view(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1)));
}

std::wstring wideXmlText(const char* text) {
    return text == nullptr ? std::wstring() : fromUtf8(text);
}

tinyxml2::XMLElement* firstChildNamed(tinyxml2::XMLNode* node, std::wstring_view name) {
    return node == nullptr ? nullptr : node->FirstChildElement(toAnsi(name).c_str());
}

tinyxml2::XMLElement* nextSiblingNamed(tinyxml2::XMLElement* element, std::wstring_view name) {
    return element == nullptr ? nullptr : element->NextSiblingElement(toAnsi(name).c_str());
}

// A null parent gives an empty index. The sorted names are views of the elements' own names, not
// copies.
XmlChildrenByName::XmlChildrenByName(tinyxml2::XMLElement* parent) {
    std::vector<std::pair<std::string_view, tinyxml2::XMLElement*>> byName;
    for (tinyxml2::XMLElement* child = parent == nullptr ? nullptr : parent->FirstChildElement();
         child != nullptr; child = child->NextSiblingElement()) {
        byName.emplace_back(child->Name(), child);
    }
    // Stable, so that the children of one name stay in document order.
    std::stable_sort(byName.begin(), byName.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    names_.reserve(byName.size());
    children_.reserve(byName.size());
    for (const auto& [name, child] : byName) {
        names_.push_back(name);
        children_.push_back(child);
    }
}

std::span<tinyxml2::XMLElement* const> XmlChildrenByName::named(std::wstring_view name) const {
    const std::string narrow = toAnsi(name);
    // For children b, a, b the sorted names are a, b, b; looking up b gives positions 1 to 3,
    // hence a span at offset 1 of length 2. An absent name gives two equal positions and an empty
    // span.
    const auto [first, last] =
        std::equal_range(names_.begin(), names_.end(), std::string_view(narrow));
    return std::span(children_).subspan(static_cast<std::size_t>(first - names_.begin()),
                                        static_cast<std::size_t>(last - first));
}
