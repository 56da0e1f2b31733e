#pragma once

#include "UI/Theming/ResourceDictionary.h"

#include <memory>

namespace harkel::ui {

// The dark look compiled into the program: the same entries and values as the bundled Dark
// theme file, built without reading any text. The application's resources start with it and
// keep it under every applied theme, so a key a theme lacks still resolves. It is not scaled by
// density and holds no "TreeViewItemMinHeight".
class CompiledDarkTheme
{
public:
    // The one shared instance.
    static std::shared_ptr<const ResourceDictionary> Dictionary();
};

} // namespace harkel::ui
