// Searched before Qt's own headers by the widget-free libraries: every QtWidgets header
// includes this one first.
#error                                                                                             \
    "QtWidgets is not available here: view models, treemap logic, theming and the utilities stay free of widgets"
