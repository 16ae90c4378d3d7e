#include "files/ini_file.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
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

// The comment line that says the file's names, keys and values carry escapes: "\\" for a
// backslash and "\xHH" for the byte of hexadecimal value HH. A file without it (every file
// the program wrote before it knew escapes) reads as it always has, backslashes included.
constexpr std::string_view kEscapesLine =
    "; Escapes: \\\\ is a backslash and \\xHH the byte of hexadecimal value HH";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes from `at` up to (not including) one of `stops` or the end; `at` then stands on it.
// Blanks (and with dropCr carriage returns) are removed, and with `escaped` the escapes are
// decoded (an escaped blank or line end stays); at most kMaxTokenBytes are kept.
std::wstring takeUntil(std::string_view bytes, std::size_t& at, std::string_view stops, bool dropCr,
                       bool escaped) {
    std::string token;
    for (; at < bytes.size() && stops.find(bytes[at]) == std::string_view::npos; ++at) {
        char c = bytes[at];
        if (c == ' ' || (dropCr && c == '\r')) continue;
        if (escaped && c == '\\' && at + 1 < bytes.size()) {
            const char next = bytes[at + 1];
            if (next == '\\') {
                ++at;
            } else if (next == 'x' && at + 3 < bytes.size() && hexDigit(bytes[at + 2]) >= 0 &&
                       hexDigit(bytes[at + 3]) >= 0) {
                c = static_cast<char>(hexDigit(bytes[at + 2]) * 16 + hexDigit(bytes[at + 3]));
                at += 3;
            }
        }
        if (token.size() < kMaxTokenBytes) token += c;
    }
    return fromUtf8(truncateUtf8(token, kMaxTokenBytes));
}

enum class Token { Section, Key, Value };

// Whether the reader would not take the byte back as it is, at the start of a token of `kind`
// (`first`) or further on: control bytes but tabs anywhere, a section's ']', a key's '=' and a
// key's first byte when it would not start a key. Blanks are written as they are: the reader
// drops them from every name, key and value, escaped or not, as it always has.
bool needsEscape(unsigned char byte, Token kind, bool first) {
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return true;
    switch (kind) {
        case Token::Section:
            return byte == ']';
        case Token::Key:
            return byte == '=' ||
                   (first && (!startsKey(byte) || byte == ';' || byte == '[' || byte == ']'));
        case Token::Value:
            return false;
    }
    return false;
}

bool anyNeedsEscape(std::string_view text, Token kind) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (needsEscape(static_cast<unsigned char>(text[at]), kind, at == 0)) return true;
    }
    return false;
}

// The text as a file with escapes holds it.
std::string escape(std::string_view text, Token kind) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string written;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '\\') {
            written += "\\\\";
        } else if (needsEscape(byte, kind, at == 0)) {
            written += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        } else {
            written += static_cast<char>(byte);
        }
    }
    return written;
}

// Whether the bytes are text as an editor or the program writes it: UTF-8, with no control
// bytes other than tabs and line ends.
bool isText(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F)
                return false;
            continue;
        }
        const std::size_t following = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        if (byte < 0xC2 || byte > 0xF4 || at + following > bytes.size()) return false;
        for (std::size_t i = 0; i < following; ++i) {
            if ((static_cast<unsigned char>(bytes[at++]) & 0xC0) != 0x80) return false;
        }
    }
    return true;
}

// Renames the file at `path` to the first free name "<path>.unusable-N"; that name, or empty
// (and `why` says why) when it could not be renamed.
std::filesystem::path setAside(const std::filesystem::path& path, std::string& why) {
    for (int n = 1; n <= 100; ++n) {
        std::filesystem::path aside = path;
        aside += ".unusable-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno != EEXIST) {
            why = std::generic_category().message(errno);
            return {};
        }
    }
    why = "no free name";
    return {};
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
    bool escaped = false;
    // A byte-order mark that an editor put before the first line is no key.
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    std::size_t at = bytes.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    while (at < bytes.size()) {
        const unsigned char byte = static_cast<unsigned char>(bytes[at]);
        if (byte == ';') {
            const std::size_t start = at;
            skipLine(bytes, at);
            std::string_view line = bytes.substr(start, at - start);
            while (line.ends_with('\n') || line.ends_with('\r'))
                line.remove_suffix(1);
            if (line == kEscapesLine) escaped = true;
        } else if (byte == '[') {
            ++at;
            section = takeUntil(bytes, at, "]\r\n", false, escaped);
            if (!section.empty()) addSection(section);
            skipLine(bytes, at);
        } else if (byte == '=') {
            ++at;
            const std::wstring value = takeUntil(bytes, at, "\n", true, escaped);
            if (at < bytes.size()) ++at;
            setValue(section, key, value);
        } else if (byte != ']' && startsKey(byte)) {
            key = takeUntil(bytes, at, "=", false, escaped);
        } else {
            ++at;
        }
    }
}

