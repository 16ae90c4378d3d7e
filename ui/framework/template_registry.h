#pragma once

// The dialog templates by id. A template table is registered once, before windows made from
// it are created (the program registers its templates at start-up; tests register theirs).
// Registered templates must outlive the registry's use of them (they are constant tables).

#include <span>
#include <vector>

#include "ui/framework/dialog_template.h"

// Adds a template. False, and the registry unchanged, when another template has the id
// already (the same table registered twice counts as success).
bool registerDialogTemplate(const DialogTemplate& dialogTemplate);

// Registers every template of a table; false when any id was taken by another template.
bool registerDialogTemplates(std::span<const DialogTemplate* const> templates);

// The template of an id, or null when none is registered.
const DialogTemplate* findDialogTemplate(int templateId);

// Every registered template, in id order (for the template checks).
std::vector<const DialogTemplate*> registeredDialogTemplates();
