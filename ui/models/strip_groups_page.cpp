/*
 * Builds the page's control table: one microphone strip, then three combo groups whose boxes the
 * page itself owns.
 */
#include "ui/models/strip_groups_page.h"

StripGroupsPage::StripGroupsPage(int templateId, int stripLayout, const MicPreStripIds& stripIds,
                                 std::array<Group, 3> groups)
    : TablePage(templateId) {
    table.strip(strip, stripIds, stripLayout, {.metered = false});
    for (std::size_t g = 0; g < groups.size(); ++g) {
        this->groups[g] = std::vector<DialogComboBox>(groups[g].combos.size());
        // The vector has its final size before the span is taken; resizing it later would leave
        // the span dangling.
        table.group(std::span(this->groups[g]), groups[g].type, groups[g].combos, groups[g].labels,
                    groups[g].groupBox);
    }
}
