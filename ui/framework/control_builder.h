#pragma once

// Makes the controls of a template as children of a window's client widget, each at its
// template rectangle mapped from dialog units with the client's font, registered under its
// control id, and each user action reported to the window's OnCommand.

#include <QWidget>

#include "ui/framework/dialog_template.h"

class DialogCore;

// Returns the size of the template's client area in pixels.
QSize buildTemplateControls(const DialogTemplate& dialogTemplate, QWidget& client,
                            DialogCore& window);

// Makes one control of the template's kind, caption and style (its position and size are
// unused) at a pixel rectangle of the client, registered under its id (the window's own child
// windows, such as the parts of a venue-view panel). A group box lies under its siblings.
QWidget* buildControl(const ControlTemplate& control, const QRect& rect, QWidget& client,
                      DialogCore& window);
