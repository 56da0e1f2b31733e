#include "UI/Dialogs/DialogResources.h"

#include "UI/Theming/ApplicationResources.h"

#include <algorithm>
#include <cmath>

namespace harkel::ui::DialogResources {

QFont MonoFont()
{
    return ApplicationResources::Instance().Font(QStringLiteral("FontMono"),
                                                 QStringLiteral("FontSizeMedium"));
}

QMargins ItemPadding()
{
    const Thickness padding = ApplicationResources::Instance()
                                  .Get<Thickness>(QStringLiteral("DensityPadding"))
                                  .value_or(Thickness{8, 8, 8, 8});
    // A theme's values are whatever its author wrote.
    const auto px = [](double value) {
        return std::isnan(value) ? 0 : int(std::lround(std::clamp(value, 0.0, 100.0)));
    };
    return {px(padding.Left), px(padding.Top), px(padding.Right), px(padding.Bottom)};
}

} // namespace harkel::ui::DialogResources
