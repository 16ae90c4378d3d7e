/*
 * Builds the page from its registered template and adds no behaviour.
 */
#include "ui/helperdialogs/routing_page.h"

#include "res/dialogs/routing_page_template.h"

RoutingPage::RoutingPage(QWidget* parent) : PropertyPage(registerRoutingPageTemplate(), parent) {}
