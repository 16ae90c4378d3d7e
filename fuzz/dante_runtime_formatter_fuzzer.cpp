// Feeds arbitrary formats and arguments to the runtime's formatter and checks that it
// writes only within its output, always terminates it, reports the same length whatever the
// output size, and that a cut output is the start of the whole text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dante/runtime/aud_format.h"
#include "platform/printf_engine.h"

namespace {

constexpr size_t kCanary = 16;
constexpr int kLargestCompared = 1 << 20;

// Arguments taken from the bytes after the format. A text argument points at a wide text
// built from those bytes and ended by a wide zero, so it is terminated whether the engine
// reads it as a narrow or as a wide text.
class FuzzArgs final : public PrintfArgs {
public:
    FuzzArgs(const uint8_t* data, size_t size, const std::vector<wchar_t>& text)
        : data_(data), size_(size), text_(text) {}

    int star() override { return static_cast<int>(take(4)); }
    std::optional<FormatArg> next(const PrintfDirective& directive) override {
        switch (directive.conversion) {
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G': {
                const uint64_t bits = take(8);
                double value;
                std::memcpy(&value, &bits, sizeof value);
                return FormatArg(value);
            }
            case 's':
            case 'S':
                if (directive.wide()) return FormatArg(static_cast<const wchar_t*>(text()));
                return FormatArg(static_cast<const char*>(text()));
            case 'p':
            case 'n':
                return FormatArg(text());
            default:
                return FormatArg(
                    static_cast<long long>(take(directive.length == PrintfLength::Long ||
                                                        directive.length == PrintfLength::LongLong
                                                    ? 8
                                                    : 4)));
        }
    }

private:
    // A null text, the wide text, or a later start of it (still terminated).
    const void* text() {
        switch (take(1) % 3) {
            case 0:
                return nullptr;
            case 1:
                return text_.data();
            default:
                return text_.data() + text_.size() / 2;
        }
    }

    uint64_t take(size_t bytes) {
        uint64_t value = 0;
        for (size_t i = 0; i < bytes; ++i) {
            value = (value << 8) | (offset_ < size_ ? data_[offset_++] : 0);
        }
        return value;
    }

    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
    const std::vector<wchar_t>& text_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t output_size = data[0] % 64;
    ++data;
    --size;
    // The format runs to the first zero byte; the rest gives the arguments.
    const size_t format_length = strnlen(reinterpret_cast<const char*>(data), size);
    const std::string format(reinterpret_cast<const char*>(data), format_length);
    const uint8_t* args = data + format_length;
    const size_t args_size = size - format_length;

    std::vector<wchar_t> text;
    for (size_t i = 0; i + 1 < args_size && text.size() < 32; i += 2) {
        text.push_back(static_cast<wchar_t>(args[i] | (args[i + 1] << 8)) - 0x100);
    }
    text.push_back(L'\0');

    FuzzArgs measure_args(args, args_size, text);
    const int length = aud_format_with(nullptr, 0, format.c_str(), measure_args);
    if (length < 0) std::abort();

    std::vector<char> guarded(output_size + 2 * kCanary, '\x5A');
    char* output = guarded.data() + kCanary;
    FuzzArgs cut_args(args, args_size, text);
    if (aud_format_with(output, output_size, format.c_str(), cut_args) != length) std::abort();
    for (size_t i = 0; i < kCanary; ++i) {
        if (guarded[i] != '\x5A' || output[output_size + i] != '\x5A') std::abort();
    }
    if (output_size > 0) {
        const size_t written = std::min(static_cast<size_t>(length), output_size - 1);
        if (output[written] != '\0') std::abort();
        if (length < kLargestCompared) {
            std::vector<char> whole(static_cast<size_t>(length) + 1);
            FuzzArgs whole_args(args, args_size, text);
            if (aud_format_with(whole.data(), whole.size(), format.c_str(), whole_args) != length) {
                std::abort();
            }
            if (std::memcmp(whole.data(), output, written) != 0) std::abort();
        }
    }
    return 0;
}
