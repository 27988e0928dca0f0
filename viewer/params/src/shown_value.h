// Editors filled with a value they cannot hold exactly (a rounded float, a narrowed or wide integer, a cut
// hexadecimal text): left as filled, they write nothing back, so a focus change never alters the device.
#pragma once

class QWidget;

namespace paramwnd {

// Records what the editor shows now; `exact` tells whether that is the device's value itself.
void markShown(QWidget* editor, bool exact);
// True while the editor still shows the inexact value it was filled with.
bool showsInexactValue(const QWidget* editor);

} // namespace paramwnd
