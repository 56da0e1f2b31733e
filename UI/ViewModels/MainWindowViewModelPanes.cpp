// MainWindowViewModel: the three panes, the free-space toggle, the column widths of the content
// grid, and saving them to the settings.
#include "UI/ViewModels/MainWindowViewModel.h"

#include <cmath>

namespace harkel::ui {

void MainWindowViewModel::SetTreePaneVisible(bool value)
{
    SetPaneFlag(m_treePaneVisible, value, TreePaneVisibleProperty);
}

void MainWindowViewModel::SetMiddlePaneVisible(bool value)
{
    SetPaneFlag(m_middlePaneVisible, value, MiddlePaneVisibleProperty);
}

void MainWindowViewModel::SetListPaneVisible(bool value)
{
    SetPaneFlag(m_listPaneVisible, value, ListPaneVisibleProperty);
}

bool MainWindowViewModel::SetPaneFlag(bool& field, bool value, const QString& property)
{
    if (!SetField(field, value, property))
        return false;
    PersistConfig();
    RaisePaneLayoutChanged();
    return true;
}

void MainWindowViewModel::SetFreeSpaceVisible(bool value)
{
    if (!SetField(m_freeSpaceVisible, value, FreeSpaceVisibleProperty))
        return;
    PersistConfig();
    PushFreeSpaceToTreemap();
}

void MainWindowViewModel::NotifyTreePaneWidthChanged(double width)
{
    if (!m_treePaneVisible || !std::isfinite(width) || width <= 0 ||
        std::abs(width - m_treePaneWidth) < 0.5)
        return;
    m_treePaneWidth = width;
    PersistConfig();
}

void MainWindowViewModel::NotifyListPaneWidthChanged(double width)
{
    if (!m_listPaneVisible || !std::isfinite(width) || width <= 0 ||
        std::abs(width - m_listPaneWidth) < 0.5)
        return;
    m_listPaneWidth = width;
    PersistConfig();
}

void MainWindowViewModel::RaisePaneLayoutChanged()
{
    for (const QString* property :
         {&TreeColumnWidthProperty, &TreeSplitterVisibleProperty, &TreeSplitterWidthProperty,
          &MiddleColumnWidthProperty, &ListSplitterVisibleProperty, &ListSplitterWidthProperty,
          &ListColumnWidthProperty, &ListPaneColumnProperty})
        OnPropertyChanged(*property);
}

bool MainWindowViewModel::TreeIsOnlyPane() const
{
    return m_treePaneVisible && !m_middlePaneVisible && !m_listPaneVisible;
}

GridLength MainWindowViewModel::TreeColumnWidth() const
{
    if (TreeIsOnlyPane())
        return GridLength::Stars();
    return GridLength::Pixels(m_treePaneVisible ? m_treePaneWidth : 0);
}

bool MainWindowViewModel::TreeSplitterVisible() const
{
    return m_treePaneVisible && (m_middlePaneVisible || m_listPaneVisible);
}

GridLength MainWindowViewModel::TreeSplitterWidth() const
{
    return TreeSplitterVisible() ? GridLength::Automatic() : GridLength::Pixels(0);
}

GridLength MainWindowViewModel::MiddleColumnWidth() const
{
    return m_middlePaneVisible || m_listPaneVisible ? GridLength::Stars() : GridLength::Pixels(0);
}

bool MainWindowViewModel::ListSplitterVisible() const
{
    return m_middlePaneVisible && m_listPaneVisible;
}

GridLength MainWindowViewModel::ListSplitterWidth() const
{
    return ListSplitterVisible() ? GridLength::Automatic() : GridLength::Pixels(0);
}

GridLength MainWindowViewModel::ListColumnWidth() const
{
    return GridLength::Pixels(ListSplitterVisible() ? m_listPaneWidth : 0);
}

int MainWindowViewModel::ListPaneColumn() const
{
    return m_middlePaneVisible ? 4 : 2;
}

void MainWindowViewModel::PersistConfig()
{
    m_config = m_config.WithTreePaneVisible(m_treePaneVisible)
                   .WithMiddlePaneVisible(m_middlePaneVisible)
                   .WithListPaneVisible(m_listPaneVisible)
                   .WithFreeSpaceVisible(m_freeSpaceVisible)
                   .WithTreePaneWidth(m_treePaneWidth)
                   .WithListPaneWidth(m_listPaneWidth);
    SaveConfig();
}

void MainWindowViewModel::SaveConfig()
{
    if (!m_persistenceEnabled)
        return;
    UserConfig::Save(m_config, m_configPath ? *m_configPath : UserConfig::DefaultConfigPath());
}

} // namespace harkel::ui
