/*
 * Converts between option values and their label texts. The lookups all end in one linear search
 * that widens the text once and takes the first label equal to it, while labelAt goes the other
 * way by plain index.
 */
#include "settings/label_tables.h"

#include "platform/text_encoding.h"
#include "settings/text_compare.h"

std::wstring labelAt(LabelTable table, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return {};
    const wchar_t* label = table[static_cast<std::size_t>(index)];
    // A null entry is a gap in the table: it reads as an empty text here, and the search below
    // steps over it.
    return label ? std::wstring(label) : std::wstring();
}

int findLabelIndex(std::string_view text, OptionLabels labels, int count) {
    if (labels == nullptr || count <= 0) return -1;
    return findLabelIndex(text, LabelTable(labels, static_cast<std::size_t>(count)));
}

int findLabelIndex(std::string_view text, LabelTable labels) {
    const std::wstring wide = fromUtf8(text);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] != nullptr && equalsIgnoreCase(wide, labels[i])) return static_cast<int>(i);
    }
    return -1;
}

std::optional<int> lookupLabel(std::string_view text, LabelTable labels) {
    const int index = findLabelIndex(text, labels);
    if (index < 0) return std::nullopt;
    return index;
}
