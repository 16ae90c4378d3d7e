/*
 * Holds one XML document in memory for the length of a single load or save. A load calls open(),
 * reads below root() and then calls freeDocument(); a save calls create(), fills the tree and
 * calls saveFile(), which frees it. The root pointer points into the document, so the two are
 * cleared together. FactoryFile uses these steps to read one flag into an atomic owned by its
 * creator.
 */
#include "files/xml_base_file.h"

#include <system_error>

#include "files/app_folders.h"
#include "files/xml_document.h"
#include "settings/text_compare.h"
#include "settings/trace.h"

// path_ is built from the members, not from the moved-from parameters, so fileName_ and folder_
// must be declared before it.
XmlBaseFile::XmlBaseFile(std::wstring fileName, std::filesystem::path folder)
    : fileName_(std::move(fileName)), folder_(std::move(folder)), path_(folder_ / fileName_) {}

XmlBaseFile::~XmlBaseFile() = default;

// The result of create_directories is not needed: is_directory decides, so a folder that already
// exists gives true.
bool XmlBaseFile::ensureFolder() {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    return std::filesystem::is_directory(folder_, error);
}

bool XmlBaseFile::open(std::string_view rootName) {
    openFailure_.clear();
    document_ = std::make_unique<tinyxml2::XMLDocument>();
    if (loadXmlDocument(*document_, path_, &openFailure_)) {
        if (rootName.empty()) return true;
        root_ = document_->FirstChildElement(std::string(rootName).c_str());
        if (root_ != nullptr) return true;
        openFailure_ = "has no \"" + std::string(rootName) + "\" element";
    }
    freeDocument();
    return false;
}

void XmlBaseFile::traceFailure(const char* what, const char* fileKind,
                               const std::string& reason) const {
    debugPrintf("\nFailed to %s: %s\n", what, fileKind);
    debugPrintf("%s\n", folder_.c_str());
    debugPrintf("%s\n", path_.c_str());
    if (!reason.empty()) debugPrintf("%s: %s\n", path_.c_str(), reason.c_str());
}

bool XmlBaseFile::create(std::string_view rootName) {
    document_ = std::make_unique<tinyxml2::XMLDocument>();
    startXmlDocument(*document_);
    root_ = nullptr;
    if (!rootName.empty()) {
        root_ = document_->NewElement(std::string(rootName).c_str());
        document_->InsertEndChild(root_);
    }
    return true;
}

// The result of ensureFolder() is not used; the write itself decides. Without a document the
// answer is false, and as the document is freed in either case, another save needs create() again.
bool XmlBaseFile::saveFile() {
    ensureFolder();
    const bool saved = document_ != nullptr && saveXmlDocument(*document_, path_);
    freeDocument();
    return saved;
}

void XmlBaseFile::freeDocument() {
    root_ = nullptr;
    document_.reset();
}

FactoryFile::FactoryFile(std::atomic<bool>* factoryMode)
    : FactoryFile(programFilesFolder() / "Harbrook" / "Velmora", factoryMode) {}

FactoryFile::FactoryFile(std::filesystem::path folder, std::atomic<bool>* factoryMode)
    : XmlBaseFile(L"Factory.xml", std::move(folder)), factoryMode_(factoryMode) {}

// The flag changes only when the first child of "factory_mode" is text: "TRUE" sets it, other text
// clears it. If the element or its text is missing, the flag keeps its value and the load still
// succeeds.
bool FactoryFile::load() {
    if (!open("factory")) {
        traceFailure("open", "Factory", openFailure());
        return false;
    }
    const tinyxml2::XMLElement* mode = root()->FirstChildElement("factory_mode");
    const tinyxml2::XMLNode* first = mode != nullptr ? mode->FirstChild() : nullptr;
    if (factoryMode_ != nullptr && first != nullptr && first->ToText() != nullptr)
        *factoryMode_ = equalsIgnoreCase(wideXmlText(first->Value()), L"true");
    freeDocument();
    return true;
}

bool FactoryFile::save() {
    create("factory");
    if (saveFile()) return true;
    traceFailure("save", "Factory");
    return false;
}

bool FactoryFile::ensureFolder() {
    return false;
}
