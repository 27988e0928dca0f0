// Repaints asked of a row's transparent widgets, passed to the opaque widget they are drawn on.
#pragma once

class QEvent;
class QWidget;

// A widget just shown asks for its own repaint by a posted event. A transparent widget is repainted from below
// anyway, so that repaint is the same as one of its area on the first opaque widget beneath it; asked of that
// widget, it joins the area it already has to repaint, where each row's own request is one more widget for the
// window to check against every row beside it. True when the event was such a request and was passed on.
bool passUpdateToOpaqueAncestor(QWidget& widget, QEvent* event);
