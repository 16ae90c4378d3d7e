#pragma once

// RoutingPage (page 109, "Routing"): an empty property page with a static text; the main
// window makes one but adds it to no sheet.

#include "ui/framework/property_page.h"

class RoutingPage : public PropertyPage {
public:
    explicit RoutingPage(QWidget* parent = nullptr);
};
