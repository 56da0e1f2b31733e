// MainWindowViewModel: the three panes, the free-space toggle, the column widths of the content
// grid, and saving them to the settings.
#include "UI/ViewModels/MainWindowViewModel.h"

namespace harkel::ui {

void MainWindowViewModel::SetTreePaneVisible(bool value)
{
    SetPaneFlag(m_panes.TreePaneVisible, value, TreePaneVisibleProperty);
}

void MainWindowViewModel::SetMiddlePaneVisible(bool value)
{
    SetPaneFlag(m_panes.MiddlePaneVisible, value, MiddlePaneVisibleProperty);
}

void MainWindowViewModel::SetListPaneVisible(bool value)
{
    SetPaneFlag(m_panes.ListPaneVisible, value, ListPaneVisibleProperty);
}

// `field` refers into m_panes, so the new value is already there when PersistConfig copies m_panes
// into m_config. When SetField returns false, nothing is saved or raised.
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
    // Must follow SetField, as it reads m_freeSpaceVisible: when that is off, the treemap gets
    // nullopt for the free bytes but still the drive total.
    PushFreeSpaceToTreemap();
}

void MainWindowViewModel::NotifyTreePaneWidthChanged(double width)
{
    // A refused width leaves both the stored width and the settings untouched.
    if (!PaneLayout::AcceptsWidth(m_panes.TreePaneVisible, m_panes.TreePaneWidth, width))
        return;
    m_panes.TreePaneWidth = width;
    PersistConfig();
}

void MainWindowViewModel::NotifyListPaneWidthChanged(double width)
{
    if (!PaneLayout::AcceptsWidth(m_panes.ListPaneVisible, m_panes.ListPaneWidth, width))
        return;
    m_panes.ListPaneWidth = width;
    PersistConfig();
}

void MainWindowViewModel::RaisePaneLayoutChanged()
{
    // One flag raises all eight, whichever pane changed. The list holds pointers, so no QString is
    // copied.
    for (const QString* property :
         {&TreeColumnWidthProperty, &TreeSplitterVisibleProperty, &TreeSplitterWidthProperty,
          &MiddleColumnWidthProperty, &ListSplitterVisibleProperty, &ListSplitterWidthProperty,
          &ListColumnWidthProperty, &ListPaneColumnProperty})
        OnPropertyChanged(*property);
}

void MainWindowViewModel::PersistConfig()
{
    // Built from the current m_config, so settings not held here, such as the theme name, carry
    // over. The pane values come from m_panes and overwrite whatever m_config had.
    m_config = m_config.WithTreePaneVisible(m_panes.TreePaneVisible)
                   .WithMiddlePaneVisible(m_panes.MiddlePaneVisible)
                   .WithListPaneVisible(m_panes.ListPaneVisible)
                   .WithFreeSpaceVisible(m_freeSpaceVisible)
                   .WithTreePaneWidth(m_panes.TreePaneWidth)
                   .WithListPaneWidth(m_panes.ListPaneWidth);
    SaveConfig();
}

void MainWindowViewModel::SaveConfig()
{
    // With persistence off, m_config still changes in memory and later scans use it; only the
    // write is skipped.
    if (!m_persistenceEnabled)
        return;
    m_settingsWriter.Save(m_config, m_configPath ? *m_configPath : UserConfig::DefaultConfigPath());
}

void MainWindowViewModel::FlushSettings()
{
    m_settingsWriter.Flush();
}

} // namespace harkel::ui
