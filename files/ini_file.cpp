#include "files/ini_file.h"

#include <system_error>

#include "files/app_folders.h"
#include "files/atomic_file.h"
#include "platform/text_encoding.h"
#include "settings/ansi_text.h"
#include "settings/trace.h"

namespace {

// Longest name, key or value the reader keeps, in bytes.
constexpr std::size_t kMaxTokenBytes = 1023;
// The largest file the reader looks at; the program writes a few hundred bytes. A larger
// file is not read, and then not written either; nor does a save write one.
constexpr std::size_t kMaxIniFileBytes = std::size_t{1024} * 1024;

// Graphic bytes start a key: printable ASCII other than the blank, and the bytes of UTF-8
// characters.
bool startsKey(unsigned char byte) {
    return (byte > 0x20 && byte < 0x7F) || byte >= 0x80;
}

// The bytes from `at` up to (not including) one of `stops` or the end; `at` then stands on it.
// Blanks (and with dropCr carriage returns) are removed; at most kMaxTokenBytes are kept.
std::wstring takeUntil(std::string_view bytes, std::size_t& at, std::string_view stops,
                       bool dropCr) {
    std::string token;
    for (; at < bytes.size() && stops.find(bytes[at]) == std::string_view::npos; ++at) {
        const char c = bytes[at];
        if (c == ' ' || (dropCr && c == '\r')) continue;
        if (token.size() < kMaxTokenBytes) token += c;
    }
    return fromUtf8(truncateUtf8(token, kMaxTokenBytes));
}

void skipLine(std::string_view bytes, std::size_t& at) {
    while (at < bytes.size() && bytes[at] != '\n')
        ++at;
    if (at < bytes.size()) ++at;
}

}  // namespace

IniFile::IniFile(std::wstring fileName)
    : fileName_(std::move(fileName)),
      folder_(localAppDataFolder() / "Harbrook" / "Velmora"),
      path_(folder_ / fileName_) {}

bool IniFile::hasSection(std::wstring_view name) const {
    return sections_.find(name) != sections_.end();
}

void IniFile::addSection(std::wstring_view name) {
    if (!hasSection(name)) sections_.emplace(std::wstring(name), Section{});
}

void IniFile::setValue(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    const auto found = sections_.find(section);
    if (found != sections_.end()) found->second[std::wstring(key)] = value;
}

std::wstring IniFile::getValue(std::wstring_view section, std::wstring_view key) const {
    const auto found = sections_.find(section);
    if (found == sections_.end()) return {};
    const auto value = found->second.find(std::wstring(key));
    return value == found->second.end() ? std::wstring() : value->second;
}

void IniFile::parse(std::string_view bytes) {
    std::wstring section;
    std::wstring key;
    // A byte-order mark that an editor put before the first line is no key.
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    std::size_t at = bytes.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    while (at < bytes.size()) {
        const unsigned char byte = static_cast<unsigned char>(bytes[at]);
        if (byte == ';') {
            skipLine(bytes, at);
        } else if (byte == '[') {
            ++at;
            section = takeUntil(bytes, at, "]\r\n", false);
            if (!section.empty()) addSection(section);
            skipLine(bytes, at);
        } else if (byte == '=') {
            ++at;
            const std::wstring value = takeUntil(bytes, at, "\n", true);
            if (at < bytes.size()) ++at;
            setValue(section, key, value);
        } else if (byte != ']' && startsKey(byte)) {
            key = takeUntil(bytes, at, "=", false);
        } else {
            ++at;
        }
    }
}

std::string IniFile::write() const {
    std::string text = "; Harbrook Initialization File\r\n";
    for (const auto& [name, keys] : sections_) {
        text += "\r\n[" + toStdString(name) + "]\r\n";
        for (const auto& [key, value] : keys)
            text += "    " + toStdString(key) + " = " + toStdString(value) + "\r\n";
    }
    return text;
}

void IniFile::load() {
    std::string bytes;
    std::string failure;
    if (readSmallFile(path_, kMaxIniFileBytes, bytes, &failure)) {
        parse(bytes);
        return;
    }
    std::error_code error;
    const bool missing = !std::filesystem::exists(std::filesystem::symlink_status(path_, error));
    if (missing) {
        debugPrintf("%s: %s; the defaults are used\n", path_.c_str(), failure.c_str());
        return;
    }
    // Something is there that could not be read: writing over it would lose it.
    unreadable_ = failure;
    debugPrintf("%s: %s; the defaults are used and the file is kept as it is (not saved)\n",
                path_.c_str(), failure.c_str());
}

bool IniFile::save() const {
    if (sections_.empty()) return true;
    if (!unreadable_.empty()) {
        debugPrintf("%s: not saved: it could not be read (%s)\n", path_.c_str(),
                    unreadable_.c_str());
        return false;
    }
    const std::string text = write();
    if (text.size() > kMaxIniFileBytes) {
        // The file's own form (indented keys, " = ", CR LF) can take several times the bytes
        // that were read ("k=v" LF becomes 11 bytes): saved, the next start could not read it.
        debugPrintf(
            "%s: not saved: the settings take %zu bytes, more than the %zu that are "
            "read at start; the file is kept as it is\n",
            path_.c_str(), text.size(), kMaxIniFileBytes);
        return false;
    }
    std::error_code made;
    std::filesystem::create_directories(folder_, made);
    std::error_code ignored;
    std::string why;
    if (!std::filesystem::is_directory(folder_, ignored)) {
        why = "the folder " + folder_.string() + " cannot be made" +
              (made ? ": " + made.message() : std::string());
    } else if (writeFileAtomically(path_, text, &why)) {
        return true;
    }
    debugPrintf("%s: not saved: %s; the file is kept as it is\n", path_.c_str(), why.c_str());
    return false;
}
