// The main view model's commands on the selected item, the scan issues and the settings.
#include "UI/ViewModels/MainWindowViewModel.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

TEST(MainWindowViewModelIsInsideScanRootTest, OnlyTheRootAndWhatLiesBelowItAreInside)
{
    const std::string cwd = std::filesystem::current_path().native();
    struct Case
    {
        std::string path, root;
        bool inside;
    };
    const Case cases[] = {
        {"/data", "/data", true},
        {"/data/a/f", "/data", true},
        {"/data/", "/data", true},
        {"/data/a", "/data/", true},
        {"/database", "/data", false},
        {"/data-old/x", "/data", false},
        {"/data/../etc", "/data", false},
        {"/data/a/../b", "/data", true},
        {"/Data/a", "/data", false}, // Linux names are case-sensitive
        {"/etc", "/", true},
        {"/", "/", true},
        {"/", "/data", false},
        {"", "/data", false},
        {"/data", "", false},
        {"relative/item", cwd, true},
        {"relative/item", "/nowhere-" + cwd, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindowViewModel::IsInsideScanRoot(c.path, c.root), c.inside)
            << "'" << c.path << "' in '" << c.root << "'";
}

} // namespace
} // namespace harkel::ui
