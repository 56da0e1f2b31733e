#pragma once

#include "UI/ViewModels/TreemapViewModel.h"

#include <QScrollArea>
#include <vector>

class QHBoxLayout;

namespace harkel::ui {

class ICommand;

// The path above the treemap: one flat button per segment, each followed by "›", a click
// running the drill command with the segment's node. A path wider than the bar is cut on the
// left, so the current directory stays in view; the wheel scrolls it sideways.
//
// The segments are focus stops where the bar stands in the window's focus chain; the bar itself
// is none. Screen readers find the segments by their names; the "›" between them is not read.
//
// UI thread only.
class BreadcrumbBar final : public QScrollArea
{
    Q_OBJECT

public:
    explicit BreadcrumbBar(QWidget* parent = nullptr);

    // The command each segment's button runs, with the segment's node as its parameter.
    void SetCommand(ICommand* command) { m_command = command; }
    void SetSegments(const std::vector<BreadcrumbSegment>& segments);
    const std::vector<BreadcrumbSegment>& Segments() const { return m_segments; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ScrollToEnd();

    ICommand* m_command = nullptr;
    std::vector<BreadcrumbSegment> m_segments;
    QWidget* m_row;
    QHBoxLayout* m_layout;
};

} // namespace harkel::ui
