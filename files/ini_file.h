#pragma once

// IniFile: the store of the program's few user settings ("Velmora.ini"): named sections of
// named text values, filled once from the file at start-up, read and changed by its users and
// written out whole by each save. Sections and keys are never removed while the program runs.
//
// The file, in UTF-8 with lines ending in CR LF:
//
//   ; Harbrook Initialization File
//   <empty line>
//   [section]
//       key = value
//
// sections in ascending name order, keys in ascending order within their section (plain
// character-code order, case-sensitive). Reading drops every blank of a name, key or value
// ("My Server" reads back as "MyServer"); parse() describes the rules. Otherwise what the program
// writes it reads back as it was: when a name, key or value holds what the reader would not take
// back (a line end, a control byte, a ']' in a name, an '=' in a key), the file is written
// with escapes ("\\" a backslash, "\xHH" the byte HH) and says so in a second comment line;
// otherwise it is written as above, and a file without that line reads as it always has.
//
// Threads: none of its own. It is filled on the user-interface thread before other threads
// start; afterwards it is changed and saved there, and the worker only reads it at its start.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

class IniFile {
public:
    using Section = std::map<std::wstring, std::wstring>;

    // The store of the file `fileName` in localAppDataFolder()/Harbrook/Velmora (the folder
    // as it is when the store is made).
    explicit IniFile(std::wstring fileName);

    bool hasSection(std::wstring_view name) const;
    // Adds an empty section unless one of the name exists.
    void addSection(std::wstring_view name);
    // Sets the key of an existing section (adding the key); nothing when the section does not
    // exist.
    void setValue(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    // The value; empty when the section or the key is missing.
    std::wstring getValue(std::wstring_view section, std::wstring_view key) const;

    // Fills the store from the file, when there is one, and returns a line for the user when
    // the file cannot be used as it is (empty when it was read or is missing). Only a regular
    // file of at most 1 MiB (through a symbolic link too) is read. A missing file, or a link to
    // a missing file in a folder that exists, leaves the store as it is (a save makes the file,
    // through the link). A regular file that cannot be used (larger than that, without read
    // permission, or holding bytes that are no text, of which what can be read is used) is set
    // aside beside itself as "<name>.unusable-N" (for a link, the file it names: the link
    // stays), so that a save writes a new one and nothing of the old one is lost. Anything else
    // at the path (a folder, a named pipe, a device, a link that cannot be followed), a file
    // whose read failed for a passing reason (EIO, ESTALE, EMFILE...) and a file that cannot be
    // set aside is kept as it is and never written over in this run. The line names the file,
    // what is wrong with it and which of these was done. Temporary files of saves that ended
    // before their rename are removed first (removeLeftoverTemporaries).
    std::string load();
    // Writes the file when the store holds a section, making the "Harbrook" and "Velmora"
    // folders when they are missing. False when the folders or the file could not be written,
    // when load() found a file it could not read, or when the text would be larger than load()
    // reads (the old file stays; the trace says why); the file is written through a temporary
    // file, so it is either the old file or the new one. True without touching the disk when
    // there is no section.
    bool save() const;

    // Fills the store from the bytes of a file:
    // - ';' skips the rest of the line;
    // - '[' starts a section name, up to the next ']'; the section is added and becomes the
    //   current one, and the rest of the line is skipped;
    // - '=' takes the rest of the line as the value of the current key in the current section;
    // - any other graphic byte (or a byte of a UTF-8 character) starts the current key, which
    //   runs up to the next '=' (line ends included);
    // - every other byte is skipped.
    // Blanks are removed from names, keys and values, carriage returns from values. After the
    // comment line of escapes, "\\" in a name, key or value is a backslash and "\xHH" the
    // byte HH (an escaped blank or line end stays); any other backslash is itself. Each name,
    // key and value keeps at most its first 1023 bytes; the rest up to its end is dropped. A
    // header with no name between its brackets makes no section: keys after it are dropped
    // like keys before the first header. Any bytes at all are read without a failure.
    void parse(std::string_view bytes);
    // The file's text.
    std::string write() const;

    const std::filesystem::path& path() const { return path_; }
    const std::map<std::wstring, Section, std::less<>>& sections() const { return sections_; }

private:
    std::wstring fileName_;
    std::filesystem::path folder_;
    std::filesystem::path path_;
    std::map<std::wstring, Section, std::less<>> sections_;
    // Why the file that load() found could not be read; empty when it was read or missing.
    std::string unreadable_;
};

// The name of the program's store; the application makes the one store (main).
inline constexpr wchar_t kProgramIniFileName[] = L"Velmora.ini";
