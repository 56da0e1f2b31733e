#pragma once

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QSet>
#include <QString>
#include <vector>

class QApplication;
class QSplitter;
class QTableView;

namespace harkel::ui {

class ApplicationResources;

// Gives every window of the application the look of the application's resources, now and
// after each change of them, so a theme or density applied while windows are open restyles
// them at once:
//
//   * the Fusion style with a light or dark palette from the theme's colours and variant
//     (window and text colours, the accent for selection and focus), a tree's expand arrows
//     on a selected row in the selection's text colour;
//   * the application font: the family of "FontUI" at the pixel size of "FontSizeMedium";
//   * a generated style sheet on each window without a parent (its dialogs, menus and tooltips
//     take it from there): buttons ("CornerRadius", "BorderWidth", the density paddings),
//     splitters ("BrushSplitter"), the progress bar ("BrushAccent"), tree rows
//     ("TreeViewItemMinHeight", else the row height's default of 32) and the StyleClass
//     classes (toolbar, panels, status bar, banner, text colours and fonts);
//   * what a style sheet cannot set, on every table view (row height "DensityRowMinHeight")
//     and splitter (handle width "SplitterThickness"), existing ones and new ones alike.
//
// Custom-drawn controls read the resources themselves at paint time and repaint on
// ApplicationResources::Changed.
//
// The sheet is the windows' rather than the application's: a new application sheet has Qt
// polish every widget once more for each of its ancestors (five times on average in the main
// window), a window's sheet twice. A change restyles the windows in one turn of the event loop
// and repaints them in a later one.
//
// UI thread only. Lives as long as the program shows windows; when it ends it puts back the
// style, palette and font it found and takes its sheet off the windows.
class ApplicationStyler : public QObject
{
    Q_OBJECT

public:
    ApplicationStyler(QApplication& application, ApplicationResources& resources);
    ~ApplicationStyler() override;

    static QString BuildStyleSheet(const ApplicationResources& resources);
    static QPalette BuildPalette(const ApplicationResources& resources);
    static QFont BuildFont(const ApplicationResources& resources);

    // Restyles the application from the resources as they are now.
    void Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool IsStyledWindow(const QWidget* widget);
    void Restyle(const std::vector<QWidget*>& windows);
    void ReleaseUpdates();
    void StyleTableView(QTableView* view) const;
    void StyleSplitter(QSplitter* splitter) const;

    QApplication& m_application;
    ApplicationResources& m_resources;
    QString m_styleSheet;
    int m_rowHeight = 0;
    int m_splitterWidth = 0;

    bool m_restyling = false;
    QSet<QWidget*> m_styleChanged;                // while restyling
    std::vector<QPointer<QWidget>> m_heldUpdates; // released by a queued call while not empty

    QString m_previousStyle;
    QPalette m_previousPalette;
    QFont m_previousFont;
};

} // namespace harkel::ui