std::string IniFile::write() const {
    // Names, keys and values that the reader would not take back as they are (a blank, a line
    // end, a control byte, a ']' in a name, an '=' in a key) are written with escapes, and the
    // file then says so in its second line; otherwise it is written as it always was.
    bool escaped = false;
    for (const auto& [name, keys] : sections_) {
        escaped = escaped || anyNeedsEscape(toStdString(name), Token::Section);
        for (const auto& [key, value] : keys) {
            escaped = escaped || anyNeedsEscape(toStdString(key), Token::Key) ||
                      anyNeedsEscape(toStdString(value), Token::Value);
        }
    }
    const auto text = [escaped](std::wstring_view token, Token kind) {
        const std::string bytes = toStdString(token);
        return escaped ? escape(bytes, kind) : bytes;
    };
    std::string file = "; Harbrook Initialization File\r\n";
    if (escaped) file += std::string(kEscapesLine) + "\r\n";
    for (const auto& [name, keys] : sections_) {
        file += "\r\n[" + text(name, Token::Section) + "]\r\n";
        for (const auto& [key, value] : keys)
            file += "    " + text(key, Token::Key) + " = " + text(value, Token::Value) + "\r\n";
    }
    return file;
}

std::string IniFile::load() {
    std::string bytes;
    std::string failure;
    int error = 0;
    const std::string file = path_.string();
    // A run ended during a save leaves its temporary file behind.
    removeLeftoverTemporaries(path_);
    const bool read = readSmallFile(path_, kMaxIniFileBytes, bytes, &failure, &error);
    // The file that is read and written: the one a link names, beside which it is set aside.
    std::error_code linkError;
    const std::filesystem::path named = fileNamedBy(path_, linkError);
    std::error_code ignored;
    if (read) {
        // What can be read of a damaged file is used; the file itself is set aside, since the
        // next save would write over what the reader passed over.
        parse(bytes);
        if (isText(bytes)) return {};
        failure = "it holds bytes that are no text";
    } else if (error == ENOENT && !linkError &&
               (named == path_ || std::filesystem::is_directory(named.parent_path(), ignored))) {
        // No file, or a link to a file not made yet (or set aside by an earlier run): the first
        // save makes it, through the link.
        debugPrintf("%s: %s; the defaults are used\n", file.c_str(), failure.c_str());
        return {};
    }
    const std::string used = read ? "what could be read of it is used" : "the defaults are used";
    // A regular file whose content or mode cannot be used (too large, no text, not readable by
    // this user) is set aside, so that the settings can be saved without losing it. Anything
    // else is kept as it is, and then never written over: what is there is the user's doing (a
    // folder, a named pipe, a device, a link that cannot be followed), or the read failed for a
    // passing reason (EIO, ESTALE on a network folder, EMFILE, ENOMEM...) and the file may read
    // well at the next start.
    const bool unusable = read || error == 0 || error == EACCES || error == EPERM;
    std::string notice;
    std::string cannot;
    if (unusable &&
        std::filesystem::is_regular_file(std::filesystem::symlink_status(named, ignored))) {
        const std::filesystem::path aside = setAside(named, cannot);
        if (!aside.empty()) {
            const std::string where = aside.parent_path() == path_.parent_path()
                                          ? aside.filename().string()
                                          : aside.string();
            notice = file + ": " + failure + "; " + used + ", and it is set aside as " + where +
                     " before a new one is written";
        } else {
            cannot = "; it cannot be set aside (" + cannot + ")";
        }
    }
    if (notice.empty()) {
        unreadable_ = failure;
        notice = file + ": " + failure + cannot + "; " + used +
                 ", and it is kept as it is: the settings are not saved";
    }
    debugPrintf("%s\n", notice.c_str());
    return notice;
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
