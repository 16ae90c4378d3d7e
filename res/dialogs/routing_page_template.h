#pragma once

// Page template 109, "Routing": an empty routing page with one static text.

inline constexpr int kRoutingPage = 109;

// Registers the template (once) and returns its id.
int registerRoutingPageTemplate();
