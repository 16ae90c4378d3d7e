#pragma once

// "VenueViews.xml": both lists of the venue-view registry, the normal views first, in the
// program's folder under the local application-data folder. A view is stored through its
// devices, so a view without devices does not come back.

#include <filesystem>

#include "files/venue_views.h"
#include "files/xml_base_file.h"

class VenueViewFile : public XmlBaseFile {
public:
    explicit VenueViewFile(VenueViewRegistry& registry);
    // The file in another folder (tests).
    VenueViewFile(VenueViewRegistry& registry, std::filesystem::path folder);

    // Writes both lists through a temporary file, so the old file stays whole when the write
    // fails; false (traced) then.
    bool save() override;
    // Reads the file into the registry, adding to the views it holds. A missing, malformed,
    // truncated or wrongly rooted file is refused as a whole (traced): nothing is added and
    // the views already held stay as they were.
    bool load() override;

    // Reads the views of the open document into the registry.
    void readViews();

private:
    void writeView(const VenueViewRecord& view);

    VenueViewRegistry& registry_;
};
