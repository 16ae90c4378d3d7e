#pragma once

// XmlBaseFile: the base of the program's XML files that have a fixed name and folder, and
// FactoryFile, "Factory.xml", the switch that turns factory mode on.
//
// A file object lives on its user's stack for one use: open and read, or create, fill and
// save. The document exists only between open or create and saveFile, the subclass's own
// freeing, or the destructor.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "tinyxml2.h"

class XmlBaseFile {
public:
    XmlBaseFile(std::wstring fileName, std::filesystem::path folder);
    virtual ~XmlBaseFile();
    XmlBaseFile(const XmlBaseFile&) = delete;
    XmlBaseFile& operator=(const XmlBaseFile&) = delete;

    virtual bool save() = 0;
    virtual bool load() = 0;
    // Makes sure the file's folder exists; true when it does.
    virtual bool ensureFolder();

    // Loads the document from the path. With an empty root name any document will do; else
    // the document's first top-level element of that name becomes `root`. False, and no
    // document, when the file does not load or has no such element.
    bool open(std::string_view rootName);
    // A new document with the declaration and, for a root name, the root element.
    bool create(std::string_view rootName);
    // Writes the document to the path (after ensureFolder) and frees it. False when the file
    // could not be written; an existing file is then left as it was.
    bool saveFile();
    // Frees the document.
    void freeDocument();
    // Why the last open failed (e.g. "not a regular file"); empty after a successful one.
    const std::string& openFailure() const { return openFailure_; }

    const std::wstring& fileName() const { return fileName_; }
    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& path() const { return path_; }

protected:
    // Traces "Failed to <what>: <fileKind>", the folder and the path, each as a line, then the
    // path with the reason when one is given.
    void traceFailure(const char* what, const char* fileKind, const std::string& reason = {}) const;
    tinyxml2::XMLElement* root() const { return root_; }
    tinyxml2::XMLDocument* document() const { return document_.get(); }

private:
    std::wstring fileName_;
    std::filesystem::path folder_;
    std::filesystem::path path_;
    std::unique_ptr<tinyxml2::XMLDocument> document_;
    tinyxml2::XMLElement* root_ = nullptr;  // belongs to document_
    std::string openFailure_;
};

// "Factory.xml" in the installed program's folder (programFilesFolder()/Harbrook/Velmora).
// The program only reads it; whoever installs the program places it there.
class FactoryFile : public XmlBaseFile {
public:
    // `factoryMode` (may be none): the program's factory-mode switch, which load sets; the device
    // windows offer their factory dialog while it is on.
    explicit FactoryFile(std::atomic<bool>* factoryMode = nullptr);
    // The file in another folder (tests).
    explicit FactoryFile(std::filesystem::path folder, std::atomic<bool>* factoryMode = nullptr);

    // Reads the file and sets the factory-mode switch from it: on when the "factory_mode" text
    // is "true" (letter case ignored). False, with the failure traced and the switch unchanged,
    // when the file is missing, unreadable or has no "factory" root.
    bool load() override;
    // Writes a file with the empty "factory" root; false (traced) when it could not be written.
    bool save() override;
    // The folder belongs to the installation: nothing is made; false.
    bool ensureFolder() override;

private:
    std::atomic<bool>* factoryMode_;
};
